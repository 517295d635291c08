#include "video/time_ruler.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <QTest>
#include <optional>
#include <vector>

namespace rw::ui {
namespace {

const QRgb kSilver = qRgb(192, 192, 192);
const QRgb kBlack = qRgb(0, 0, 0);

// A 682-pixel strip (a scale of 632 pixels) that records the seconds it emits.
class TimeRulerTest : public ::testing::Test {
protected:
    TimeRulerTest() {
        ruler.resize(682, 42);
        QObject::connect(&ruler, &TimeRuler::markerSecondsChosen,
                         [this](std::int64_t seconds) { chosen.push_back(seconds); });
    }

    void open(int durationSeconds) {
        ruler.setDurationSeconds(durationSeconds);
        ruler.setGraphOpen(true);
        ruler.drawRuler();
    }

    TimeRuler ruler;
    std::vector<std::int64_t> chosen;
};

TEST_F(TimeRulerTest, DrawsAndHearsNothingBeforeTheGraphOpens) {
    EXPECT_EQ(ruler.objectName(), "PaintBox1");
    EXPECT_EQ(ruler.minimumHeight(), 42);
    EXPECT_EQ(ruler.maximumHeight(), 42);
    EXPECT_EQ(ruler.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

    ruler.setDurationSeconds(95);
    ruler.drawRuler();
    ruler.moveMarker(30);
    ruler.onMousePress(341, 30);
    ruler.onMouseMove(341, 30);
    EXPECT_TRUE(ruler.buffer().isNull());
    EXPECT_EQ(ruler.markerX(), 25);
    EXPECT_FALSE(ruler.dragging());
    EXPECT_TRUE(chosen.empty());

    const QImage shown = ruler.grab().toImage();
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            ASSERT_EQ(shown.pixel(x, y), kSilver) << "(" << x << ", " << y << ")";
        }
    }
}

TEST_F(TimeRulerTest, DrawsTheScaleTicksLabelsAndMarker) {
    ruler.setDurationSeconds(0);
    EXPECT_EQ(ruler.durationSeconds(), 1);
    open(95);
    const QImage& strip = ruler.buffer();
    ASSERT_EQ(strip.size(), QSize(682, 42));

    // Majors every 10 s, 66.5 px apart, truncated each on its own.
    for (const int x : {25, 91, 158, 224, 291, 357, 424, 490, 557, 623}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(strip.pixel(x, 18), kBlack);
        EXPECT_EQ(strip.pixel(x - 2, 18), kSilver);
        EXPECT_EQ(strip.pixel(x + 2, 18), kSilver);
    }
    EXPECT_EQ(strip.pixel(38, 20), kBlack) << "a minor tick (2 s)";
    EXPECT_EQ(strip.pixel(38, 18), kSilver) << "minor ticks are shorter";
    EXPECT_EQ(strip.pixel(300, 22), kBlack) << "baseline";
    EXPECT_EQ(strip.pixel(10, 22), kSilver) << "margin";
    EXPECT_EQ(strip.pixel(670, 22), kSilver) << "margin";

    // The first label "0:00:00" starts at x 8, its top at y 3.
    bool labelInk = false;
    for (int y = 3; y < 16; ++y) {
        for (int x = 8; x < 40; ++x) {
            labelInk = labelInk || strip.pixel(x, y) != kSilver;
        }
    }
    EXPECT_TRUE(labelInk);
    for (int x = 0; x < 682; ++x) {
        ASSERT_EQ(strip.pixel(x, 2), kSilver) << "nothing above the labels, x " << x;
    }

    EXPECT_NE(strip.pixel(25, 31), kSilver) << "the marker at second 0";
    EXPECT_EQ(strip.pixel(25, 36), kSilver) << "below the marker";

    // A resize renders the strip anew at the new width.
    ruler.show();
    ruler.resize(1000, 42);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ruler));
    EXPECT_EQ(ruler.buffer().size(), QSize(1000, 42));
    EXPECT_EQ(ruler.buffer().pixel(900, 22), kBlack);
}

// The last tick of 100 s lies only a margin from the right edge; its label is
// moved left and drawn whole rather than cut off by the edge.
TEST_F(TimeRulerTest, TheLastLabelIsDrawnWhole) {
    open(100);  // labels every 10 s, 63.2 px apart: "0:01:30" at x 576, "0:01:40" at 640
    const QFontMetrics metrics(ruler.font());
    const QString last = "0:01:40";
    ASSERT_GT(640 + metrics.horizontalAdvance(last), 682) << "the label would run past the edge";
    const int previousEnd = 576 + metrics.horizontalAdvance("0:01:30");
    ASSERT_LT(previousEnd, 682 - metrics.horizontalAdvance(last));

    // The label's ink as the text drawn alone has it.
    QImage alone(200, 42, QImage::Format_RGB32);
    alone.fill(kSilver);
    {
        QPainter painter(&alone);
        painter.setFont(ruler.font());
        painter.drawText(20, 3 + metrics.ascent(), last);
    }
    const auto inkIn = [](const QImage& image, int left) {
        int ink = 0;
        for (int y = 0; y < 17; ++y) {  // above the major ticks
            for (int x = left; x < image.width(); ++x) {
                ink += image.pixel(x, y) != kSilver ? 1 : 0;
            }
        }
        return ink;
    };
    const int expected = inkIn(alone, 0);
    ASSERT_GT(expected, 0);
    EXPECT_EQ(inkIn(ruler.buffer(), previousEnd), expected);
    for (int y = 0; y < 17; ++y) {
        EXPECT_EQ(ruler.buffer().pixel(681, y), kSilver) << "nothing reaches the edge, y " << y;
    }
}

TEST_F(TimeRulerTest, MarkerMovesWithoutLeavingTraces) {
    open(632);  // one second per pixel, so nearby markers overlap
    const QImage initial = ruler.buffer().copy();

    ruler.moveMarker(300);
    EXPECT_EQ(ruler.markerX(), 325);
    EXPECT_NE(ruler.buffer().pixel(325, 31), kSilver);
    EXPECT_EQ(ruler.buffer().pixel(25, 31), kSilver) << "taken away from second 0";
    ruler.moveMarker(302);  // the triangles overlap
    const QImage at302 = ruler.buffer().copy();
    ruler.moveMarker(0);
    EXPECT_EQ(ruler.buffer(), initial);

    // The same strip drawn straight to 302.
    TimeRuler direct;
    direct.resize(682, 42);
    direct.setDurationSeconds(632);
    direct.setGraphOpen(true);
    direct.drawRuler();
    direct.moveMarker(302);
    EXPECT_EQ(direct.buffer(), at302);

    // A redraw puts the marker where it was last moved to.
    direct.drawRuler();
    EXPECT_EQ(direct.buffer(), at302);
}

TEST_F(TimeRulerTest, PressAndDragChooseSecondsInsideTheBand) {
    open(95);
    enum Action { Down, Move, Up };
    const struct {
        Action action;
        int x;
        int y;
        std::optional<std::int64_t> chosen;
        bool dragging;
    } steps[] = {
        {Move, 341, 30, std::nullopt, false},  // no drag without a press
        {Down, 19, 22, std::nullopt, false},   // left of the band
        {Down, 341, 40, std::nullopt, false},  // below the band
        {Down, 341, 13, std::nullopt, false},  // above the band
        {Down, 22, 22, 0, true},               // clamped to the scale's start
        {Move, 341, 30, 47, true},
        {Move, 660, 38, 95, true},             // clamped to the scale's end
        {Move, 663, 22, std::nullopt, false},  // leaving the band ends the drag
        {Move, 341, 30, std::nullopt, false},  // and coming back does not resume it
        {Down, 662, 14, 95, true},
        {Up, 0, 0, std::nullopt, false},
        {Move, 341, 30, std::nullopt, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message()
                     << "action " << step.action << " at (" << step.x << ", " << step.y << ")");
        chosen.clear();
        switch (step.action) {
            case Down:
                ruler.onMousePress(step.x, step.y);
                break;
            case Move:
                ruler.onMouseMove(step.x, step.y);
                break;
            case Up:
                ruler.onMouseRelease();
                break;
        }
        EXPECT_EQ(chosen, step.chosen ? std::vector<std::int64_t>{*step.chosen}
                                      : std::vector<std::int64_t>{});
        EXPECT_EQ(ruler.dragging(), step.dragging);
    }
}

TEST_F(TimeRulerTest, MouseEventsReachTheHandlersWithAnyButton) {
    open(95);
    chosen.clear();
    QTest::mousePress(&ruler, Qt::RightButton, {}, QPoint(341, 30));
    EXPECT_EQ(chosen, std::vector<std::int64_t>{47});
    EXPECT_TRUE(ruler.dragging());
    QTest::mouseRelease(&ruler, Qt::RightButton, {}, QPoint(341, 30));
    EXPECT_FALSE(ruler.dragging());
}

}  // namespace
}  // namespace rw::ui
