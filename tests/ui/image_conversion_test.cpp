/*
 * Tests that ToImage turns pictures of many QImage formats into an Image whose pixels, read back
 * through WrapImage, match Qt's own whole-picture conversion to BGR888. A per-strip converter that
 * fails must raise an Error naming the picture size, and conversion must stop there. A null
 * picture must give an empty image.
 */
#include "ui/image_conversion.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/base/error.h"

namespace rw::ui {
namespace {

// A picture whose every pixel differs from its neighbours, in the given format.
QImage Gradient(QImage::Format format, int width, int height) {
    // Built as RGB32 first so every format starts from the same colours; the channels step by 7, 5
    // and 1, e.g. pixel (3, 2) is qRgb(21, 10, 5).
    QImage rgb(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            rgb.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x + y) & 255));
        }
    }
    return rgb.convertToFormat(format);
}

TEST(ImageConversionTest, EverySourceFormatGivesTheSamePixelsAsAWholeConversion) {
    // More rows than one strip, and an odd width so rows are padded.
    constexpr int kWidth = 37;
    constexpr int kHeight = 150;
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB888, QImage::Format_BGR888,
          QImage::Format_Grayscale8, QImage::Format_Indexed8, QImage::Format_Mono,
          QImage::Format_RGB16, QImage::Format_RGBA64}) {
        SCOPED_TRACE(format);
        const QImage source = Gradient(format, kWidth, kHeight);
        // The reference has three bytes per pixel, which is why kWidth * 3 bytes are compared per
        // row below.
        const QImage expected = source.convertToFormat(QImage::Format_BGR888);

        const Image image = ToImage(source);
        ASSERT_EQ(image.width(), kWidth);
        ASSERT_EQ(image.height(), kHeight);
        const QImage wrapped = WrapImage(image);
        for (int y = 0; y < kHeight; ++y) {
            // Only the pixel bytes of each row are compared, so any padding after them is ignored.
            ASSERT_EQ(0, std::memcmp(wrapped.constScanLine(y), expected.constScanLine(y),
                                     static_cast<std::size_t>(kWidth) * 3))
                << "row " << y;
        }
    }
}

TEST(ImageConversionTest, AFailedConversionIsReportedNotCopied) {
    const QImage source = Gradient(QImage::Format_RGB32, 20, 200);
    int strips = 0;
    try {
        // The second argument replaces the per-strip converter; returning a null QImage on the
        // second call makes that strip fail.
        ToImage(source, [&](const QImage& strip) {
            // Memory runs out on the second strip.
            return ++strips == 2 ? QImage() : strip.convertToFormat(QImage::Format_BGR888);
        });
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Not enough memory to convert the picture (20 x 200 pixels)");
    }
    EXPECT_EQ(strips, 2) << "conversion stops at the failure";
}

TEST(ImageConversionTest, ANullPictureGivesAnEmptyImage) {
    EXPECT_TRUE(ToImage(QImage()).isEmpty());
    EXPECT_TRUE(WrapImage(Image()).isNull());
}

}  // namespace
}  // namespace rw::ui
