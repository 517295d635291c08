/*
 * Checks the one-line text shown for a picture file: its name, its pixel size and its file size,
 * with the size in bytes below 1024 and in kilobytes from there on.
 */
#include "core/rules/picture_file_info.h"

#include <gtest/gtest.h>

namespace rw {
namespace {

// Kilobytes are truncated, not rounded: 58,879 / 1024 is about 57.5 and shows 57. 5,000,000,000
// bytes needs more than 32 bits and gives 4,882,812.
TEST(PictureFileInfoTest, SizeInBytesBelowOneKilobyteThenWholeKilobytes) {
    const struct {
        std::uintmax_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {1023, "1023 bytes"},
        {1024, "1 Kb"},
        {2047, "1 Kb"},
        {2048, "2 Kb"},
        {58'879, "57 Kb"},
        {5'000'000'000, "4882812 Kb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileSizeText(c.bytes), c.text) << c.bytes;
    }
}

TEST(PictureFileInfoTest, NameSizeAndFileSizeInOneLine) {
    EXPECT_EQ(PictureFileInfo("photo1.jpg", 640, 480, 58'879),
              "photo1.jpg (640x480 pixels; 57 Kb)");
    EXPECT_EQ(PictureFileInfo("a b.png", 1, 1, 70), "a b.png (1x1 pixels; 70 bytes)");
}

}  // namespace
}  // namespace rw
