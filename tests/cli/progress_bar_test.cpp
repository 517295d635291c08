/*
 * Tests how ProgressBar writes to a stream. On a terminal each redraw starts with a carriage
 * return, and a state already drawn is not drawn again. Counts past the total show as full, and a
 * shorter line is padded over the longer one before it. finish ends the line once and leaves the
 * bar not running, and when the stream is not a terminal nothing is written.
 */
#include "cli/progress_bar.h"

#include <gtest/gtest.h>

#include <sstream>

namespace rw::cli {
namespace {

// Drives a bar through repeated, shrinking and overshooting counts.
void Drive(ProgressBar& bar) {
    // The repeated set(1) and advance(0) draw one line between them, and set(12) past the total of
    // 8 draws as 8/8. Only the first finish writes the newline.
    bar.start(8, "Frames");
    bar.set(1);
    bar.set(1);
    bar.advance(0);
    bar.set(12);
    bar.set(4);
    bar.finish();
    bar.finish();
}

TEST(ProgressBarTest, RedrawsOnlyChangedLinesOnATerminal) {
    std::ostringstream out;
    ProgressBar bar(out, /*isTerminal=*/true);
    Drive(bar);
    EXPECT_EQ(out.str(),
              "\rFrames [....................]   0%  (0/8)"
              "\rFrames [##..................]  12%  (1/8)"
              "\rFrames [####################] 100%  (8/8)"
              "\rFrames [##########..........]  50%  (4/8)\n");
    EXPECT_FALSE(bar.running());
}

TEST(ProgressBarTest, PadsOverALongerPreviousLine) {
    std::ostringstream out;
    ProgressBar bar(out, true);
    bar.start(10, "");
    bar.set(10);
    // "(9/10)" is one character shorter than "(10/10)", so one trailing space covers what is left
    // of the longer line.
    bar.set(9);
    EXPECT_EQ(out.str(),
              "\r[....................]   0%  (0/10)"
              "\r[####################] 100%  (10/10)"
              "\r[##################..]  90%  (9/10) ");
}

TEST(ProgressBarTest, WritesNothingWhenNotATerminal) {
    std::ostringstream out;
    ProgressBar bar(out, /*isTerminal=*/false);
    Drive(bar);
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace rw::cli
