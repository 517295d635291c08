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
constexpr int kPositionInterval = 500;
// What the window's outer size adds to a video of 321 pixels or wider.
constexpr int kOuterWidthAroundVideo = 30;
constexpr int kOuterHeightAroundVideo = 95;

// The picture on black, stretched to the window, which is sized to the video.
class VideoPicture : public QWidget {
public:
    using Source = std::function<std::shared_ptr<const Image>()>;
    VideoPicture(Source source, QWidget* parent) : QWidget(parent), source_(std::move(source)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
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

TwmvForm::TwmvForm(QString selectedVideoFile, WorkImage& workImage, AppendFrame appendFrame,
                   QWidget* parent)
    : QDialog(parent),
      selectedVideoFile_(std::move(selectedVideoFile)),
      workImage_(workImage),
      appendFrame_(std::move(appendFrame)),
      player_(std::make_unique<media::MediaPlayer>()) {
    setObjectName("wmvForm");
    setWindowTitle(fileName());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);

    VideoWindow_ = new VideoPicture([this] { return latest(); }, this);
    VideoWindow_->setObjectName("VideoWindow");
    VideoWindow_->setGeometry(kVideoX, kVideoY, kVideoWidth, kVideoHeight);

    DSTrackBar1_ = new SeekBar(Handler([this] { DSTrackBar1MouseUp(); }), this);
    DSTrackBar1_->setObjectName("DSTrackBar1");
    DSTrackBar1_->setRange(0, kSeekBarMaximum);
    DSTrackBar1_->setPageStep(kSeekBarMaximum / 20);
    DSTrackBar1_->setTickInterval(kSeekBarMaximum / 10);
    DSTrackBar1_->setTickPosition(QSlider::TicksBothSides);
    DSTrackBar1_->resize(kClientWidth - 80, kSeekBarHeight);

    btCapture_ = new QPushButton("Capture", this);
    btCapture_->setObjectName("btCapture");
    btCapture_->setToolTip("Captures the current frame");
    btCapture_->resize(kCaptureWidth, kCaptureHeight);
    btCapture_->setEnabled(false);
    placeBottomControls();

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName("Timer1");
    Timer1_->setInterval(kPositionInterval);
    connect(Timer1_, &QTimer::timeout, this, Handler([this] { Timer1Timer(); }));
    connect(btCapture_, &QPushButton::clicked, this, Handler([this] { btCaptureClick(); }));
    // The keyboard's moves of the seek bar seek at once; a drag seeks where it is let go.
    connect(DSTrackBar1_, &QSlider::actionTriggered, this, Handler([this](int action) {
                if (action != QAbstractSlider::SliderMove && !DSTrackBar1_->isSliderDown()) {
                    SeekTo(DSTrackBar1_->sliderPosition() * player_->duration() / kSeekBarMaximum);
                }
            }));
    installKeys();
    Timer1_->start();

    player_->setFrameSink(
        [this](const Image& picture, media::MediaTime) { SampleGrabberFrame(picture); });
    // Playback stopped on an error: the user is told, the last picture stays.
    connect(player_.get(), &media::MediaPlayer::failed, this,
            [](const QString& message) { ShowError(Error(message.toStdString())); });

    if (const QScreen* screen =
            parent != nullptr ? parent->screen() : QApplication::primaryScreen();
        screen != nullptr) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

TwmvForm::~TwmvForm() {
    FormClose();
    DeleteChildWidgets(*this);
}

QString TwmvForm::fileName() const {
    return QFileInfo(selectedVideoFile_).fileName();
}

void TwmvForm::placeBottomControls() {
    DSTrackBar1_->move(kSeekBarX, height() - kSeekBarFromBottom);
    btCapture_->move(width() - kCaptureFromRight, height() - kCaptureFromBottom);
}

void TwmvForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeBottomControls();
}

void TwmvForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (FirstShow_) {
        // The window is on screen with its caption before the file is opened.
        QTimer::singleShot(0, this, Handler([this] { FormShow(); }));
    }
}

void TwmvForm::FormShow() {
    // Events run while loading may show the window again.
    if (!FirstShow_ || loading_) {
        return;
    }
    loading_ = true;
    const auto loaded = qScopeGuard([this] { loading_ = false; });
    setWindowTitle(fileName() + "  Loading...");
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::exception_ptr failure;
    try {
        player_->open(selectedVideoFile_.toStdString());
        // Set before the first picture can come, so that picture sizes the window.
        FirstFrame_ = true;
        player_->play();
    } catch (...) {
        FirstFrame_ = false;
        failure = std::current_exception();
    }
    setWindowTitle(fileName());
    BaseName_ = QFileInfo(selectedVideoFile_).completeBaseName();
    FirstShow_ = false;
    QApplication::restoreOverrideCursor();
    if (failure) {
        // Nothing can be played: the window says why and closes rather than
        // offer a Capture button that would do nothing.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            ShowError(e);
        }
        reject();
        return;
    }
    btCapture_->setEnabled(true);
}

void TwmvForm::FormClose() {
    Timer1_->stop();
    // Joins the decoding threads: no picture comes after this.
    player_->close();
    FirstFrame_ = false;
    {
        std::lock_guard lock(latestMutex_);
        latest_.reset();
    }
    VideoWindow_->update();
}

void TwmvForm::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TwmvForm::installKeys() {
    InstallWindowActions(
        *this,
        {
            {"playPauseAction", QKeySequence(Qt::Key_Space), nullptr, [this] { PlayPause(); }},
            {"backAction", QKeySequence(Qt::Key_Left), nullptr, [this] { SeekBy(-kKeySeek); }},
            {"forwardAction", QKeySequence(Qt::Key_Right), nullptr, [this] { SeekBy(kKeySeek); }},
            {"startAction", QKeySequence(Qt::Key_Home), nullptr, [this] { SeekTo(0); }},
            {"endAction", QKeySequence(Qt::Key_End), nullptr,
             [this] { SeekTo(player_->duration()); }},
            {"captureAction", QKeySequence(Qt::CTRL | Qt::Key_Return), btCapture_},
        });
}

void TwmvForm::btCaptureClick() {
    CaptureRequest_ = true;
    if (player_->isOpen() && !player_->isPlaying()) {
        // No picture comes while paused: the one on show is presented again.
        player_->seek(player_->position());
    }
}

void TwmvForm::PlayPause() {
    if (player_->isPlaying()) {
        player_->pause();
    } else {
        player_->play();
    }
}

void TwmvForm::SeekBy(media::MediaTime offset) {
    SeekTo(player_->position() + offset);
}

void TwmvForm::SeekTo(media::MediaTime position) {
    if (!player_->isOpen()) {
        return;
    }
    player_->seek(position);
    Timer1Timer();
}

void TwmvForm::Timer1Timer() {
    const media::MediaTime duration = player_->duration();
    if (!player_->isOpen() || duration <= 0 || DSTrackBar1_->isSliderDown()) {
        return;
    }
    const media::MediaTime value = player_->position() * kSeekBarMaximum / duration;
    DSTrackBar1_->setValue(
        static_cast<int>(std::clamp<media::MediaTime>(value, 0, kSeekBarMaximum)));
}

void TwmvForm::DSTrackBar1MouseUp() {
    if (!player_->isOpen()) {
        return;
    }
    player_->seek(DSTrackBar1_->value() * player_->duration() / kSeekBarMaximum);
}

// On the decoding thread: nothing here waits for the user interface thread.
void TwmvForm::SampleGrabberFrame(const Image& picture) {
    auto shown = std::make_shared<const Image>(picture);
    {
        std::lock_guard lock(latestMutex_);
        latest_ = shown;
    }
    // One request takes one picture, however often it was asked for.
    if (CaptureRequest_.exchange(false)) {
        QMetaObject::invokeMethod(
            this,
            [this, shown] {
                try {
                    StoreCapturedFrame(shown);
                } catch (const std::exception& e) {
                    ShowError(e);
                }
            },
            Qt::QueuedConnection);
    }
    if (FirstFrame_.exchange(false)) {
        QMetaObject::invokeMethod(
            this,
            [this, width = picture.width(), height = picture.height()] {
                VideoSizeKnown(width, height);
            },
            Qt::QueuedConnection);
    }
    if (!repaintPending_.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                repaintPending_ = false;
                VideoWindow_->update();
            },
            Qt::QueuedConnection);
    }
}

void TwmvForm::StoreCapturedFrame(const std::shared_ptr<const Image>& picture) {
    workImage_.image = *picture;
    const auto empty = qScopeGuard([this] { workImage_.image = Image(); });
    ++CaptureCount_;
    appendFrame_(BaseName_ + "[" + QString::number(CaptureCount_) + "]");
}

void TwmvForm::VideoSizeKnown(int width, int height) {
    // The rule speaks of the outer size; the frame around the client area stays as it is.
    const QSize frame = frameGeometry().size() - size();
    const QScreen* shownOn = screen();
    const QRect area = shownOn != nullptr ? shownOn->availableGeometry() : QRect();
    const WmvWindowSizing sizing = SizeWmvWindowForVideo(
        width, height, frameGeometry().width(), shownOn != nullptr ? area.width() : INT_MAX,
        shownOn != nullptr ? area.height() : INT_MAX);
    setFixedSize(sizing.outerWidth - frame.width(), sizing.outerHeight - frame.height());
    VideoWindow_->setGeometry(sizing.videoX, sizing.videoY, sizing.videoWidth, sizing.videoHeight);
    DSTrackBar1_->resize(sizing.seekBarWidth, DSTrackBar1_->height());
    placeBottomControls();
    // Grown around its first place, a window for a large video would leave the screen.
    if (shownOn != nullptr) {
        const QPoint corner = area.center() - QPoint(sizing.outerWidth / 2, sizing.outerHeight / 2);
        move(std::max(corner.x(), area.left()), std::max(corner.y(), area.top()));
    }
}

std::shared_ptr<const Image> TwmvForm::latest() const {
    std::lock_guard lock(latestMutex_);
    return latest_;
}

Image TwmvForm::latestFrame() const {
    const std::shared_ptr<const Image> picture = latest();
    return picture ? *picture : Image();
}

}  // namespace rw::ui
