#pragma once

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace rw::media {
class AviSplitter;
struct SplitEnd;
}  // namespace rw::media

namespace rw::ui {

// "Split AVI file into audio and video files": copies the first video stream
// of an AVI file into a new AVI file and its first audio stream, unchanged,
// into a RIFF/WAVE file, without re-encoding, on the splitter's own thread.
// One split at a time; closing the window aborts it and leaves nothing behind.
class AviSplitWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 362;
    static constexpr int kHeight = 307;
    // progressTimer's interval: how often the progress bar follows the split.
    static constexpr int kPollMs = 100;

    explicit AviSplitWindow(QWidget* parent = nullptr);
    ~AviSplitWindow() override;

    // Run: starts a split of the source into the outputs named, or resumes a paused one.
    void runSplit();
    void chooseSource();
    void chooseVideoOutput();
    void chooseAudioOutput();
    void pauseSplit();
    void abortAndClose();
    void onProgressTick();

    // Whether a split is held (running or paused).
    bool splitHeld() const { return splitter_ != nullptr; }

    QLabel* sourceLabel() const { return sourceLabel_; }
    QLabel* videoOutputLabel() const { return videoOutputLabel_; }
    QLabel* audioOutputLabel() const { return audioOutputLabel_; }
    QLabel* statusLabel() const { return statusLabel_; }
    QLineEdit* sourceField() const { return sourceField_; }
    QLineEdit* videoOutputField() const { return videoOutputField_; }
    QLineEdit* audioOutputField() const { return audioOutputField_; }
    QPushButton* runButton() const { return runButton_; }
    QPushButton* chooseSourceButton() const { return chooseSourceButton_; }
    QPushButton* chooseVideoOutputButton() const { return chooseVideoOutputButton_; }
    QPushButton* chooseAudioOutputButton() const { return chooseAudioOutputButton_; }
    QPushButton* pauseButton() const { return pauseButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    QProgressBar* progressBar() const { return progressBar_; }
    QTimer* progressTimer() const { return progressTimer_; }
    QLabel* note() const { return note_; }

public slots:
    // Every way of closing the window aborts the split it holds.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Opens the source for a fresh split after releasing any held one, and
    // picks the outputs from the streams it has. A missing source changes
    // nothing (a held split stays); one that cannot be read throws.
    void buildSplit(const QString& source);
    // Aborts a held split (its temporary outputs go) and lets it go.
    void releaseSplit();
    bool replaceConfirmed(const QLineEdit* output) const;
    void splitEnded(int run, const media::SplitEnd& end);
    void setTabOrder();

    QLabel* note_ = nullptr;
    QLabel* sourceLabel_ = nullptr;
    QLabel* videoOutputLabel_ = nullptr;
    QLabel* audioOutputLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QLineEdit* sourceField_ = nullptr;
    QLineEdit* videoOutputField_ = nullptr;
    QLineEdit* audioOutputField_ = nullptr;
    QPushButton* runButton_ = nullptr;
    QPushButton* chooseSourceButton_ = nullptr;
    QPushButton* chooseVideoOutputButton_ = nullptr;
    QPushButton* chooseAudioOutputButton_ = nullptr;
    QPushButton* pauseButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QTimer* progressTimer_ = nullptr;

    std::unique_ptr<media::AviSplitter> splitter_;
    // The split the held splitter was built for. An end reported for an
    // earlier one (released since, its end still queued) is ignored.
    int run_ = 0;
    bool started_ = false;  // run() was called on the held splitter
    QString videoOut_;      // the held split's outputs, empty for a stream left out
    QString audioOut_;
    bool centred_ = false;
};

}  // namespace rw::ui
