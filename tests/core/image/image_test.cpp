#include "core/image/image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/base/error.h"

namespace rw {
namespace {

struct SizeCase {
    int width;
    int height;
    bool accepted;
};

// Only checkSize is asked about the largest accepted sizes: building them
// would take gigabytes.
TEST(ImageTest, SizeLimitsPerSideAndInPixels) {
    const SizeCase cases[] = {
        {0, 0, true},
        {1, 1, true},
        {Image::kMaxSide, 1, true},
        {1, Image::kMaxSide, true},
        {Image::kMaxSide + 1, 1, false},
        {1, Image::kMaxSide + 1, false},
        {Image::kMaxSide, 15625, true},  // exactly 512 megapixels
        {Image::kMaxSide, 15626, false},
        {25000, 25000, false},  // each side fine, the area is not
        {-1, 5, false},
        {5, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        if (c.accepted) {
            EXPECT_NO_THROW(Image::checkSize(c.width, c.height));
        } else {
            EXPECT_THROW(Image::checkSize(c.width, c.height), Error);
        }
    }
}

TEST(ImageTest, ConstructorRefusesOversizedPictures) {
    EXPECT_THROW(Image(Image::kMaxSide + 1, 1), Error);
    EXPECT_THROW(Image(1, Image::kMaxSide + 1), Error);
    EXPECT_THROW(Image(30000, 30000), Error);
    try {
        Image(40000, 2);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "The image is too large (40000 x 2 pixels)");
    }
}

TEST(ImageTest, RowsArePaddedToFourBytesAndStartBlack) {
    const struct {
        int width;
        std::size_t stride;
    } cases[] = {{1, 4}, {3, 12}, {4, 12}, {5, 16}, {8, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        Image image(c.width, 3);
        EXPECT_EQ(image.stride(), c.stride);
        EXPECT_EQ(image.byteCount(), c.stride * 3);
        EXPECT_EQ(image.row(2) - image.row(0), static_cast<std::ptrdiff_t>(2 * c.stride));
        for (std::size_t i = 0; i < image.byteCount(); ++i) {
            ASSERT_EQ(image.bits()[i], 0) << "byte " << i;
        }
    }
}

TEST(ImageTest, FillSetsPixelsInBlueGreenRedOrderAndKeepsPaddingZero) {
    Image image(3, 2);
    image.fill(1, 2, 3);
    for (int y = 0; y < 2; ++y) {
        const std::uint8_t* row = image.row(y);
        const std::uint8_t expected[12] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 0, 0, 0};
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(row[i], expected[i]) << "row " << y << " byte " << i;
        }
    }
}

// Pictures for producers that write every pixel: the pixels are left as the
// memory was, the row padding is zero (frame files and == see it).
TEST(ImageTest, ForOverwriteHasTheSizeAndZeroPaddingWhateverTheMemoryHeld) {
    for (const int width : {1, 3, 4, 5}) {
        SCOPED_TRACE(width);
        const std::size_t bytes = Image::strideFor(width) * 3;
        {
            // Freed memory of the same size, likely handed out again (and
            // filled with junk under AddressSanitizer anyway).
            const std::vector<std::uint8_t> junk(bytes, 0xab);
        }
        Image image = Image::ForOverwrite(width, 3);
        EXPECT_EQ(image.stride(), Image::strideFor(width));
        EXPECT_EQ(image.byteCount(), bytes);
        image.fill(7, 8, 9);
        Image expected(width, 3);
        expected.fill(7, 8, 9);
        EXPECT_TRUE(image == expected);
    }
    EXPECT_TRUE(Image::ForOverwrite(0, 5).isEmpty());
    EXPECT_THROW(Image::ForOverwrite(40000, 2), Error);
}

}  // namespace
}  // namespace rw
