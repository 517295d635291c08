/*
 * Tests the capture rules. ServeFrame turns pending CaptureRequests into one frame's FrameActions
 * and clears them. RepetitiveCycle counts ticks and raises capture or save requests at the end of
 * each sampling interval. MicrosecondsPerFrame gives a frame period. The cycle tests call
 * ServeFrame after each raised request, as a new frame would.
 */
#include "core/rules/capture_cycle.h"

#include <gtest/gtest.h>

#include <vector>

namespace rw {
namespace {

using Append = FrameActions::Append;

// Frozen decides two things: whether a capture appends the live frame or the still, and whether a
// save refreshes the still first or writes it as it is.
TEST(ServeFrameTest, ServesEachPendingRequestOnceWithTheFrozenBranches) {
    const struct {
        const char* name;
        CaptureRequests pending;
        bool frozen;
        bool keepAsStill;
        Append append;
        bool refresh;
        bool save;
    } cases[] = {
        {"nothing pending", {}, false, false, Append::Nothing, false, false},
        {"freeze keeps the still", {.still = true}, false, true, Append::Nothing, false, false},
        {"capture live", {.capture = true}, false, false, Append::Frame, false, false},
        {"capture frozen uses the still",
         {.capture = true},
         true,
         false,
         Append::Still,
         false,
         false},
        {"save live refreshes the still",
         {.save = true},
         false,
         false,
         Append::Nothing,
         true,
         true},
        {"save frozen writes the still as it is",
         {.save = true},
         true,
         false,
         Append::Nothing,
         false,
         true},
        {"all three from one frame",
         {.still = true, .capture = true, .save = true},
         false,
         true,
         Append::Frame,
         true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureRequests requests = c.pending;
        const FrameActions actions = ServeFrame(requests, c.frozen);
        EXPECT_EQ(actions.keepAsStill, c.keepAsStill);
        EXPECT_EQ(actions.append, c.append);
        EXPECT_EQ(actions.refreshStillForSave, c.refresh);
        EXPECT_EQ(actions.saveStill, c.save);
        // Every request served is cleared, so a second call with the same frozen flag appends,
        // keeps and saves nothing.
        EXPECT_FALSE(requests.still || requests.capture || requests.save);
        // The next frame finds nothing to do.
        const FrameActions next = ServeFrame(requests, c.frozen);
        EXPECT_EQ(next.append, Append::Nothing);
        EXPECT_FALSE(next.saveStill || next.keepAsStill);
    }
}

TEST(RepetitiveCycleTest, RaisesOneRequestPerIntervalOfTicks) {
    const struct {
        int index;
        int ticks;
        int periodMs;
    } cases[] = {{0, 4, 250}, {2, 12, 250}, {3, 5, 1000}, {4, 10, 1000}, {9, 600, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(kSamplingIntervals[c.index].text);
        RepetitiveCycle cycle;
        cycle.setInterval(c.index);
        EXPECT_EQ(cycle.interval().periodMs, c.periodMs);
        CaptureRequests requests;
        cycle.startCapture(requests);
        EXPECT_TRUE(requests.capture);  // the press asks for the next frame
        // A request raised by the press itself leaves handlerAttached false, while each one raised
        // by a tick sets it.
        EXPECT_FALSE(requests.handlerAttached);
        ServeFrame(requests, false);
        std::vector<int> shown;
        for (int i = 0; i < 2 * c.ticks; ++i) {
            shown.push_back(cycle.tick(requests).value_or(-1));
            // With 4 ticks the capture comes at i = 3 and i = 7, which are ticks 4 and 8.
            const bool intervalEnd = (i + 1) % c.ticks == 0;
            EXPECT_EQ(requests.capture, intervalEnd) << "tick " << i + 1;
            EXPECT_FALSE(requests.save);
            if (requests.capture) {
                EXPECT_TRUE(requests.handlerAttached);
                ServeFrame(requests, false);
            }
        }
        // tick returns the position in the interval, 1 up to ticks, and starts again at 1 after
        // raising a request.
        EXPECT_EQ(shown.front(), 1);
        EXPECT_EQ(shown[static_cast<std::size_t>(c.ticks - 1)], c.ticks);
        EXPECT_EQ(shown[static_cast<std::size_t>(c.ticks)], 1);
    }
}

TEST(RepetitiveCycleTest, ShorterIntervalTakesEffectAtOnceAndStopClearsTheRequests) {
    RepetitiveCycle cycle;
    cycle.setInterval(9);
    CaptureRequests requests;
    cycle.startSave(requests);
    cycle.startCapture(requests);
    ServeFrame(requests, false);
    // 100 of index 9's 600 ticks pass without a save, so the shorter interval below is what
    // triggers it.
    for (int i = 0; i < 100; ++i) {
        cycle.tick(requests);
    }
    EXPECT_FALSE(requests.save);
    cycle.setInterval(0);                           // "1 sec.": 101 ticks are past 4
    EXPECT_EQ(cycle.tick(requests), std::nullopt);  // past the bar's new maximum
    EXPECT_TRUE(requests.save && requests.capture);
    EXPECT_EQ(cycle.tickCount(), 0);

    requests.still = true;
    // stop clears capture and save and resets the count, but leaves a pending still request in
    // place.
    cycle.stop(requests);
    EXPECT_FALSE(cycle.running());
    EXPECT_FALSE(requests.save || requests.capture);
    EXPECT_TRUE(requests.still);
    EXPECT_EQ(cycle.tickCount(), 0);
}

TEST(MicrosecondsPerFrameTest, RoundsToTheNearestWithTiesToEven) {
    const struct {
        int rate;
        int microseconds;
    } cases[] = {{1, 1'000'000}, {7, 142'857}, {15, 66'667}, {30, 33'333}, {29, 34'483}};
    for (const auto& c : cases) {
        EXPECT_EQ(MicrosecondsPerFrame(c.rate), c.microseconds) << c.rate;
    }
}

}  // namespace
}  // namespace rw
