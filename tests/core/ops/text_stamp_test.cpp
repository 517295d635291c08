/*
 * Tests DrawTextStamp by stamping a copy of a flat picture from Grey and diffing it against the
 * untouched original with Compare. Compare counts changed pixels and pure white ones and tracks
 * the furthest changed column and row. The tests require white, unblended ink confined to the top
 * left, time text extending further right than date text, no change for empty text, and no change
 * of size when the text is larger than the picture.
 */
#include "core/ops/text_stamp.h"

#include <gtest/gtest.h>

namespace rw {
namespace {

Image Grey(int width, int height) {
    Image picture(width, height);
    picture.fill(40, 80, 120);
    return picture;
}

// right and bottom stay at -1 when no pixel changed.
struct Inked {
    int white = 0;  // pixels made exactly white
    int changed = 0;
    int right = -1;  // rightmost and lowest changed pixel
    int bottom = -1;
};

Inked Compare(const Image& before, const Image& after) {
    Inked inked;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            // Each pixel is three bytes from the start of its row, so any padding after a row is
            // never compared.
            const std::uint8_t* a = before.row(y) + 3 * x;
            const std::uint8_t* b = after.row(y) + 3 * x;
            if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) {
                continue;
            }
            ++inked.changed;
            inked.white += b[0] == 255 && b[1] == 255 && b[2] == 255 ? 1 : 0;
            inked.right = std::max(inked.right, x);
            inked.bottom = std::max(inked.bottom, y);
        }
    }
    return inked;
}

TEST(TextStampTest, DrawsWhiteSmallTextAtTheTopLeftAndNothingElse) {
    const Image before = Grey(320, 240);
    Image date = before;
    DrawTextStamp(date, "11.12.2024");
    const Inked dateInk = Compare(before, date);
    EXPECT_GT(dateInk.white, 20);
    EXPECT_EQ(dateInk.white, dateInk.changed);  // whole pixels, none blended
    EXPECT_LT(dateInk.bottom, 16);              // an 8-point line is about 14 pixels high
    EXPECT_LT(dateInk.right, 100);

    Image both = before;
    DrawTextStamp(both, "11.12.2024 10.05.00");
    const Inked bothInk = Compare(before, both);
    EXPECT_GT(bothInk.right, dateInk.right + 20);  // the time follows the date
    EXPECT_LT(bothInk.bottom, 16);

    Image none = before;
    DrawTextStamp(none, "");
    EXPECT_EQ(none, before);
}

TEST(TextStampTest, TextLargerThanThePictureIsCutOff) {
    for (const auto& [width, height] : {std::pair{1, 1}, {7, 3}, {30, 200}}) {
        SCOPED_TRACE(width);
        Image picture = Grey(width, height);
        // 1 x 1 and 7 x 3 pictures are smaller than one glyph, so the stamp has to clip and leave
        // the size alone.
        DrawTextStamp(picture, "11.12.2024 10.05.00 and some more text");
        EXPECT_EQ(picture.width(), width);
    }
}

}  // namespace
}  // namespace rw
