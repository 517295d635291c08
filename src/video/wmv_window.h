#pragma once

#include <QDialog>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "core/image/image.h"
#include "core/image/work_image.h"
#include "media/base/video_info.h"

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
class TwmvForm : public QDialog {
    Q_OBJECT
public:
    // Stores the work image's picture as a new frame with the caption.
    using AppendFrame = std::function<void(const QString& caption)>;

    static constexpr int kClientWidth = 342;
    static constexpr int kClientHeight = 192;
    static constexpr int kSeekBarMaximum = 1000;
    // How far Left and Right move.
    static constexpr media::MediaTime kKeySeek = 5 * media::kUnitsPerSecond;

    TwmvForm(QString selectedVideoFile, WorkImage& workImage, AppendFrame appendFrame,
             QWidget* parent = nullptr);
    ~TwmvForm() override;

    // First show: opens the file and starts playback. Later calls do nothing.
    void FormShow();
    // Stops playback and lets the file go.
    void FormClose();
    // Asks for the next picture; a paused player shows the picture on show again for it.
    void btCaptureClick();
    // Space: pauses playback or plays on.
    void PlayPause();
    // Moves by `offset` (clamped to the file), as the seek bar does.
    void SeekBy(media::MediaTime offset);
    void SeekTo(media::MediaTime position);
    void Timer1Timer();
    // The left mouse button was released on the seek bar.
    void DSTrackBar1MouseUp();

    // The player's frame sink, called on its decoding thread for every picture.
    void SampleGrabberFrame(const Image& picture);

    bool FirstShow() const { return FirstShow_; }
    bool FirstFrame() const { return FirstFrame_; }
    bool CaptureRequest() const { return CaptureRequest_; }
    int CaptureCount() const { return CaptureCount_; }
    const QString& BaseName() const { return BaseName_; }
    // The picture the video window shows; empty before the first and after close.
    Image latestFrame() const;
    media::MediaPlayer& player() { return *player_; }

    QWidget* VideoWindow() const { return VideoWindow_; }
    QSlider* DSTrackBar1() const { return DSTrackBar1_; }
    QPushButton* btCapture() const { return btCapture_; }
    QTimer* Timer1() const { return Timer1_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // On the user interface thread.
    void VideoSizeKnown(int width, int height);
    void StoreCapturedFrame(const std::shared_ptr<const Image>& picture);
    void placeBottomControls();
    // Space, the arrows, Home, End and Ctrl+Enter.
    void installKeys();
    std::shared_ptr<const Image> latest() const;
    QString fileName() const;

    QString selectedVideoFile_;
    WorkImage& workImage_;
    AppendFrame appendFrame_;
    std::unique_ptr<media::MediaPlayer> player_;

    bool FirstShow_ = true;
    bool loading_ = false;
    std::atomic<bool> FirstFrame_{false};
    std::atomic<bool> CaptureRequest_{false};
    int CaptureCount_ = 0;
    QString BaseName_;

    // The latest picture, written by the decoding thread, read for painting.
    mutable std::mutex latestMutex_;
    std::shared_ptr<const Image> latest_;
    std::atomic<bool> repaintPending_{false};

    QWidget* VideoWindow_ = nullptr;
    QSlider* DSTrackBar1_ = nullptr;
    QPushButton* btCapture_ = nullptr;
    QTimer* Timer1_ = nullptr;
};

}  // namespace rw::ui
