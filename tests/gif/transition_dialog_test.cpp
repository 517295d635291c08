/*
 * Checks TransitionDialog, a fixed-size dialog showing two sample pictures, a list of transition
 * effects and a looping result. A fresh dialog has already rendered the first effect into 11
 * frames and started its play timer by the time construction returns. The tests compare frames(),
 * shownFrame() and the views' pictures with frames rendered here through the same
 * RenderTransitionStep. They also require that choosing another effect in effectList re-renders
 * before setCurrentIndex returns, and that a choice made during renderEffect replaces the
 * rendering under way.
 */
#include "gif/transition_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include "core/gif/transition_effects.h"
#include "core/gif/transition_samples.h"
#include "ui/image_conversion.h"

namespace rw::ui {
namespace {

// Turns the label's pixmap back into the core Image, so views compare with samples and frames by
// equality.
Image Shown(const QLabel* label) {
    return ToImage(label->pixmap().toImage());
}

// The background picture given to RenderTransitionStep, sized like the samples; FadeOutIn's step 5
// is exactly this picture.
Image White() {
    Image white(kTransitionSampleWidth, kTransitionSampleHeight);
    white.fill(255, 255, 255);
    return white;
}

// Step `step` of `kind` between the samples, drawn onto the step before it.
Image SampleStep(TransitionKind kind, int step) {
    // Each step draws onto what the steps before it left in `out`, so asking for step 3 makes four
    // calls (i = 0..3); randomTotal carries over between calls.
    const Image a = TransitionSampleFirst();
    Image out = a;
    int randomTotal = 0;
    for (int i = 0; i <= step; ++i) {
        RenderTransitionStep(kind, i, a, TransitionSampleSecond(), White(), out, randomTotal);
    }
    return out;
}

TEST(TransitionDialogTest, ShowsTheSamplesAndTheEffectList) {
    TransitionDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Transition effect (sample)");
    // A minimum size equal to the maximum keeps the dialog at one size.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    for (const char* name : {"Image1", "Image2", "ComboBox8", "GIFpreview", "Progress"}) {
        EXPECT_NE(dialog.findChild<QWidget*>(name), nullptr) << name;
    }
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        texts << label->text();
    }
    for (const char* text : {"first image", "second image", "Effect", "Result"}) {
        EXPECT_TRUE(texts.contains(text)) << text;
    }
    for (const QLabel* picture :
         {dialog.firstSampleView(), dialog.secondSampleView(), dialog.resultView()}) {
        EXPECT_EQ(picture->size(), QSize(150, 109)) << picture->objectName().toStdString();
    }
    EXPECT_EQ(Shown(dialog.firstSampleView()), TransitionSampleFirst());
    EXPECT_EQ(Shown(dialog.secondSampleView()), TransitionSampleSecond());
    // If the samples were equal, the two view checks above could not tell the views apart.
    EXPECT_NE(TransitionSampleFirst(), TransitionSampleSecond());

    const QComboBox& list = *dialog.effectList();
    // ASSERT ends the test on a wrong count, so the loop never asks for a missing item.
    ASSERT_EQ(list.count(), kTransitionKindCount);
    for (int i = 0; i < kTransitionKindCount; ++i) {
        EXPECT_EQ(list.itemText(i).toStdString(), TransitionKindNames()[i]);
    }
    EXPECT_EQ(list.currentIndex(), 0);
}

// Opening renders CrossDissolve's 11 steps, leaves the progress bar at 0 and
// starts playing from the first frame at 100 ms a frame.
TEST(TransitionDialogTest, RendersTheFirstEffectOnOpening) {
    TransitionDialog dialog;
    // Eleven frames are steps 0 to 10, running from the first sample unchanged to the second
    // sample.
    ASSERT_EQ(dialog.frames().size(), 11u);
    EXPECT_EQ(dialog.frames().front(), TransitionSampleFirst());
    EXPECT_EQ(dialog.frames()[5], SampleStep(TransitionKind::CrossDissolve, 5));
    EXPECT_EQ(dialog.frames().back(), TransitionSampleSecond());
    EXPECT_EQ(dialog.progressBar()->maximum(), 11);
    EXPECT_EQ(dialog.progressBar()->value(), 0);
    EXPECT_TRUE(dialog.playTimer()->isActive());
    EXPECT_EQ(dialog.playTimer()->interval(), 100);
    EXPECT_EQ(dialog.shownFrame(), 0);
    EXPECT_EQ(Shown(dialog.resultView()), dialog.frames().front());
}

TEST(TransitionDialogTest, ChangingTheEffectRendersItAgain) {
    TransitionDialog dialog;
    const struct {
        TransitionKind kind;
        int step;
    } cases[] = {{TransitionKind::FadeOutIn, 5}, {TransitionKind::RandomBoxes, 7}};
    for (const auto& c : cases) {
        // Casting the kind to a list position assumes the list follows TransitionKind's order,
        // which the name check in the first test confirms.
        dialog.effectList()->setCurrentIndex(static_cast<int>(c.kind));
        ASSERT_EQ(dialog.frames().size(), 11u);
        EXPECT_EQ(dialog.frames().front(), TransitionSampleFirst());
        // RandomBoxes draws from the process's sequence, so only its count of
        // changed frames is the same in any run.
        if (c.kind == TransitionKind::FadeOutIn) {
            EXPECT_EQ(dialog.frames()[5], White());
        } else {
            // Step 7 must differ from step 6 whatever boxes the random draw chose.
            EXPECT_NE(dialog.frames()[c.step], dialog.frames()[c.step - 1]);
        }
        EXPECT_EQ(dialog.shownFrame(), 0);
        EXPECT_TRUE(dialog.playTimer()->isActive());
    }
}

// A change of the effect while a rendering runs: the newer rendering wins and
// its frames are not mixed with the older one's.
TEST(TransitionDialogTest, AChangeDuringRenderingRestartsIt) {
    TransitionDialog dialog;
    // The zero-delay shot runs only when events are processed, so it reaches the dialog during
    // renderEffect only if that call handles events while rendering; every frame checked must then
    // be UpDown's.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.effectList()->setCurrentIndex(static_cast<int>(TransitionKind::UpDown));
    });
    dialog.renderEffect();
    ASSERT_EQ(dialog.frames().size(), 11u);
    for (const int step : {0, 3, 10}) {
        EXPECT_EQ(dialog.frames()[static_cast<std::size_t>(step)],
                  SampleStep(TransitionKind::UpDown, step))
            << "step " << step;
    }
    // Once the restarted rendering is done, the progress bar is back at 0.
    EXPECT_EQ(dialog.progressBar()->value(), 0);
}

TEST(TransitionDialogTest, FramesAdvanceOnTheTimerAndLoop) {
    TransitionDialog dialog;
    // Frame 1 should show after about one 100 ms tick; 2000 ms just bounds the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.shownFrame() == 1; }, 2000));
    EXPECT_EQ(Shown(dialog.resultView()), dialog.frames()[1]);
    // With a 1 ms interval the dialog reaches frame 10 and then frame 0, showing that playback
    // wraps to the start.
    dialog.playTimer()->setInterval(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.shownFrame() == 10; }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.shownFrame() == 0; }, 2000));
}

}  // namespace
}  // namespace rw::ui
