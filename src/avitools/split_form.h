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
class TSplitForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 362;
    static constexpr int kHeight = 307;
    // Timer1's interval: how often the progress bar follows the split.
    static constexpr int kPollMs = 100;

    explicit TSplitForm(QWidget* parent = nullptr);
    ~TSplitForm() override;

    void Button1Click();  // Run
    void Button2Click();  // picks the source
    void Button3Click();  // picks the video output
    void Button4Click();  // picks the audio output
    void Button5Click();  // Pause
    void Button6Click();  // Close
    void Timer1Timer();
    void FormDestroy();

    // Whether a split is held (running or paused).
    bool splitHeld() const { return splitter_ != nullptr; }

    QLabel* Label1() const { return Label1_; }
    QLabel* Label2() const { return Label2_; }
    QLabel* Label3() const { return Label3_; }
    QLabel* Label4() const { return Label4_; }
    QLineEdit* Edit1() const { return Edit1_; }
    QLineEdit* Edit2() const { return Edit2_; }
    QLineEdit* Edit3() const { return Edit3_; }
    QPushButton* Button1() const { return Button1_; }
    QPushButton* Button2() const { return Button2_; }
    QPushButton* Button3() const { return Button3_; }
    QPushButton* Button4() const { return Button4_; }
    QPushButton* Button5() const { return Button5_; }
    QPushButton* Button6() const { return Button6_; }
    QProgressBar* progress1() const { return progress1_; }
    QTimer* Timer1() const { return Timer1_; }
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
    void BuildSplitGraph(const QString& source);
    // Aborts a held split (its temporary outputs go) and lets it go.
    void ReleaseSplitGraph();
    bool replaceConfirmed(const QLineEdit* output) const;
    void splitEnded(int run, const media::SplitEnd& end);
    void setTabOrder();

    QLabel* note_ = nullptr;
    QLabel* Label1_ = nullptr;
    QLabel* Label2_ = nullptr;
    QLabel* Label3_ = nullptr;
    QLabel* Label4_ = nullptr;
    QLineEdit* Edit1_ = nullptr;
    QLineEdit* Edit2_ = nullptr;
    QLineEdit* Edit3_ = nullptr;
    QPushButton* Button1_ = nullptr;
    QPushButton* Button2_ = nullptr;
    QPushButton* Button3_ = nullptr;
    QPushButton* Button4_ = nullptr;
    QPushButton* Button5_ = nullptr;
    QPushButton* Button6_ = nullptr;
    QProgressBar* progress1_ = nullptr;
    QTimer* Timer1_ = nullptr;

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
