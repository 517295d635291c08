#pragma once

#include <QDialog>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "core/image/image.h"
#include "media/base/video_info.h"
#include "ui/append_frame.h"

class QPushButton;
class QSlider;
class QTimer;

namespace rw::media {
class MediaPlayer;
}

namespace rw::ui {

// Where the window's parts go once the size of the video is known. Sizes
// are outer sizes (with the window frame).
struct WmvWindowSizing {
    int outerWidth = 0;
    int outerHeight = 0;
    int videoX = 0;
    int videoY = 0;
    int videoWidth = 0;
    int videoHeight = 0;
    int seekBarWidth = 0;
    friend bool operator==(const WmvWindowSizing&, const WmvWindowSizing&) = default;
};
// The window's outer width grows to the video's width + 30 and its height to
// the video's height + 95. A video too large for the screen's available area
// (`areaWidth` x `areaHeight`) is shown smaller, its shape kept, so that the
// whole window, "Capture" included, fits.
WmvWindowSizing SizeWmvWindowForVideo(int videoWidth, int videoHeight, int outerWidth,
                                      int areaWidth, int areaHeight);

// The window that plays WMV, ASF, VOB and MOV files with their sound: a
// picture, a seek bar and "Capture", which stores the next picture decoded
// into the frame store.
class WmvPlayerWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 342;
    static constexpr int kClientHeight = 192;
    static constexpr int kSeekBarMaximum = 1000;
    // How far Left and Right move.
    static constexpr media::MediaTime kKeySeek = 5 * media::kUnitsPerSecond;

    WmvPlayerWindow(QString selectedVideoFile, AppendFrame appendFrame, QWidget* parent = nullptr);
    ~WmvPlayerWindow() override;

    // First show: opens the file and starts playback. Later calls do nothing.
    void onFirstShow();
    // Stops playback and lets the file go.
    void closePlayer();
    // Asks for the next picture; a paused player shows the picture on show again for it.
    void captureNextFrame();
    // Space: pauses playback or plays on.
    void playOrPause();
    // Moves by `offset` (clamped to the file), as the seek bar does.
    void seekBy(media::MediaTime offset);
    void seekTo(media::MediaTime position);
    void onPositionTick();
    // The left mouse button was released on the seek bar.
    void onSeekBarReleased();

    // The player's frame sink, called on its decoding thread for every picture.
    void onPictureDecoded(const Image& picture);

    bool firstShowPending() const { return firstShowPending_; }
    bool firstFramePending() const { return firstFramePending_; }
    bool captureRequested() const { return captureRequested_; }
    int captureCount() const { return captureCount_; }
    const QString& baseName() const { return baseName_; }
    // The picture the video window shows; empty before the first and after close.
    Image latestFrame() const;
    media::MediaPlayer& player() { return *player_; }

    QWidget* videoPicture() const { return videoPicture_; }
    QSlider* seekBar() const { return seekBar_; }
    QPushButton* captureButton() const { return captureButton_; }
    QTimer* positionTimer() const { return positionTimer_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // On the user interface thread.
    void onVideoSizeKnown(int width, int height);
    void storeCapturedFrame(const std::shared_ptr<const Image>& picture);
    void placeBottomControls();
    // Space, the arrows, Home, End and Ctrl+Enter.
    void installKeys();
    std::shared_ptr<const Image> latest() const;
    QString fileName() const;

    QString selectedVideoFile_;
    AppendFrame appendFrame_;
    std::unique_ptr<media::MediaPlayer> player_;

    bool firstShowPending_ = true;
    bool loading_ = false;
    std::atomic<bool> firstFramePending_{false};
    std::atomic<bool> captureRequested_{false};
    int captureCount_ = 0;
    QString baseName_;

    // The latest picture, written by the decoding thread, read for painting.
    mutable std::mutex latestMutex_;
    std::shared_ptr<const Image> latest_;
    std::atomic<bool> repaintPending_{false};

    QWidget* videoPicture_ = nullptr;
    QSlider* seekBar_ = nullptr;
    QPushButton* captureButton_ = nullptr;
    QTimer* positionTimer_ = nullptr;
};

}  // namespace rw::ui
