/*
 * Plays a video file in a small fixed-size dialog and copies chosen pictures into the frame store.
 * The player decodes on its own thread and hands each picture to onPictureDecoded, which keeps it
 * as the latest picture under a mutex and queues the repaint, a pending capture and the one-time
 * resizing onto the user interface thread. The file is opened only after the first show, through a
 * zero-length timer, and the window is then resized around the first picture by
 * SizeWmvWindowForVideo. A half-second timer moves the seek bar to the playing position, while the
 * seek bar and the keys seek the player; closePlayer stops the timer and the decoding before
 * clearing the picture.
 */
#include "video/wmv_window.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>

#include "core/base/error.h"
#include "media/playback/media_player.h"
#include "ui/handler.h"
#include "ui/image_conversion.h"
#include "ui/teardown.h"
#include "ui/user_dialogs.h"
#include "ui/window_actions.h"

namespace rw::ui {
namespace {

// Client-area layout before the video's size is known; the seek bar and Capture are measured from
// the bottom and right edges, so placeBottomControls keeps them there after a resize.
constexpr int kVideoX = 11;
constexpr int kVideoY = 13;
constexpr int kVideoWidth = 320;
constexpr int kVideoHeight = 125;
constexpr int kSeekBarX = 4;
constexpr int kSeekBarHeight = 30;
constexpr int kSeekBarFromBottom = 49;
constexpr int kCaptureWidth = 60;
constexpr int kCaptureHeight = 25;
constexpr int kCaptureFromRight = 68;
constexpr int kCaptureFromBottom = 45;
// Milliseconds between seek bar updates from the playing position.
constexpr int kPositionInterval = 500;
// What the window's outer size adds to a video of 321 pixels or wider.
constexpr int kOuterWidthAroundVideo = 30;
constexpr int kOuterHeightAroundVideo = 95;

// The picture on black, stretched to the window, which is sized to the video.
class VideoPicture : public QWidget {
public:
    using Source = std::function<std::shared_ptr<const Image>()>;
    // The paint event covers the whole widget with black before drawing, so no background need be
    // erased first.
    VideoPicture(Source source, QWidget* parent) : QWidget(parent), source_(std::move(source)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    // The picture is held through its shared pointer for the whole paint, so the decoding thread
    // replacing latest_ meanwhile cannot free it. It is stretched to the widget; the shape comes
    // from the widget's size, not from here.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (const std::shared_ptr<const Image> picture = source_();
            picture && !picture->isEmpty()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(rect(), WrapImage(*picture));
        }
    }

private:
    Source source_;
};

// A seek bar: a left click puts the handle under the mouse, and letting the
// button go is reported.
class SeekBar : public QSlider {
public:
    SeekBar(std::function<void()> released, QWidget* parent)
        : QSlider(Qt::Horizontal, parent), released_(std::move(released)) {}

protected:
    // A click off the handle sets the value whose handle would be centred under the mouse: with
    // the groove at x 0 and 300 wide and a 20-pixel handle, a click at 150 gives x 140 of a
    // 280-pixel span, value 500 of 1000.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            QStyleOptionSlider option;
            initStyleOption(&option);
            const QRect handle =
                style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
            if (!handle.contains(event->position().toPoint())) {
                const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option,
                                                             QStyle::SC_SliderGroove, this);
                const int x = event->position().toPoint().x() - groove.x() - handle.width() / 2;
                setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), x,
                                                         groove.width() - handle.width()));
            }
        }
        // The handle is under the mouse now, so the press starts a drag.
        QSlider::mousePressEvent(event);
    }
    // The base class ends the drag before released_ runs, so position ticks are no longer held
    // back by isSliderDown.
    void mouseReleaseEvent(QMouseEvent* event) override {
        QSlider::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton) {
            released_();
        }
    }

private:
    std::function<void()> released_;
};

}  // namespace

// Both rooms are at least 1 and products are taken in 64 bits, so no division by zero or overflow
// occurs. On a 1280 x 720 area (room 1250 x 625) a 1920 x 1080 video gives 1080 x 1250 / 1920 =
// 703 > 625, so the height becomes 625 and the width 1920 x 625 / 1080 = 1111: outer size 1141 x
// 720.
WmvWindowSizing SizeWmvWindowForVideo(int videoWidth, int videoHeight, int outerWidth,
                                      int areaWidth, int areaHeight) {
    // Whole pixels, the shape kept: narrowed to the room across, or lowered to the room down.
    const std::int64_t roomAcross = std::max(1, areaWidth - kOuterWidthAroundVideo);
    const std::int64_t roomDown = std::max(1, areaHeight - kOuterHeightAroundVideo);
    if (videoWidth > roomAcross || videoHeight > roomDown) {
        const std::int64_t w = std::max(1, videoWidth);
        const std::int64_t h = std::max(1, videoHeight);
        if (h * roomAcross / w <= roomDown) {
            videoWidth = static_cast<int>(roomAcross);
            videoHeight = static_cast<int>(std::max<std::int64_t>(1, h * roomAcross / w));
        } else {
            videoWidth = static_cast<int>(std::max<std::int64_t>(1, w * roomDown / h));
            videoHeight = static_cast<int>(roomDown);
        }
    }
    WmvWindowSizing sizing;
    sizing.outerHeight = videoHeight + kOuterHeightAroundVideo;
    // Narrower videos keep the given outer width and are centred: a 160-wide video starts at (345
    // - 160) / 2 = 92.
    if (videoWidth < 321) {
        sizing.outerWidth = outerWidth;
        sizing.videoX = (345 - videoWidth) / 2;
    } else {
        sizing.outerWidth = videoWidth + kOuterWidthAroundVideo;
        sizing.videoX = kVideoX;
    }
    sizing.videoY = kVideoY;
    sizing.videoWidth = videoWidth;
    sizing.videoHeight = videoHeight;
    sizing.seekBarWidth = sizing.outerWidth - 80;
    return sizing;
}

// Builds the widgets at their default places but opens nothing; Capture stays disabled until
// onFirstShow has opened the file.
WmvPlayerWindow::WmvPlayerWindow(QString selectedVideoFile, AppendFrame appendFrame,
                                 QWidget* parent)
    : QDialog(parent),
      selectedVideoFile_(std::move(selectedVideoFile)),
      appendFrame_(std::move(appendFrame)),
      player_(std::make_unique<media::MediaPlayer>()) {
    setObjectName("wmvForm");
    setWindowTitle(fileName());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);

    videoPicture_ = new VideoPicture([this] { return latest(); }, this);
    videoPicture_->setObjectName("VideoWindow");
    videoPicture_->setGeometry(kVideoX, kVideoY, kVideoWidth, kVideoHeight);

    seekBar_ = new SeekBar(Handler([this] { onSeekBarReleased(); }), this);
    seekBar_->setObjectName("DSTrackBar1");
    seekBar_->setRange(0, kSeekBarMaximum);
    // With a maximum of 1000, a page step is 50 and a tick mark falls every 100.
    seekBar_->setPageStep(kSeekBarMaximum / 20);
    seekBar_->setTickInterval(kSeekBarMaximum / 10);
    seekBar_->setTickPosition(QSlider::TicksBothSides);
    seekBar_->resize(kClientWidth - 80, kSeekBarHeight);

    captureButton_ = new QPushButton("Capture", this);
    captureButton_->setObjectName("btCapture");
    captureButton_->setToolTip("Captures the current frame");
    captureButton_->resize(kCaptureWidth, kCaptureHeight);
    captureButton_->setEnabled(false);
    placeBottomControls();

    positionTimer_ = new QTimer(this);
    positionTimer_->setObjectName("Timer1");
    positionTimer_->setInterval(kPositionInterval);
    connect(positionTimer_, &QTimer::timeout, this, Handler([this] { onPositionTick(); }));
    connect(captureButton_, &QPushButton::clicked, this, Handler([this] { captureNextFrame(); }));
    // The keyboard's moves of the seek bar seek at once; a drag seeks where it is let go.
    connect(seekBar_, &QSlider::actionTriggered, this, Handler([this](int action) {
                // SliderMove is what a drag reports; skipping it, and any action while the handle
                // is held, leaves drags to onSeekBarReleased. The mapping is linear: 250 of 1000
                // seeks to a quarter of the duration.
                if (action != QAbstractSlider::SliderMove && !seekBar_->isSliderDown()) {
                    seekTo(seekBar_->sliderPosition() * player_->duration() / kSeekBarMaximum);
                }
            }));
    installKeys();
    // Ticks before the file is open do nothing, as onPositionTick returns while the player is
    // closed.
    positionTimer_->start();

    player_->setFrameSink(
        [this](const Image& picture, media::MediaTime) { onPictureDecoded(picture); });
    // Playback stopped on an error: the user is told, the last picture stays.
    connect(player_.get(), &media::MediaPlayer::failed, this,
            [](const QString& message) { ShowError(Error(message.toStdString())); });

    if (const QScreen* screen =
            parent != nullptr ? parent->screen() : QApplication::primaryScreen();
        screen != nullptr) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

WmvPlayerWindow::~WmvPlayerWindow() {
    // The decoding threads are joined here, so the frame sink, which captures this, cannot run on
    // a window being destroyed.
    closePlayer();
    DeleteChildWidgets(*this);
}

QString WmvPlayerWindow::fileName() const {
    return QFileInfo(selectedVideoFile_).fileName();
}

void WmvPlayerWindow::placeBottomControls() {
    seekBar_->move(kSeekBarX, height() - kSeekBarFromBottom);
    captureButton_->move(width() - kCaptureFromRight, height() - kCaptureFromBottom);
}

void WmvPlayerWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeBottomControls();
}

void WmvPlayerWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The zero-length timer lets the show event finish, so the window is drawn before the blocking
    // open begins.
    if (firstShowPending_) {
        // The window is on screen with its caption before the file is opened.
        QTimer::singleShot(0, this, Handler([this] { onFirstShow(); }));
    }
}

void WmvPlayerWindow::onFirstShow() {
    // Events run while loading may show the window again.
    if (!firstShowPending_ || loading_) {
        return;
    }
    loading_ = true;
    const auto loaded = qScopeGuard([this] { loading_ = false; });
    setWindowTitle(fileName() + "  Loading...");
    // Repaints the new caption while holding back clicks and keys, which could act on a player not
    // yet open.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::exception_ptr failure;
    try {
        player_->open(selectedVideoFile_.toStdString());
        // Set before the first picture can come, so that picture sizes the window.
        firstFramePending_ = true;
        player_->play();
    } catch (...) {
        // Cleared because play may fail after the flag was set.
        firstFramePending_ = false;
        failure = std::current_exception();
    }
    setWindowTitle(fileName());
    baseName_ = QFileInfo(selectedVideoFile_).completeBaseName();
    // Cleared on failure too, so a later show never tries the file again.
    firstShowPending_ = false;
    QApplication::restoreOverrideCursor();
    if (failure) {
        // Nothing can be played: the window says why and closes rather than
        // offer a Capture button that would do nothing.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            ShowError(e);
        }
        // reject goes through done, which closes the player.
        reject();
        return;
    }
    captureButton_->setEnabled(true);
}

// The timer stops first, then the decoding threads are joined, and only then is the picture
// cleared, so no late picture can bring it back; the repaint turns the view black.
void WmvPlayerWindow::closePlayer() {
    positionTimer_->stop();
    // Joins the decoding threads: no picture comes after this.
    player_->close();
    firstFramePending_ = false;
    {
        std::lock_guard lock(latestMutex_);
        latest_.reset();
    }
    videoPicture_->update();
}

void WmvPlayerWindow::done(int result) {
    closePlayer();
    QDialog::done(result);
}

void WmvPlayerWindow::installKeys() {
    InstallWindowActions(
        *this,
        {
            {"playPauseAction", QKeySequence(Qt::Key_Space), nullptr, [this] { playOrPause(); }},
            {"backAction", QKeySequence(Qt::Key_Left), nullptr, [this] { seekBy(-kKeySeek); }},
            {"forwardAction", QKeySequence(Qt::Key_Right), nullptr, [this] { seekBy(kKeySeek); }},
            {"startAction", QKeySequence(Qt::Key_Home), nullptr, [this] { seekTo(0); }},
            {"endAction", QKeySequence(Qt::Key_End), nullptr,
             [this] { seekTo(player_->duration()); }},
            {"captureAction", QKeySequence(Qt::CTRL | Qt::Key_Return), captureButton_},
        });
}

void WmvPlayerWindow::captureNextFrame() {
    // The next picture decoded takes the flag; asking twice before it comes still stores one
    // picture.
    captureRequested_ = true;
    if (player_->isOpen() && !player_->isPlaying()) {
        // No picture comes while paused: the one on show is presented again.
        player_->seek(player_->position());
    }
}

void WmvPlayerWindow::playOrPause() {
    if (player_->isPlaying()) {
        player_->pause();
    } else {
        player_->play();
    }
}

void WmvPlayerWindow::seekBy(media::MediaTime offset) {
    seekTo(player_->position() + offset);
}

void WmvPlayerWindow::seekTo(media::MediaTime position) {
    if (!player_->isOpen()) {
        return;
    }
    player_->seek(position);
    // Updates the seek bar at once rather than on the next tick.
    onPositionTick();
}

void WmvPlayerWindow::onPositionTick() {
    const media::MediaTime duration = player_->duration();
    // Nothing moves while the handle is held, so the timer does not pull it from under the mouse.
    // A position of 30 s in a 120 s file gives 250; the clamp keeps other positions on the bar.
    if (!player_->isOpen() || duration <= 0 || seekBar_->isSliderDown()) {
        return;
    }
    const media::MediaTime value = player_->position() * kSeekBarMaximum / duration;
    seekBar_->setValue(static_cast<int>(std::clamp<media::MediaTime>(value, 0, kSeekBarMaximum)));
}

void WmvPlayerWindow::onSeekBarReleased() {
    if (!player_->isOpen()) {
        return;
    }
    // The reverse of the timer's mapping: 500 of 1000 seeks to half the duration.
    player_->seek(seekBar_->value() * player_->duration() / kSeekBarMaximum);
}

// On the decoding thread: nothing here waits for the user interface thread.
void WmvPlayerWindow::onPictureDecoded(const Image& picture) {
    // One copy is shared by latest_ and any queued capture, so both see the same picture whatever
    // comes after.
    auto shown = std::make_shared<const Image>(picture);
    {
        std::lock_guard lock(latestMutex_);
        latest_ = shown;
    }
    // One request takes one picture, however often it was asked for.
    if (captureRequested_.exchange(false)) {
        // Queued to the user interface thread; an error storing the frame is shown there instead
        // of leaving the event loop.
        QMetaObject::invokeMethod(
            this,
            [this, shown] {
                try {
                    storeCapturedFrame(shown);
                } catch (const std::exception& e) {
                    ShowError(e);
                }
            },
            Qt::QueuedConnection);
    }
    // exchange lets only the first picture after opening size the window.
    if (firstFramePending_.exchange(false)) {
        QMetaObject::invokeMethod(
            this,
            [this, width = picture.width(), height = picture.height()] {
                onVideoSizeKnown(width, height);
            },
            Qt::QueuedConnection);
    }
    // At most one repaint is queued at a time; the flag is cleared before update, so a picture
    // arriving after that queues the next one.
    if (!repaintPending_.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                repaintPending_ = false;
                videoPicture_->update();
            },
            Qt::QueuedConnection);
    }
}

void WmvPlayerWindow::storeCapturedFrame(const std::shared_ptr<const Image>& picture) {
    ++captureCount_;
    // Captures are numbered from 1 in this window: the base name followed by [1], [2] and so on.
    appendFrame_(*picture, baseName_ + "[" + QString::number(captureCount_) + "]");
}

void WmvPlayerWindow::onVideoSizeKnown(int width, int height) {
    // The rule speaks of the outer size; the frame around the client area stays as it is.
    const QSize frame = frameGeometry().size() - size();
    const QScreen* shownOn = screen();
    // Without a screen the area counts as unbounded, so the video is never shrunk.
    const QRect area = shownOn != nullptr ? shownOn->availableGeometry() : QRect();
    const WmvWindowSizing sizing = SizeWmvWindowForVideo(
        width, height, frameGeometry().width(), shownOn != nullptr ? area.width() : INT_MAX,
        shownOn != nullptr ? area.height() : INT_MAX);
    // The computed outer size minus the frame gives the fixed client size.
    setFixedSize(sizing.outerWidth - frame.width(), sizing.outerHeight - frame.height());
    videoPicture_->setGeometry(sizing.videoX, sizing.videoY, sizing.videoWidth, sizing.videoHeight);
    seekBar_->resize(sizing.seekBarWidth, seekBar_->height());
    placeBottomControls();
    // Grown around its first place, a window for a large video would leave the screen.
    if (shownOn != nullptr) {
        const QPoint corner = area.center() - QPoint(sizing.outerWidth / 2, sizing.outerHeight / 2);
        // The top-left corner stays inside the area even when the window is larger than it.
        move(std::max(corner.x(), area.left()), std::max(corner.y(), area.top()));
    }
}

std::shared_ptr<const Image> WmvPlayerWindow::latest() const {
    std::lock_guard lock(latestMutex_);
    // A copy of the pointer taken under the lock, so the caller keeps the picture alive without
    // holding the lock.
    return latest_;
}

Image WmvPlayerWindow::latestFrame() const {
    const std::shared_ptr<const Image> picture = latest();
    return picture ? *picture : Image();
}

}  // namespace rw::ui
