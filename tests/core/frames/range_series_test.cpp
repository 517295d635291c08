/*
 * Tests the pure helpers behind saving a series of frames from a range of a video. These cover
 * times in tenths of a second, sample times from IN to OUT, parsing of the hour, minute and second
 * fields, the range check against the file length, save names with a time stamp, and the
 * free-space check. Each test runs a table of cases through one or two functions; only the last
 * one touches the disk, to read real free space.
 */
#include "core/frames/range_series.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

TEST(RangeSeriesTest, SamplesRunFromInByTheIntervalUpToOut) {
    const struct {
        const char* what;
        Tenths in, out, interval;
        std::vector<Tenths> samples;
    } cases[] = {
        {"0:00:00 to 0:00:10 every 3 s", 0, 100, 30, {0, 30, 60, 90}},
        {"IN = OUT", 50, 50, 10, {50}},
        {"every 0.1 s over 1 s", 0, 10, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"OUT on a sample", 20, 80, 20, {20, 40, 60, 80}},
        {"OUT before IN", 20, 10, 5, {}},
        {"no interval", 0, 10, 0, {}},
        {"a negative interval", 0, 10, -1, {}},
    };
    // Samples are IN, IN plus the interval and so on, while not past OUT. For example, 0 to 100 by
    // 30 gives 0, 30, 60 and 90, since 120 exceeds 100. An empty range or an interval of zero or
    // below gives none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SampleTimes(c.in, c.out, c.interval), c.samples);
        EXPECT_EQ(SampleCount(c.in, c.out, c.interval), static_cast<int>(c.samples.size()));
    }
    // One tenth of a second is 1,000,000 media units, so 2.5 s is 25,000,000.
    EXPECT_EQ(TenthsToMediaTime(25), 25'000'000);
}

TEST(RangeSeriesTest, FieldsAddUpInTenthsAndOnlyWholeNumbersCount) {
    const struct {
        const char *hours, *minutes, *seconds;
        Tenths tenths;
    } cases[] = {
        {"0", "0", "10", 100},
        {"1", "2", "3", 37230},
        {"0", "90", "0", 54000},  // a field may exceed its unit
        {"0", "0", "600", 6000},
        {"", "1", "", 600},
        {"x", "1.5", "2s", 0},
        {" 2 ", "+1", "-5", 72000 + 600 - 50},
        {"+-5", "+", "-", 0},
        {"99999999999", "0", "1", 10},  // beyond 32 bits: not a number
        // The sum wraps as 32-bit arithmetic does.
        {"59652", "0", "0", 2'147'472'000},
        {"59653", "0", "0", 2'147'508'000 - (Tenths{1} << 32)},
    };
    // A field counts only as a whole number, with surrounding spaces and a single sign allowed.
    // For example, 1:2:3 is 3600 + 120 + 3 s, 37230 tenths. 59653 h makes 2,147,508,000 tenths,
    // past the 32-bit maximum of 2,147,483,647, so the sum wraps negative.
    for (const auto& c : cases) {
        EXPECT_EQ(FieldsToTenths(c.hours, c.minutes, c.seconds), c.tenths)
            << c.hours << ":" << c.minutes << ":" << c.seconds;
    }
}

TEST(RangeSeriesTest, IntervalsOfOneDecimalAreWholeTenths) {
    const struct {
        double seconds;
        Tenths tenths;
    } cases[] = {{0.1, 1}, {0.3, 3}, {0.7, 7}, {2.5, 25}, {59.9, 599}, {60, 600}};
    for (const auto& c : cases) {
        // Values such as 0.3 and 59.9 are inexact in binary; each must still come out as the whole
        // tenths written, not one below.
        EXPECT_EQ(IntervalTenths(c.seconds), c.tenths) << c.seconds;
    }
}

TEST(RangeSeriesTest, RangeMustLieInTheFileWithOutNotBeforeIn) {
    // 95.67 s: the range may reach 95.6 s.
    const Tenths limit = LimitTenths(956'700'000);
    EXPECT_EQ(limit, 956);
    const struct {
        const char* what;
        Tenths in, out;
        bool valid;
    } cases[] = {
        {"OUT 0:01:35", 0, FieldsToTenths("0", "1", "35"), true},
        {"OUT 0:01:36", 0, FieldsToTenths("0", "1", "36"), false},
        {"OUT at the limit", 0, 956, true},
        {"IN = OUT", FieldsToTenths("0", "0", "5"), FieldsToTenths("0", "0", "5"), true},
        {"OUT before IN", 100, 99, false},
        {"both past the limit", 957, 957, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RangeIsValid(c.in, c.out, limit), c.valid) << c.what;
    }
    EXPECT_EQ(SampleCount(50, 50, 10), 1);
}

TEST(RangeSeriesTest, SaveNamesCarryTheStampOfTheFrame) {
    const struct {
        const char* video;
        const char* preset;
    } presets[] = {
        {"/videos/clip.avi", "clip_avi"},
        {"holiday.MPG", "holiday_MPG"},
        {"/videos/my.clip.avi", "my.clip_avi"},
        {"/videos.old/clip", "clip"},
    };
    for (const auto& p : presets) {
        // The preset takes the file name without its folder and turns its last dot into an
        // underscore; a dot in a folder name, as in /videos.old, plays no part.
        EXPECT_EQ(PresetSaveName(p.video), p.preset) << p.video;
    }

    const RangeSaveTarget shot = SplitSaveName("/out/shot.png");
    EXPECT_EQ(shot.folder, fs::path("/out"));
    EXPECT_EQ(shot.stem, "shot");
    EXPECT_EQ(shot.ext, ".png");
    const struct {
        const char* chosen;
        std::int64_t position;
        const char* file;
    } names[] = {
        {"/out/shot.png", 25'000'000, "/out/shot[0.00.02,50].png"},
        {"/out/shot.png", 37'234'599'999, "/out/shot[1.02.03,45].png"},
        {"/out/clip_avi", 0, "/out/clip_avi[0.00.00,00]"},
        {"shot.JPG", 4'000'000, "shot[0.00.00,40].JPG"},
    };
    for (const auto& n : names) {
        EXPECT_EQ(RangeFileName(SplitSaveName(n.chosen), n.position), fs::path(n.file)) << n.chosen;
    }
}

TEST(RangeSeriesTest, DiskIsTooFullBelowTheMinimumOrWhenFreeSpaceIsUnknown) {
    const struct {
        std::optional<std::uint64_t> free;
        bool tooFull;
    } cases[] = {
        {1'999'999, true}, {2'000'000, false}, {0, true}, {std::nullopt, true}, {1ull << 40, false},
    };
    for (const auto& c : cases) {
        fs::path asked;
        const FreeSpaceSource source = [&](const fs::path& folder) {
            asked = folder;
            return c.free;
        };
        // Too full means fewer than 2,000,000 free bytes or no answer at all; exactly 2,000,000 is
        // enough.
        EXPECT_EQ(DiskTooFull(source, "/out/frames"), c.tooFull) << c.free.value_or(-1);
        EXPECT_EQ(asked, fs::path("/out/frames"));
    }

    test::TempDir dir;
    EXPECT_TRUE(FreeBytes(dir.path()).has_value());
    EXPECT_FALSE(FreeBytes(dir / "missing").has_value());
    EXPECT_TRUE(FreeBytes("").has_value());  // the current folder
}

}  // namespace
}  // namespace rw
