/*
 * Checks that ReadImageSize, which walks only a file's header, agrees with the size the full
 * reader ReadImageFile decodes, and returns no size where it cannot tell. Each case encodes a
 * picture with the project's encoders, sometimes altering the bytes, writes it to a temporary
 * directory, and compares the two results under that file name. Positive cases cover different
 * extensions, a frame header beyond the first 64 KB and a bitmap with a negative height. Negative
 * cases cover formats the walk does not handle, mismatched or truncated headers, a zero screen
 * size and a file that does not exist.
 */
#include "core/codecs/image_size.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/base/write_bytes.h"
#include "core/codecs/image_readers.h"
#include "core/codecs/picture_encoders.h"
#include "temp_dir.h"
#include "test_image.h"

namespace rw {

// Lets gtest print an ImageSize as "width x height" in failure messages instead of raw bytes.
void PrintTo(const ImageSize& size, std::ostream* out) {
    *out << size.width << " x " << size.height;
}

namespace {

// A JPEG whose metadata fills more than the first 64 KB before the frame header.
Bytes WithLongMetadata(const Bytes& jpeg) {
    // Keeps the two-byte start marker, then adds three APP1 segments of 4 header bytes plus 29998
    // filler bytes each. That is 90006 bytes in all, so the frame header starts past 65536.
    Bytes bytes(jpeg.begin(), jpeg.begin() + 2);
    for (int segment = 0; segment < 3; ++segment) {
        const std::size_t length = 30000;
        // The segment length is big-endian and counts its own two bytes, which is why only length
        // - 2 filler bytes follow.
        bytes.insert(bytes.end(), {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                                   static_cast<std::uint8_t>(length & 0xFF)});
        bytes.insert(bytes.end(), length - 2, 'x');
    }
    bytes.insert(bytes.end(), jpeg.begin() + 2, jpeg.end());
    return bytes;
}

// The bitmap stored top-down: its height negated.
Bytes TopDown(Bytes bmp) {
    // Offset 22 is the bitmap info header's height, which starts 8 bytes into the info header
    // after the 14-byte file header. Only its two low bytes are read, so this assumes a height
    // below 65536.
    const std::int32_t height = -static_cast<std::int32_t>(bmp[22] | bmp[23] << 8);
    for (int k = 0; k < 4; ++k) {
        // Writes the negated height back as four little-endian bytes; a height of 17 becomes -17,
        // stored as EF FF FF FF.
        bmp[22 + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(height) >> (8 * k));
    }
    return bmp;
}

TEST(ReadImageSizeTest, GivesTheSizeTheReaderGivesFromTheHeader) {
    test::TempDir dir;
    const Image picture = test::PatternImage(23, 17);
    const Image wide = test::PatternImage(300, 2);
    const JpegParams jpeg{90};
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"a.png", EncodePng(picture, 72, {3, 8}, {})},
        {"b.PNG", EncodePng(wide, 72, {1, 8}, {})},
        {"c.jpg", EncodeJpeg(picture, 72, jpeg)},
        {"d.jpe", WithLongMetadata(EncodeJpeg(wide, 72, jpeg))},
        {"e.gif", EncodeGif(picture, {1, 8}, {})},
        {"f.bmp", EncodeBmp(wide, 72, {3, 8}, {})},
        {"g.dib", EncodeBmp(picture, 72, {1, 8}, {})},
        {"h.bmp", TopDown(EncodeBmp(picture, 72, {3, 8}, {}))},
    };
    // The size the full reader decodes is the expected answer, so every case checks agreement
    // rather than a fixed number.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytesToFile(dir / c.name, c.bytes);
        const Image read = ReadImageFile(dir / c.name);
        EXPECT_EQ(ReadImageSize(dir / c.name), (ImageSize{read.width(), read.height()}));
    }
}

// The files that once broke a reader, damaged in every way: where the header
// walk tells a size, the reader reads that size or refuses the file.
TEST(ReadImageSizeTest, NeverContradictsTheReaderOnTheRegressionFiles) {
    // Every file in the regression directory is tried; a file with no size from the header walk
    // has nothing to contradict and is skipped.
    for (const auto& entry : std::filesystem::directory_iterator(RW_READER_REPRO_DIR)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::optional<ImageSize> size = ReadImageSize(entry.path());
        if (!size) {
            continue;
        }
        // A reader that throws Error has refused the file, which the test accepts; only a decoded
        // size that differs fails.
        try {
            const Image read = ReadImageFile(entry.path());
            EXPECT_EQ(*size, (ImageSize{read.width(), read.height()}));
        } catch (const Error&) {
        }
    }
}

TEST(ReadImageSizeTest, TellsNothingWhereTheHeaderDoesNot) {
    test::TempDir dir;
    const Image picture = test::PatternImage(23, 17);
    Bytes zeroScreen = EncodeGif(picture, {1, 8}, {});
    // GIF bytes 6 and 7 hold the little-endian logical screen width, so zeroing them gives a width
    // of 0.
    zeroScreen[6] = zeroScreen[7] = 0;
    const Bytes png = EncodePng(picture, 72, {3, 8}, {});
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"other.tif", EncodeTiff(picture, 72, {3, 8}, {})},
        {"other.pcx", EncodePcx(picture, 72, {3, 8}, {})},
        {"png.bmp", png},
        {"short.png", Bytes(png.begin(), png.begin() + 20)},
        {"text.jpg", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'}},
        {"zero.gif", zeroScreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytesToFile(dir / c.name, c.bytes);
        EXPECT_EQ(ReadImageSize(dir / c.name), std::nullopt);
    }
    // A missing file gives no size rather than throwing.
    EXPECT_EQ(ReadImageSize(dir / "missing.png"), std::nullopt);
}

}  // namespace
}  // namespace rw
