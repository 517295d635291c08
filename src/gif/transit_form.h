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
class TTransitForm : public QDialog {
    Q_OBJECT
public:
    explicit TTransitForm(QWidget* parent = nullptr);

    // Renders steps 0 to 10 of the effect chosen in ComboBox8 into the result
    // frames and starts playing them. Events are processed between steps; a
    // change of the effect meanwhile starts a new rendering and this one stops.
    void LoadEffect();

    QLabel* Image1() const { return image1_; }
    QLabel* Image2() const { return image2_; }
    QComboBox* ComboBox8() const { return comboBox8_; }
    QLabel* GIFpreview() const { return preview_; }
    QProgressBar* Progress() const { return progress_; }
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

    QLabel* image1_;
    QLabel* image2_;
    QComboBox* comboBox8_;
    QLabel* preview_;
    QProgressBar* progress_;
    QTimer* playTimer_;
};

}  // namespace rw::ui
