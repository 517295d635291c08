/*
 * Builds a fixed-size dialog with the two sample pictures, a list of transition kinds and a result
 * view. renderEffect fills frames_ with kTransitionSteps + 1 rendered steps, then playTimer_ shows
 * them in a loop, one every kFrameMilliseconds. Events are processed during rendering, so a newer
 * renderEffect can start inside an older one; the generation_ counter makes the older one stop
 * without touching frames_.
 */
#include "gif/transition_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "core/gif/transition_effects.h"
#include "core/gif/transition_samples.h"
#include "ui/handler.h"
#include "ui/image_conversion.h"

namespace rw::ui {
namespace {

QLabel* PictureBox(const QString& name, QWidget* parent) {
    auto* box = new QLabel(parent);
    box->setObjectName(name);
    // The size is fixed to the sample size, so the view keeps its place while its pixmap is
    // cleared during a rendering.
    box->setFixedSize(kTransitionSampleWidth, kTransitionSampleHeight);
    box->setFrameShape(QFrame::NoFrame);
    return box;
}

QPixmap PixmapOf(const Image& image) {
    return QPixmap::fromImage(WrapImage(image));
}

}  // namespace

TransitionDialog::TransitionDialog(QWidget* parent)
    : QDialog(parent),
      first_(TransitionSampleFirst()),
      second_(TransitionSampleSecond()),
      firstSampleView_(PictureBox("Image1", this)),
      secondSampleView_(PictureBox("Image2", this)),
      effectList_(new QComboBox(this)),
      resultView_(PictureBox("GIFpreview", this)),
      progressBar_(new QProgressBar(this)),
      playTimer_(new QTimer(this)) {
    setObjectName("TransitForm");
    setWindowTitle("Transition effect (sample)");
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    firstSampleView_->setPixmap(PixmapOf(first_));
    secondSampleView_->setPixmap(PixmapOf(second_));

    effectList_->setObjectName("ComboBox8");
    for (const std::string_view name : TransitionKindNames()) {
        effectList_->addItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    }
    effectList_->setCurrentIndex(0);

    progressBar_->setObjectName("Progress");
    progressBar_->setTextVisible(false);
    // One unit per rendered step: with 10 steps the frames 0 to 10 take the bar from 0 to 11.
    progressBar_->setRange(0, kTransitionSteps + 1);
    progressBar_->setValue(0);

    playTimer_->setObjectName("PlayTimer");
    playTimer_->setInterval(kFrameMilliseconds);
    // Moves to the next frame and wraps, so 11 frames play 0 to 10 and then 0 again; shownFrame_
    // at -1 leads to frame 0. Nothing happens while frames_ is empty.
    connect(playTimer_, &QTimer::timeout, this, [this] {
        if (!frames_.empty()) {
            showFrame((shownFrame_ + 1) % static_cast<int>(frames_.size()));
        }
    });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("first image", this), 0, 0);
    grid->addWidget(new QLabel("second image", this), 0, 1);
    grid->addWidget(firstSampleView_, 1, 0);
    grid->addWidget(secondSampleView_, 1, 1);
    grid->addWidget(new QLabel("Effect", this), 2, 0);
    grid->addWidget(new QLabel("Result", this), 2, 1);
    grid->addWidget(effectList_, 3, 0, Qt::AlignTop);
    grid->addWidget(resultView_, 3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(progressBar_);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Connected after the list is filled and set to index 0, so filling it starts no rendering;
    // the direct call below renders the first effect.
    connect(effectList_, &QComboBox::currentIndexChanged, this,
            Handler([this] { renderEffect(); }));

    renderEffect();

    // Sizing comes before centring so that rect() already has the final size.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TransitionDialog::renderEffect() {
    // A change of effect while events are processed runs renderEffect again, which makes
    // generation_ larger than this value.
    const int generation = ++generation_;
    playTimer_->stop();
    frames_.clear();
    shownFrame_ = -1;
    resultView_->clear();
    progressBar_->setRange(0, kTransitionSteps + 1);
    progressBar_->setValue(0);

    int randomTotal = 0;
    Image blank(first_.width(), first_.height());
    blank.fill(255, 255, 255);
    // out starts as the first sample and, like randomTotal, is passed into every step, so each
    // step starts from where the last one left it; each frame is a copy of out.
    Image out = first_;
    // Tracks deletion of the dialog inside processEvents; it is checked before generation_ so that
    // no member of a deleted dialog is read.
    const QPointer<TransitionDialog> alive(this);
    for (int step = 0; step <= kTransitionSteps; ++step) {
        QCoreApplication::processEvents();
        // The effect changed (a newer rendering has run) or the dialog went away.
        if (alive.isNull() || generation != generation_) {
            return;
        }
        const TransitionKind kind =
            TransitionKindFromIndex(effectList_->currentIndex()).value_or(TransitionKind{});
        RenderTransitionStep(kind, step, first_, second_, blank, out, randomTotal);
        progressBar_->setValue(step + 1);
        frames_.push_back(out);
    }
    progressBar_->setValue(progressBar_->maximum());
    progressBar_->setValue(0);

    showFrame(0);
    playTimer_->start();
}

// The index is not checked; the callers give 0 after a complete rendering, or the timer's index
// taken modulo the frame count.
void TransitionDialog::showFrame(int index) {
    shownFrame_ = index;
    resultView_->setPixmap(PixmapOf(frames_[static_cast<std::size_t>(index)]));
}

}  // namespace rw::ui
