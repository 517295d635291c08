/*
 * Tests the text helpers behind the capture window: turning date and time formats into
 * dot-separated ones, removing time zone tokens, building stamp text and still file paths, and
 * laying out the window.
 */
#include "core/rules/capture_texts.h"

#include <gtest/gtest.h>

namespace rw {
namespace {

// Slashes, dashes and colons become dots, while quoted literals such as 't' and 'h' stay as
// written.
TEST(CaptureTextsTest, DateAndTimeFormatsGetDotsAsSeparators) {
    const struct {
        const char* format;
        const char* dotted;
    } cases[] = {
        {"M/d/yy", "M.d.yy"},
        {"dd.MM.yyyy", "dd.MM.yyyy"},
        {"yyyy-MM-dd", "yyyy.MM.dd"},
        {"h:mm:ss AP", "h.mm.ss AP"},
        {"HH:mm:ss 't' t", "HH.mm.ss 't' t"},
        {"HH'h'mm", "HH'h'mm"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithDotSeparators(c.format), c.dotted) << c.format;
    }
}

// Time zone tokens of any length are removed with the space beside them, whether they come first
// or last. A quoted 'at' stays.
TEST(CaptureTextsTest, TimeZoneLeavesTheTimeFormat) {
    const struct {
        const char* format;
        const char* withoutZone;
    } cases[] = {
        {"HH:mm:ss t", "HH:mm:ss"},   {"h:mm:ss AP tttt", "h:mm:ss AP"}, {"t HH:mm", "HH:mm"},
        {"HH 'at' mm", "HH 'at' mm"}, {"HH:mm:ss", "HH:mm:ss"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithoutTimeZone(c.format), c.withoutZone) << c.format;
    }
}

// Date and time are joined by one space in stamps and by an underscore in names. The extension
// follows the format, and a trailing slash in the directory is not doubled.
TEST(CaptureTextsTest, StampsAndNames) {
    EXPECT_EQ(StampText("11.12.2024", "10.05.00", true, true), "11.12.2024 10.05.00");
    EXPECT_EQ(StampText("11.12.2024", "10.05.00", true, false), "11.12.2024");
    EXPECT_EQ(StampText("11.12.2024", "10.05.00", false, true), "10.05.00");
    EXPECT_EQ(StampText("11.12.2024", "10.05.00", false, false), "");
    EXPECT_EQ(StillFilePath("/pictures", "11.12.2024", "10.05.00", OutputFormat::JPG),
              "/pictures/11.12.2024_10.05.00.jpg");
    EXPECT_EQ(StillFilePath("/pictures/", "1.2.24", "1.02.03", OutputFormat::WBMP),
              "/pictures/1.2.24_1.02.03.wbmp");
}

// 500 x 200 is raised to 680 x 300. The directory edit is the width minus 185 at both sizes: 495
// at 680 and 815 at 1000.
TEST(CaptureTextsTest, WindowSnapsBackToItsSmallestSize) {
    const CaptureWindowLayout small = LayOutCaptureWindow(500, 200);
    EXPECT_EQ(small.width, 680);
    EXPECT_EQ(small.height, 300);
    EXPECT_EQ(small.directoryEditWidth, 495);
    EXPECT_EQ(small.formatListLeft, 605);
    const CaptureWindowLayout large = LayOutCaptureWindow(1000, 700);
    EXPECT_EQ(large.width, 1000);
    EXPECT_EQ(large.height, 700);
    EXPECT_EQ(large.directoryEditWidth, 815);
}

}  // namespace
}  // namespace rw
