/*
 * Checks ResampleImage over every filter. A width or height of zero keeps that side, and an
 * optional last argument is set here to 1 or INT_MAX. GreyLine builds a line and GreyLevels reads
 * it back, so each hand-worked case is stated once and run both as a row and as a column, and the
 * two passes must agree. Other tests cover exact filters at the same size, clamping of overshoot,
 * each row or column matching its line alone, and INT_MAX matching the default call.
 */
#include "core/ops/resample_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "test_image.h"

namespace rw {
namespace {

using test::Bgr;
using test::PixelAt;
using test::SetPixel;

// Listed in ResampleFilterFromIndex order: index 0 is None, 5 is Lanczos3 and 9 is FastLinear, as
// the first test checks.
constexpr ResampleFilter kAllFilters[] = {
    ResampleFilter::None,       ResampleFilter::Triangle, ResampleFilter::Hermite,
    ResampleFilter::Bell,       ResampleFilter::BSpline,  ResampleFilter::Lanczos3,
    ResampleFilter::Mitchell,   ResampleFilter::Nearest,  ResampleFilter::Linear,
    ResampleFilter::FastLinear,
};

// A grey line of the given levels, laid out as one row or as one column.
Image GreyLine(const std::vector<int>& levels, bool vertical) {
    // One pixel per level; the levels are expected to lie within 0..255, since each is cast to a
    // byte.
    const int n = static_cast<int>(levels.size());
    Image image(vertical ? 1 : n, vertical ? n : 1);
    for (int i = 0; i < n; ++i) {
        const auto v = static_cast<std::uint8_t>(levels[static_cast<std::size_t>(i)]);
        SetPixel(image, vertical ? 0 : i, vertical ? i : 0, Bgr{v, v, v});
    }
    return image;
}

// Also expects every pixel to be grey, so a filter that treats the channels differently fails
// here; the blue level stands for all three.
std::vector<int> GreyLevels(const Image& image, bool vertical) {
    std::vector<int> levels;
    const int n = vertical ? image.height() : image.width();
    for (int i = 0; i < n; ++i) {
        const Bgr c = PixelAt(image, vertical ? 0 : i, vertical ? i : 0);
        EXPECT_EQ(c.blue, c.green);
        EXPECT_EQ(c.blue, c.red);
        levels.push_back(c.blue);
    }
    return levels;
}

// Indexes 0..9 follow kAllFilters; 10 and -1 both fall back to None.
TEST(ResampleImageTest, ListIndexOutsideTheListIsNone) {
    EXPECT_EQ(ResampleFilterFromIndex(0), ResampleFilter::None);
    EXPECT_EQ(ResampleFilterFromIndex(5), ResampleFilter::Lanczos3);
    EXPECT_EQ(ResampleFilterFromIndex(9), ResampleFilter::FastLinear);
    EXPECT_EQ(ResampleFilterFromIndex(10), ResampleFilter::None);
    EXPECT_EQ(ResampleFilterFromIndex(-1), ResampleFilter::None);
    // An out-of-range value handed in directly samples like None.
    const Image source = GreyLine({0, 100}, false);
    // An enum value outside the list must sample exactly like None, checked by comparing whole
    // outputs.
    EXPECT_EQ(ResampleImage(source, 4, 1, static_cast<ResampleFilter>(12)),
              ResampleImage(source, 4, 1, ResampleFilter::None));
}

// For every filter, zero in either size keeps the source's size on that side, and an empty source
// stays empty.
TEST(ResampleImageTest, ZeroKeepsThatSide) {
    const Image source = test::PatternImage(5, 3);
    for (const ResampleFilter filter : kAllFilters) {
        SCOPED_TRACE(static_cast<int>(filter));
        const Image same = ResampleImage(source, 0, 0, filter);
        EXPECT_EQ(same.width(), 5);
        EXPECT_EQ(same.height(), 3);
        const Image wider = ResampleImage(source, 8, 0, filter);
        EXPECT_EQ(wider.width(), 8);
        EXPECT_EQ(wider.height(), 3);
        const Image lower = ResampleImage(source, 0, 2, filter);
        EXPECT_EQ(lower.width(), 5);
        EXPECT_EQ(lower.height(), 2);
    }
    EXPECT_TRUE(ResampleImage(Image(), 4, 4, ResampleFilter::Triangle).isEmpty());
}

TEST(ResampleImageTest, ExactFiltersKeepAPictureOfTheSameSize) {
    // These kernels are 1 at distance 0 and 0 at every other whole distance.
    const Image source = test::PatternImage(7, 5);
    for (const ResampleFilter filter :
         {ResampleFilter::None, ResampleFilter::Triangle, ResampleFilter::Hermite,
          ResampleFilter::Lanczos3, ResampleFilter::Nearest, ResampleFilter::Linear,
          ResampleFilter::FastLinear}) {
        SCOPED_TRACE(static_cast<int>(filter));
        EXPECT_EQ(ResampleImage(source, 7, 5, filter), source);
    }
}

// Each case resamples along the line's length only, keeping the other side at 1. For example, Bell
// on 0, 100, 0: the first pixel is (32 * 100 + 192 * 0 + 32 * 100) / 256 = 25, and the last is 32
// * 100 / 256 = 12.5, truncated to 12.
TEST(ResampleImageTest, LinesComeOutAsComputedByHand) {
    const struct {
        const char* what;
        ResampleFilter filter;
        std::vector<int> source;
        int size;
        std::vector<int> expected;
    } cases[] = {
        {"None enlarging", ResampleFilter::None, {0, 100}, 4, {0, 0, 100, 100}},
        {"None reducing", ResampleFilter::None, {0, 10, 20, 30, 40}, 2, {0, 20}},
        // Weights 32, 192, 32 (Bell), 43, 171, 43 (BSpline), 14, 228, 14 (Mitchell). The
        // neighbour left of the first pixel mirrors to the second (100), the one right of
        // the last pixel to the last itself (0).
        {"Bell smooths", ResampleFilter::Bell, {0, 100, 0}, 3, {25, 75, 12}},
        {"BSpline smooths", ResampleFilter::BSpline, {0, 100, 0}, 3, {33, 66, 16}},
        {"Mitchell smooths", ResampleFilter::Mitchell, {0, 100, 0}, 3, {10, 89, 5}},
        // First and last pixels correspond: centres at 0, 1/4, 1/2, 3/4, 1; 63.75 truncates.
        {"Triangle enlarging", ResampleFilter::Triangle, {0, 255}, 5, {0, 63, 127, 191, 255}},
        {"Linear enlarging", ResampleFilter::Linear, {0, 255}, 5, {0, 63, 127, 191, 255}},
        // The box includes +0.5 and excludes -0.5: centre 0.5 takes pixel 0.
        {"Nearest enlarging", ResampleFilter::Nearest, {0, 100, 200}, 5, {0, 0, 100, 100, 200}},
        // Scale 1/2: weights 64, 128, 64; index -1 mirrors to 1 (not clamped to 0).
        {"Triangle reducing, left mirror",
         ResampleFilter::Triangle,
         {0, 40, 80, 120, 160},
         3,
         {20, 80, 150}},
        // Scale 1/3: weights 28, 57, 85, 57, 28 summing to 255; index 8 mirrors to 5.
        {"Triangle reducing, right mirror",
         ResampleFilter::Triangle,
         {0, 10, 20, 30, 40, 50, 60},
         3,
         {8, 30, 54}},
        {"one source pixel", ResampleFilter::Lanczos3, {77}, 3, {77, 77, 77}},
        {"one source pixel, BSpline", ResampleFilter::BSpline, {77}, 4, {77, 77, 77, 77}},
        {"one source pixel, FastLinear", ResampleFilter::FastLinear, {77}, 3, {77, 77, 77}},
        {"one source pixel, None", ResampleFilter::None, {77}, 2, {77, 77}},
        // Means from trunc(x / k) to trunc(min(x + 1, 2) / k), k = 1/2, both included:
        // (0 + 1 + 2) / 3, (2 + 4 + 7) / 3 truncated, and 7 alone.
        {"FastLinear reducing", ResampleFilter::FastLinear, {0, 1, 2, 4, 7, 9}, 3, {1, 4, 7}},
        // Positions x * 2/5 with 17-bit fractions: 52428 / 131072 of 255 is 101.99.
        {"FastLinear enlarging", ResampleFilter::FastLinear, {0, 255}, 5, {0, 101, 203, 255, 255}},
    };
    // Each case runs twice, as a row and as a column, against the same expected levels.
    for (const auto& c : cases) {
        for (const bool vertical : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (vertical ? ", column" : ", row"));
            const Image source = GreyLine(c.source, vertical);
            const Image result =
                ResampleImage(source, vertical ? 1 : c.size, vertical ? c.size : 1, c.filter);
            EXPECT_EQ(GreyLevels(result, vertical), c.expected);
        }
    }
}

// Overshoot beside the edge must stay within the byte range instead of wrapping.
TEST(ResampleImageTest, NegativeLobesAreClampedToTheByteRange) {
    // Lanczos3 overshoots next to a hard edge when enlarging.
    const Image source = GreyLine({0, 0, 0, 255, 255, 255}, false);
    const std::vector<int> levels =
        GreyLevels(ResampleImage(source, 16, 1, ResampleFilter::Lanczos3), false);
    EXPECT_EQ(levels.front(), 0);
    EXPECT_EQ(levels.back(), 255);
    bool sawFloor = false;
    bool sawCeiling = false;
    // The line must start at 0, end at 255 and reach both limits somewhere along its length.
    for (const int v : levels) {
        sawFloor = sawFloor || v == 0;
        sawCeiling = sawCeiling || v == 255;
    }
    EXPECT_TRUE(sawFloor);
    EXPECT_TRUE(sawCeiling);
}

TEST(ResampleImageTest, EveryRowAndColumnComesOutAsItsLineAlone) {
    // A picture of identical rows (or columns) keeps them identical, each
    // resampled exactly as that line would be on its own; a whole-picture
    // pass that mixes up its rows, its bands or its row ends shows here.
    const Image row = test::PatternImage(41, 1, 3);
    const Image column = test::PatternImage(1, 37, 9);
    const struct {
        int width;
        int height;
    } sizes[] = {{23, 19}, {97, 88}, {41, 120}};
    for (const ResampleFilter filter : kAllFilters) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(testing::Message()
                         << static_cast<int>(filter) << ": " << size.width << " x " << size.height);
            // Thirty copies of the row are stacked, and 27 copies of the column are placed side by
            // side; each pixel takes 3 bytes of a row.
            Image rows(row.width(), 30);
            Image columns(27, column.height());
            for (int y = 0; y < rows.height(); ++y) {
                // Copies only width * 3 bytes, so any padding after a row's pixels is left out.
                std::copy_n(row.row(0), row.width() * 3, rows.row(y));
            }
            for (int y = 0; y < columns.height(); ++y) {
                for (int x = 0; x < columns.width(); ++x) {
                    std::copy_n(column.row(y), 3, columns.row(y) + x * 3);
                }
            }
            const Image line = ResampleImage(row, size.width, 1, filter);
            const Image resizedRows = ResampleImage(rows, size.width, size.height, filter, 1);
            for (int y = 0; y < size.height; ++y) {
                // Compares only the width * 3 pixel bytes of each row, so row padding is not part
                // of the check.
                ASSERT_TRUE(
                    std::equal(line.row(0), line.row(0) + size.width * 3, resizedRows.row(y)))
                    << "row " << y;
            }
            const Image lineDown = ResampleImage(column, 1, size.height, filter);
            const Image resizedColumns = ResampleImage(columns, size.width, size.height, filter, 1);
            for (int y = 0; y < size.height; ++y) {
                for (int x = 0; x < size.width; ++x) {
                    // Every column of the result must equal the resampled single column at that
                    // height.
                    ASSERT_EQ(PixelAt(resizedColumns, x, y), PixelAt(lineDown, 0, y))
                        << x << ", " << y;
                }
            }
        }
    }
}

// The odd-sized source is enlarged on one side and reduced on the other, both ways round, and the
// default call is compared with the same call given INT_MAX as the last argument.
TEST(ResampleImageTest, SharingTheRowsAmongCoresGivesTheOneThreadResult) {
    const Image source = test::PatternImage(203, 301, 5);
    const struct {
        int width;
        int height;
    } sizes[] = {{157, 389}, {311, 140}};
    for (const ResampleFilter filter : kAllFilters) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(testing::Message()
                         << static_cast<int>(filter) << ": " << size.width << " x " << size.height);
            EXPECT_EQ(ResampleImage(source, size.width, size.height, filter),
                      ResampleImage(source, size.width, size.height, filter, INT_MAX));
        }
    }
}

}  // namespace
}  // namespace rw
