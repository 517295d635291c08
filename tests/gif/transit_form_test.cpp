/*
 * Checks TTransitForm, a fixed-size form showing two sample pictures, a list of transition effects
 * and a looping result. Each test builds a fresh form, which has already rendered the first effect
 * into 11 frames and started its play timer when construction returns. The tests then compare
 * frames(), shownFrame() and the labels' pictures with frames rendered here through the same
 * RenderTransitionStep. Changing ComboBox8's index must have re-rendered by the time
 * setCurrentIndex returns, and a change arriving during LoadEffect must replace that rendering.
 */
#include "gif/transit_form.h"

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

// Converts the label's pixmap back to the core Image, so shown pictures compare with samples and
// frames by plain equality.
Image Shown(const QLabel* label) {
    return ToImage(label->pixmap().toImage());
}

// The background picture handed to RenderTransitionStep, the size of the samples; FadeOutIn's
// middle frame is exactly this picture.
Image White() {
    Image white(kTransitionSampleWidth, kTransitionSampleHeight);
    white.fill(255, 255, 255);
    return white;
}

// Step `step` of `kind` between the samples, drawn onto the step before it.
Image SampleStep(TransitionKind kind, int step) {
    // Every step draws onto `out` as left by the steps before it, so step 5 takes six calls (i =
    // 0..5), and randomTotal carries state from one call to the next.
    const Image a = TransitionSampleFirst();
    Image out = a;
    int randomTotal = 0;
    for (int i = 0; i <= step; ++i) {
        RenderTransitionStep(kind, i, a, TransitionSampleSecond(), White(), out, randomTotal);
    }
    return out;
}

TEST(TransitFormTest, ShowsTheSamplesAndTheEffectList) {
    TTransitForm form;
    EXPECT_EQ(form.windowTitle(), "Transition effect (sample)");
    // Equal minimum and maximum sizes mean the form cannot be resized.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    for (const char* name : {"Image1", "Image2", "ComboBox8", "GIFpreview", "Progress"}) {
        EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
    }
    QStringList texts;
    for (const QLabel* label : form.findChildren<QLabel*>()) {
        texts << label->text();
    }
    for (const char* text : {"first image", "second image", "Effect", "Result"}) {
        EXPECT_TRUE(texts.contains(text)) << text;
    }
    for (const QLabel* picture : {form.Image1(), form.Image2(), form.GIFpreview()}) {
        EXPECT_EQ(picture->size(), QSize(150, 109)) << picture->objectName().toStdString();
    }
    EXPECT_EQ(Shown(form.Image1()), TransitionSampleFirst());
    EXPECT_EQ(Shown(form.Image2()), TransitionSampleSecond());
    // Without this check, two identical samples would let the two label checks above pass even
    // with the labels swapped.
    EXPECT_NE(TransitionSampleFirst(), TransitionSampleSecond());

    const QComboBox& list = *form.ComboBox8();
    // ASSERT stops the test here, so the loop below never reads an item the list lacks.
    ASSERT_EQ(list.count(), kTransitionKindCount);
    for (int i = 0; i < kTransitionKindCount; ++i) {
        EXPECT_EQ(list.itemText(i).toStdString(), TransitionKindNames()[i]);
    }
    EXPECT_EQ(list.currentIndex(), 0);
}

// Opening renders CrossDissolve's 11 steps, leaves the progress bar at 0 and
// starts playing from the first frame at 100 ms a frame.
TEST(TransitFormTest, RendersTheFirstEffectOnOpening) {
    TTransitForm form;
    // Steps 0 to 10 give 11 frames: the first is the first sample unchanged and the last is the
    // second sample.
    ASSERT_EQ(form.frames().size(), 11u);
    EXPECT_EQ(form.frames().front(), TransitionSampleFirst());
    EXPECT_EQ(form.frames()[5], SampleStep(TransitionKind::CrossDissolve, 5));
    EXPECT_EQ(form.frames().back(), TransitionSampleSecond());
    EXPECT_EQ(form.Progress()->maximum(), 11);
    EXPECT_EQ(form.Progress()->value(), 0);
    EXPECT_TRUE(form.playTimer()->isActive());
    EXPECT_EQ(form.playTimer()->interval(), 100);
    EXPECT_EQ(form.shownFrame(), 0);
    EXPECT_EQ(Shown(form.GIFpreview()), form.frames().front());
}

TEST(TransitFormTest, ChangingTheEffectRendersItAgain) {
    TTransitForm form;
    const struct {
        TransitionKind kind;
        int step;
    } cases[] = {{TransitionKind::FadeOutIn, 5}, {TransitionKind::RandomBoxes, 7}};
    for (const auto& c : cases) {
        // The cast relies on list positions following TransitionKind's order, which the name check
        // in the first test bears out.
        form.ComboBox8()->setCurrentIndex(static_cast<int>(c.kind));
        ASSERT_EQ(form.frames().size(), 11u);
        EXPECT_EQ(form.frames().front(), TransitionSampleFirst());
        // RandomBoxes draws from the process's sequence, so only its count of
        // changed frames is the same in any run.
        if (c.kind == TransitionKind::FadeOutIn) {
            EXPECT_EQ(form.frames()[5], White());
        } else {
            // Step 7 must still change the picture, whichever boxes the random draw picked.
            EXPECT_NE(form.frames()[c.step], form.frames()[c.step - 1]);
        }
        EXPECT_EQ(form.shownFrame(), 0);
        EXPECT_TRUE(form.playTimer()->isActive());
    }
}

// A change of the effect while a rendering runs: the newer rendering wins and
// its frames are not mixed with the older one's.
TEST(TransitFormTest, AChangeDuringRenderingRestartsIt) {
    TTransitForm form;
    // A zero-delay shot fires only while events are processed, so it lands inside LoadEffect only
    // if that call handles events as it renders; the frames must then all be UpDown's.
    QTimer::singleShot(0, &form, [&] {
        form.ComboBox8()->setCurrentIndex(static_cast<int>(TransitionKind::UpDown));
    });
    form.LoadEffect();
    ASSERT_EQ(form.frames().size(), 11u);
    for (const int step : {0, 3, 10}) {
        EXPECT_EQ(form.frames()[static_cast<std::size_t>(step)],
                  SampleStep(TransitionKind::UpDown, step))
            << "step " << step;
    }
    EXPECT_EQ(form.Progress()->value(), 0);
}

TEST(TransitFormTest, FramesAdvanceOnTheTimerAndLoop) {
    TTransitForm form;
    // At 100 ms a frame, frame 1 shows after about 100 ms; 2000 ms is only the limit on the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.shownFrame() == 1; }, 2000));
    EXPECT_EQ(Shown(form.GIFpreview()), form.frames()[1]);
    // A 1 ms interval runs quickly to frame 10 and then to frame 0, which shows that playback
    // wraps around rather than stopping at the end.
    form.playTimer()->setInterval(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.shownFrame() == 10; }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.shownFrame() == 0; }, 2000));
}

}  // namespace
}  // namespace rw::ui
