#pragma once

#include <QDialog>
#include <vector>

#include "core/image/image.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QTimer;

namespace rw::ui {

// "Transition effect (sample)": renders the chosen effect between two sample
// pictures and plays the 11 steps in a loop.
class TransitionDialog : public QDialog {
    Q_OBJECT
public:
    explicit TransitionDialog(QWidget* parent = nullptr);

    // Renders steps 0 to 10 of the effect chosen in the effect list into the result
    // frames and starts playing them. Events are processed between steps; a
    // change of the effect meanwhile starts a new rendering and this one stops.
    void renderEffect();

    QLabel* firstSampleView() const { return firstSampleView_; }
    QLabel* secondSampleView() const { return secondSampleView_; }
    QComboBox* effectList() const { return effectList_; }
    QLabel* resultView() const { return resultView_; }
    QProgressBar* progressBar() const { return progressBar_; }
    QTimer* playTimer() const { return playTimer_; }

    // The rendered steps, and the one the result view shows.
    const std::vector<Image>& frames() const { return frames_; }
    int shownFrame() const { return shownFrame_; }

    static constexpr int kFrameMilliseconds = 100;

private:
    void showFrame(int index);

    Image first_;
    Image second_;
    std::vector<Image> frames_;
    int shownFrame_ = -1;
    int generation_ = 0;

    QLabel* firstSampleView_;
    QLabel* secondSampleView_;
    QComboBox* effectList_;
    QLabel* resultView_;
    QProgressBar* progressBar_;
    QTimer* playTimer_;
};

}  // namespace rw::ui
