/*
 * Shows two sample pictures, a list of transition kinds and a result view in a fixed-size dialog.
 * LoadEffect renders kTransitionSteps + 1 frames of the chosen kind into frames_, and playTimer_
 * then loops them through showFrame every kFrameMilliseconds. Because LoadEffect processes events
 * between steps, a newer call can run inside an older one, and generation_ makes the older call
 * return.
 */
#include "gif/transit_form.h"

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
    // The size is fixed to the samples' size, so clearing the pixmap during a rendering does not
    // change the fixed-size layout.
    box->setFixedSize(kTransitionSampleWidth, kTransitionSampleHeight);
    box->setFrameShape(QFrame::NoFrame);
    return box;
}

QPixmap PixmapOf(const Image& image) {
    return QPixmap::fromImage(WrapImage(image));
}

}  // namespace

TTransitForm::TTransitForm(QWidget* parent)
    : QDialog(parent),
      first_(TransitionSampleFirst()),
      second_(TransitionSampleSecond()),
      image1_(PictureBox("Image1", this)),
      image2_(PictureBox("Image2", this)),
      comboBox8_(new QComboBox(this)),
      preview_(PictureBox("GIFpreview", this)),
      progress_(new QProgressBar(this)),
      playTimer_(new QTimer(this)) {
    setObjectName("TransitForm");
    setWindowTitle("Transition effect (sample)");
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    image1_->setPixmap(PixmapOf(first_));
    image2_->setPixmap(PixmapOf(second_));

    comboBox8_->setObjectName("ComboBox8");
    for (const std::string_view name : TransitionKindNames()) {
        comboBox8_->addItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    }
    comboBox8_->setCurrentIndex(0);

    progress_->setObjectName("Progress");
    progress_->setTextVisible(false);
    // One unit per step: with kTransitionSteps at 10, steps 0 to 10 raise the value to 11, the
    // maximum.
    progress_->setRange(0, kTransitionSteps + 1);
    progress_->setValue(0);

    playTimer_->setObjectName("PlayTimer");
    playTimer_->setInterval(kFrameMilliseconds);
    // Steps forward with wrap-around: -1 goes to 0, and with 11 frames, 10 goes back to 0. The
    // empty check keeps the modulo away from a zero size.
    connect(playTimer_, &QTimer::timeout, this, [this] {
        if (!frames_.empty()) {
            showFrame((shownFrame_ + 1) % static_cast<int>(frames_.size()));
        }
    });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("first image", this), 0, 0);
    grid->addWidget(new QLabel("second image", this), 0, 1);
    grid->addWidget(image1_, 1, 0);
    grid->addWidget(image2_, 1, 1);
    grid->addWidget(new QLabel("Effect", this), 2, 0);
    grid->addWidget(new QLabel("Result", this), 2, 1);
    grid->addWidget(comboBox8_, 3, 0, Qt::AlignTop);
    grid->addWidget(preview_, 3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(progress_);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Connected only after the list is filled and set to 0, so building the list renders nothing;
    // LoadEffect is called once below instead.
    connect(comboBox8_, &QComboBox::currentIndexChanged, this, Handler([this] { LoadEffect(); }));

    LoadEffect();

    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TTransitForm::LoadEffect() {
    // Any LoadEffect that runs inside processEvents raises generation_ past this number.
    const int generation = ++generation_;
    playTimer_->stop();
    frames_.clear();
    shownFrame_ = -1;
    preview_->clear();
    progress_->setRange(0, kTransitionSteps + 1);
    progress_->setValue(0);

    int randomTotal = 0;
    Image blank(first_.width(), first_.height());
    blank.fill(255, 255, 255);
    // out and randomTotal carry over from step to step into each RenderTransitionStep call;
    // push_back stores a copy of out as it is after each step.
    Image out = first_;
    // Becomes null if the dialog is deleted inside processEvents. It is tested first, so
    // generation_ is not read from a deleted object.
    const QPointer<TTransitForm> alive(this);
    for (int step = 0; step <= kTransitionSteps; ++step) {
        QCoreApplication::processEvents();
        // The effect changed (a newer rendering has run) or the dialog went away.
        if (alive.isNull() || generation != generation_) {
            return;
        }
        // The kind is read again at every step; an index for which TransitionKindFromIndex gives
        // nothing falls back to a value-initialised TransitionKind.
        const TransitionKind kind =
            TransitionKindFromIndex(comboBox8_->currentIndex()).value_or(TransitionKind{});
        RenderTransitionStep(kind, step, first_, second_, blank, out, randomTotal);
        progress_->setValue(step + 1);
        frames_.push_back(out);
    }
    progress_->setValue(progress_->maximum());
    progress_->setValue(0);

    showFrame(0);
    playTimer_->start();
}

// Does no bounds check. Callers pass 0 after a full rendering, or the timer's wrapped index.
void TTransitForm::showFrame(int index) {
    shownFrame_ = index;
    preview_->setPixmap(PixmapOf(frames_[static_cast<std::size_t>(index)]));
}

}  // namespace rw::ui
