/*
 * Checks ReadImageFile across formats. Pictures are written with the project's encoders into a
 * temporary folder, read back and compared with what reading should give; hand-built PNGs cover
 * colour types the writer does not produce. Damaged, oversized and unsupported files must give an
 * error starting "Cannot read the image <path>: " and a reason, checked through ReadError or
 * ReadOutcome. Files in RW_READER_REPRO_DIR must each be read at a given size or refused with an
 * exact reason.
 */
#include "core/codecs/image_readers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/error.h"
#include "core/base/write_bytes.h"
#include "core/codecs/colour_reduction.h"
#include "core/codecs/output_writer.h"
#include "core/codecs/picture_encoders.h"
#include "read_error.h"
#include "temp_dir.h"
#include "test_image.h"

namespace rw {
namespace {

using test::Bgr;
using test::PatternImage;
using test::PixelAt;
using test::TempDir;

using test::ReadError;

// Largest absolute difference between any two bytes of the rows, over three bytes per pixel;
// callers check that the sizes match first.
int LargestDifference(const Image& a, const Image& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width() * 3; ++x) {
            largest = std::max(largest, std::abs(a.row(y)[x] - b.row(y)[x]));
        }
    }
    return largest;
}

// Bitwise CRC-32 in the reflected form PNG chunks use: start at all ones, polynomial 0xedb88320,
// invert at the end.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) {
            // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
            // polynomial is applied only then, without a branch.
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// Big-endian, as PNG stores integers: 13 becomes 00 00 00 0d.
void Put32(Bytes& bytes, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

// Appends a PNG chunk: body length, four-byte type, body, then a CRC over the type and body only.
void PutChunk(Bytes& png, const char* type, const Bytes& body) {
    Put32(png, static_cast<std::uint32_t>(body.size()));
    // The CRC starts here, after the length field.
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    Put32(png, Crc32(png.data() + start, png.size() - start));
}

// A PNG built by hand (zlib stored blocks), for the colour types our writer
// never produces. `rows` are the raw scanlines without filter bytes.
Bytes HandMadePng(int width, int height, int colourType, const Bytes& rows,
                  const Bytes& trns = {}) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    Put32(ihdr, static_cast<std::uint32_t>(width));
    Put32(ihdr, static_cast<std::uint32_t>(height));
    // Bit depth 8, the given colour type, then compression, filter and interlace methods all 0.
    ihdr.insert(ihdr.end(), {8, static_cast<std::uint8_t>(colourType), 0, 0, 0});
    PutChunk(png, "IHDR", ihdr);
    if (!trns.empty()) {
        PutChunk(png, "tRNS", trns);
    }
    Bytes raw;
    // Every row gets an equal share of rows, so its size must be a multiple of height.
    const std::size_t rowSize = rows.size() / static_cast<std::size_t>(height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        raw.insert(raw.end(), rows.begin() + y * rowSize, rows.begin() + (y + 1) * rowSize);
    }
    // 0x78 0x01 is a zlib header whose value is a multiple of 31 as zlib requires; 0x01 marks a
    // final stored block.
    Bytes z = {0x78, 0x01, 0x01};  // one final stored block
    // A stored block's length and its complement, little-endian; the 16-bit cast means raw must
    // stay under 65536 bytes.
    const auto n = static_cast<std::uint16_t>(raw.size());
    z.insert(z.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                       static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8)});
    z.insert(z.end(), raw.begin(), raw.end());
    // Adler-32 of the uncompressed data, both sums modulo 65521, written big-endian as b then a.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a);
    PutChunk(png, "IDAT", z);
    // IEND has an empty body, but still a length and CRC.
    PutChunk(png, "IEND", {});
    return png;
}

const ColourDepth kTrueColour{3, 8};
const ColourDepth kPalette{1, 8};

// One write-then-read case; the file name's extension decides which reader runs.
struct RoundTrip {
    const char* name;
    const char* file;
    std::function<Bytes(const Image&)> encode;
    std::function<Image(const Image&)> expected;  // exact unless tolerance
    int tolerance = 0;  // for JPEG, which reads a smooth picture instead of the pattern
};

// Distinct gradients per channel: 4:2:0 chroma subsampling keeps them, while a
// swapped channel or a missed CMYK inversion is off by 100 or more.
Image SmoothImage(int width, int height) {
    // For 37 x 23 the channels stay in range without wrapping: blue up to 216, green up to 220,
    // and red down to 255 - 58 * 4 = 23.
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            test::SetPixel(image, x, y,
                           {static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 10),
                            static_cast<std::uint8_t>(255 - (x + y) * 4)});
        }
    }
    return image;
}

// Expectation for lossless writers: the picture read is the picture written.
Image Same(const Image& image) {
    return image;
}
// Expectation for palette writers; it matches only while the encoder reduces colours the same way.
Image Reduced(const Image& image, int colours) {
    return ExpandIndexed(ReduceColours(image, colours));
}
// Quality 95 at 72 dpi, keeping every other default JPEG setting.
Bytes Jpeg(const Image& image, JpegColourSpace space) {
    JpegParams params = DefaultSaveParams().jpeg;
    params.quality = 95;
    params.colourSpace = space;
    return EncodeJpeg(image, 72, params);
}
// Weighted luminance in thousandths, +500 to round: pure red 255 gives (76245 + 500) / 1000 = 76.
Image Grey(const Image& image) {
    Image grey(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Bgr c = PixelAt(image, x, y);
            const auto v = static_cast<std::uint8_t>(
                (299 * c.red + 587 * c.green + 114 * c.blue + 500) / 1000);
            test::SetPixel(grey, x, y, {v, v, v});
        }
    }
    return grey;
}

TEST(ImageReadersTest, ReadsWhatOurWritersWrite) {
    const SaveParams defaults = DefaultSaveParams();
    TiffParams uncompressed = defaults.tiff;
    uncompressed.compression = TiffCompression::UNCOMPRESSED;
    TiffParams lzw = defaults.tiff;
    lzw.compression = TiffCompression::LZW;
    PngParams interlaced = defaults.png;
    interlaced.interlaced = true;
    GifParams gifInterlaced = defaults.gif;
    gifInterlaced.interlaced = true;

    // Upper-case names and the .tiff, .dib, .jpeg and .jpe extensions check that readers are
    // chosen by extension regardless of case.
    const RoundTrip cases[] = {
        {"png 24-bit", "a.png",
         [&](const Image& i) { return EncodePng(i, 72, kTrueColour, defaults.png); }, Same},
        {"png interlaced, upper-case name", "b.PNG",
         [&](const Image& i) { return EncodePng(i, 72, kTrueColour, interlaced); }, Same},
        {"png palette", "c.png",
         [&](const Image& i) { return EncodePng(i, 72, kPalette, defaults.png); },
         [](const Image& i) { return Reduced(i, 256); }},
        {"png 1-bit", "d.png",
         [&](const Image& i) {
             return EncodePng(i, 72, {1, 1}, defaults.png);
         },
         [](const Image& i) { return Reduced(i, 2); }},
        {"tiff uncompressed", "e.tif",
         [&](const Image& i) { return EncodeTiff(i, 72, kTrueColour, uncompressed); }, Same},
        {"tiff lzw", "f.tiff", [&](const Image& i) { return EncodeTiff(i, 72, kTrueColour, lzw); },
         Same},
        {"gif", "g.gif",
         [&](const Image& i) {
             return EncodeGif(i, {1, 8}, defaults.gif);
         },
         [](const Image& i) { return Reduced(i, 256); }},
        {"gif interlaced, 16 colours", "h.GIF",
         [&](const Image& i) {
             return EncodeGif(i, {1, 4}, gifInterlaced);
         },
         [](const Image& i) { return Reduced(i, 16); }},
        {"bmp", "i.bmp",
         [&](const Image& i) { return EncodeBmp(i, 72, kTrueColour, defaults.bmp); }, Same},
        {"dib", "j.dib",
         [&](const Image& i) { return EncodeBmp(i, 72, kTrueColour, defaults.bmp); }, Same},
        {"jpeg YCbCr", "k.jpg", [](const Image& i) { return Jpeg(i, JpegColourSpace::YCbCr); },
         Same, 16},
        {"jpeg RGB", "l.jpeg", [](const Image& i) { return Jpeg(i, JpegColourSpace::RGB); }, Same,
         16},
        {"jpeg CMYK (Adobe, inverted)", "m.jpe",
         [](const Image& i) { return Jpeg(i, JpegColourSpace::CMYK); }, Same, 16},
        {"jpeg YCCK (Adobe, inverted)", "n.JPG",
         [](const Image& i) { return Jpeg(i, JpegColourSpace::YCbCrK); }, Same, 16},
        {"jpeg grey", "o.jpg", [](const Image& i) { return Jpeg(i, JpegColourSpace::GrayScale); },
         Grey, 16},
    };
    TempDir dir;
    // Odd sizes, so row padding shows.
    const Image pattern = PatternImage(37, 23);
    const Image smooth = SmoothImage(37, 23);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lossy cases read the smooth picture, since the pattern's sharp edges would exceed the
        // tolerance.
        const Image& picture = c.tolerance == 0 ? pattern : smooth;
        const auto path = dir / c.file;
        WriteBytesToFile(path, c.encode(picture));
        const Image read = ReadImageFile(path);
        const Image expected = c.expected(picture);
        ASSERT_EQ(read.width(), expected.width());
        ASSERT_EQ(read.height(), expected.height());
        // Lossless cases must match byte for byte; lossy ones may differ by up to their tolerance
        // in any channel.
        if (c.tolerance == 0) {
            EXPECT_TRUE(read == expected)
                << "largest difference " << LargestDifference(read, expected);
        } else {
            EXPECT_LE(LargestDifference(read, expected), c.tolerance);
        }
    }
}

TEST(ImageReadersTest, PngTransparencyIsComposedOnWhite) {
    struct Case {
        const char* name;
        int colourType;
        Bytes rows;
        Bytes trns;
        std::vector<Bgr> expected;
    };
    // In rgba, alpha 0 gives white and black at alpha 128 gives 255 * (255 - 128) / 255 = 127; in
    // tRNS, 0 9 0 8 0 7 is the 16-bit colour (9, 8, 7), so the second pixel reads white.
    const Case cases[] = {
        {"rgba",
         6,
         {10, 20, 30, 255, 200, 100, 50, 0, 0, 0, 0, 128},
         {},
         {{30, 20, 10}, {255, 255, 255}, {127, 127, 127}}},
        {"grey with alpha", 4, {40, 255, 40, 0, 0, 255}, {}, {{40, 40, 40}, {255, 255, 255}, {}}},
        {"rgb with a transparent colour (tRNS)",
         2,
         {1, 2, 3, 9, 8, 7},
         {0, 9, 0, 8, 0, 7},
         {{3, 2, 1}, {255, 255, 255}}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One row, as wide as the expected pixels.
        const int width = static_cast<int>(c.expected.size());
        const Bytes png = HandMadePng(width, 1, c.colourType, c.rows, c.trns);
        WriteBytesToFile(dir / "t.png", png);
        const Image read = ReadImageFile(dir / "t.png");
        ASSERT_EQ(read.width(), width);
        ASSERT_EQ(read.height(), 1);
        for (int x = 0; x < width; ++x) {
            EXPECT_EQ(PixelAt(read, x, 0), c.expected[static_cast<std::size_t>(x)]) << "x " << x;
        }
    }
}

TEST(ImageReadersTest, GifTransparentPixelsShowTheScreenBackground) {
    // Black and white halves with white transparent on a black screen: the
    // white half must read black.
    Image picture(8, 2);
    // Columns 4 to 7 white in both rows; the left half keeps the new Image's contents.
    for (int x = 4; x < 8; ++x) {
        test::SetPixel(picture, x, 0, {255, 255, 255});
        test::SetPixel(picture, x, 1, {255, 255, 255});
    }
    GifParams params;
    params.transparent = true;
    params.transparentColour = {255, 255, 255};
    params.background = {0, 0, 0};
    TempDir dir;
    // A 1-bit GIF, so its two palette entries are exactly the picture's two colours.
    WriteBytesToFile(dir / "t.gif", EncodeGif(picture, {1, 1}, params));
    const Image read = ReadImageFile(dir / "t.gif");
    // Expects every pixel black, the transparent white half included.
    EXPECT_TRUE(read == Image(8, 2));

    // Without transparency the same file reads as drawn.
    params.transparent = false;
    WriteBytesToFile(dir / "o.gif", EncodeGif(picture, {1, 1}, params));
    // Without transparency the white half keeps its colour.
    EXPECT_TRUE(ReadImageFile(dir / "o.gif") == picture);
}

TEST(ImageReadersTest, DamagedFilesGiveAnErrorNamingTheFile) {
    const SaveParams defaults = DefaultSaveParams();
    const Image picture = PatternImage(40, 30);
    const struct {
        const char* file;
        Bytes bytes;
    } formats[] = {
        {"p.png", EncodePng(picture, 72, kTrueColour, defaults.png)},
        {"p.jpg", EncodeJpeg(picture, 72, defaults.jpeg)},
        {"p.tif", EncodeTiff(picture, 72, kTrueColour, defaults.tiff)},
        {"p.gif", EncodeGif(picture, {1, 8}, defaults.gif)},
        {"p.bmp", EncodeBmp(picture, 72, kTrueColour, defaults.bmp)},
    };
    TempDir dir;
    for (const auto& f : formats) {
        const auto path = dir / f.file;
        const std::string lead = "Cannot read the image " + path.string() + ": ";
        // 300 bytes of 0x5a, a signature no reader accepts.
        const Bytes garbage(300, 0x5a);
        const struct {
            const char* what;
            Bytes bytes;
        } damages[] = {
            {"truncated to half", Bytes(f.bytes.begin(), f.bytes.begin() + f.bytes.size() / 2)},
            {"cut after the header", Bytes(f.bytes.begin(), f.bytes.begin() + 60)},
            {"garbage", garbage},
            {"empty", {}},
        };
        for (const auto& d : damages) {
            SCOPED_TRACE(testing::Message() << f.file << ", " << d.what);
            WriteBytesToFile(path, d.bytes);
            const std::string message = ReadError(path);
            // The message must start with the file's path and go on to a reason.
            EXPECT_EQ(message.rfind(lead, 0), 0u) << message;
            EXPECT_GT(message.size(), lead.size()) << "no reason given";
        }
        SCOPED_TRACE(f.file);
        // A missing file must give the system's own message as the reason.
        std::filesystem::remove(path);
        EXPECT_EQ(ReadError(path), lead + "No such file or directory");
    }
}

TEST(ImageReadersTest, AbsurdDeclaredSizesAreRefusedBeforeAllocating) {
    const SaveParams defaults = DefaultSaveParams();
    TempDir dir;

    // PNG: IHDR width and height at 16..23, its CRC after the 13 data bytes.
    Bytes png = EncodePng(PatternImage(4, 4), 72, kTrueColour, defaults.png);
    ASSERT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    // 0x000186a0 is 100000, written big-endian into both fields.
    png[16] = 0, png[17] = 0x01, png[18] = 0x86, png[19] = 0xa0;  // 100000
    png[20] = 0, png[21] = 0x01, png[22] = 0x86, png[23] = 0xa0;
    // The CRC covers the 4-byte type and 13 data bytes from offset 12, and sits at 8 + 4 + 4 + 13
    // = 29.
    const std::uint32_t crc = Crc32(png.data() + 12, 17);
    for (int i = 0; i < 4; ++i) {
        png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
    WriteBytesToFile(dir / "big.png", png);

    // GIF: the logical screen, little-endian at 6..9; 40000 is over a side's limit.
    Bytes gif = EncodeGif(PatternImage(4, 4), {1, 8}, defaults.gif);
    // 0x9c40 is 40000, stored low byte first for both screen width and height.
    gif[6] = 0x40, gif[7] = 0x9c, gif[8] = 0x40, gif[9] = 0x9c;
    WriteBytesToFile(dir / "big.gif", gif);

    // BMP: 30000 x 30000 is within a side's limit but not the area's.
    Bytes bmp = EncodeBmp(PatternImage(4, 4), 72, kTrueColour, defaults.bmp);
    // 0x7530 is 30000, in the low bytes of the width at 18 and height at 22.
    bmp[18] = 0x30, bmp[19] = 0x75, bmp[22] = 0x30, bmp[23] = 0x75;
    WriteBytesToFile(dir / "big.bmp", bmp);

    const struct {
        const char* file;
        const char* size;
    } cases[] = {
        {"big.png", "100000 x 100000"},
        {"big.gif", "40000 x 40000"},
        {"big.bmp", "30000 x 30000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string message = ReadError(dir / c.file);
        // The whole message is compared, declared size included.
        EXPECT_EQ(message, "Cannot read the image " + (dir / c.file).string() +
                               ": The image is too large (" + c.size + " pixels)");
    }
}

// What reading a file gives: its size, or the reason it is refused.
struct Outcome {
    int width = 0;
    int height = 0;
    std::string reason;
};

// Reads a file into an Outcome: its size with an empty reason, or zero size with the message minus
// its path prefix, which is checked too.
Outcome ReadOutcome(const std::filesystem::path& path) {
    const std::string lead = "Cannot read the image " + path.string() + ": ";
    try {
        const Image image = ReadImageFile(path);
        return {image.width(), image.height(), ""};
    } catch (const Error& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind(lead, 0), 0u) << message;
        // min keeps substr in range for a message shorter than the prefix.
        return {0, 0, message.substr(std::min(lead.size(), message.size()))};
    }
}

// The exact reason given when a declared size needs more than the file's bytes can supply.
std::string TooLargeForData(const char* size, int bytes) {
    return std::string("a picture of ") + size + " pixels is declared, more than " +
           std::to_string(bytes) + " bytes of data can hold";
}

// Each of these once took gigabytes and many seconds, crashed under the
// sanitizers or was refused although other programs read it. Their cost is
// measured by hand (bench/README.md, "Reader limits"); here each must be read,
// or refused for its own reason.
TEST(ImageReadersTest, RegressionFilesAreReadOrRefusedForTheirReason) {
    const std::string truncated = "the file is truncated";
    const struct {
        const char* file;
        Outcome outcome;
    } cases[] = {
        // A declared size within the limits that the data cannot hold.
        {"png_22000x22000_tiny.png", {0, 0, TooLargeForData("22000 x 22000", 69)}},
        {"png_22000x22000_rgba_interlaced_tiny.png", {0, 0, TooLargeForData("22000 x 22000", 69)}},
        {"png_32768x15625_tiny.png", {0, 0, TooLargeForData("32768 x 15625", 69)}},
        {"huge_decl_22000.png", {0, 0, TooLargeForData("22000 x 22000", 69)}},
        {"huge_decl_10000.png", {0, 0, TooLargeForData("10000 x 10000", 69)}},
        {"ico_png_22000x22000.ico", {0, 0, TooLargeForData("22000 x 22000", 69)}},
        {"jpeg_22000x22000_tiny.jpg", {0, 0, TooLargeForData("22000 x 22000", 148)}},
        {"jpeg_32768x15625_tiny.jpg", {0, 0, TooLargeForData("32768 x 15625", 148)}},
        {"prog_bomb.jpg", {0, 0, TooLargeForData("32768 x 15625", 822)}},
        {"fuzz_timeout-44047b43.jpg", {0, 0, TooLargeForData("8973 x 32355", 285)}},
        {"fuzz_timeout-e8af07cf.jpg", {0, 0, TooLargeForData("3341 x 32256", 351)}},
        {"tiff_22000x22000_tiny.tif", {0, 0, TooLargeForData("22000 x 22000", 138)}},
        {"tiff_32768x15625_tiny.tif", {0, 0, TooLargeForData("32768 x 15625", 138)}},
        {"gif_15_bytes_1gb.gif", {0, 0, TooLargeForData("18189 x 17993", 0)}},
        {"gif_22000x22000_tiny.gif", {0, 0, TooLargeForData("22000 x 22000", 2)}},
        {"gif_32768x15625_tiny.gif", {0, 0, TooLargeForData("32768 x 15625", 2)}},
        // A comment pads the file to more than the screen needs; its one image
        // holds 4 bytes of data.
        {"padded_huge_screen.gif", {0, 0, TooLargeForData("22000 x 22000", 4)}},
        {"rle8_22000x22000_eob.bmp", {0, 0, TooLargeForData("22000 x 22000", 60)}},
        {"rle8_32768x15625_eob.bmp", {0, 0, TooLargeForData("32768 x 15625", 60)}},
        {"rle8_22000_delta.bmp", {0, 0, TooLargeForData("22000 x 22000", 408)}},
        {"fuzz_slow_unit.bmp", {0, 0, TooLargeForData("12032 x 23847", 66)}},
        // Beyond the limits of any picture.
        {"png_60000x60000.png", {0, 0, "The image is too large (60000 x 60000 pixels)"}},
        {"jpeg_65000x65000.jpg", {0, 0, "The image is too large (65000 x 65000 pixels)"}},
        {"tiff_60000x60000.tif", {0, 0, "The image is too large (60000 x 60000 pixels)"}},
        {"gif_65535x65535.gif", {0, 0, "The image is too large (65535 x 65535 pixels)"}},
        {"rle8_32768x32768.bmp", {0, 0, "The image is too large (32768 x 32768 pixels)"}},
        {"rle8_60000x60000.bmp", {0, 0, "The image is too large (60000 x 60000 pixels)"}},
        {"rle8_neg_2g.bmp", {0, 0, "The image is too large (10 x 2147483647 pixels)"}},
        {"rle8_w2g.bmp", {0, 0, "The image is too large (2147483647 x 1 pixels)"}},
        {"pcx_65535x65535.pcx", {0, 0, "The image is too large (65535 x 65535 pixels)"}},
        {"tga_65535x65535_rle.tga", {0, 0, "The image is too large (65535 x 65535 pixels)"}},
        {"wbmp_2g.wbmp", {0, 0, "The image is too large (2147483647 x 2147483647 pixels)"}},
        // Headers without the data they promise.
        {"ico_65535_entries.ico", {0, 0, truncated}},
        {"pcx_32768x15625_header_only.pcx", {0, 0, truncated}},
        {"tga_32768x15625_rle_short.tga", {0, 0, truncated}},
        {"wbmp_32768x15625_header_only.wbmp", {0, 0, truncated}},
        // A 1 x 1 screen whose image, 65535 x 65535, has data for a pixel:
        // that pixel is read, the rest of the image is left.
        {"gif_1x1_frame65535x65535.gif", {1, 1, ""}},
        // Small pictures, read however little data describes them.
        {"rle8_32768x4.bmp", {32768, 4, ""}},
        {"rle8_4x32768.bmp", {4, 32768, ""}},
        // Odd but sound files.
        {"gif_dispose_previous_offscreen.gif", {4, 4, ""}},
        {"extraneous.jpg", {64, 48, ""}},
        {"jpeg_stuffed_zero_before_frame.jpg", {4, 1033, ""}},
        {"tiff_16bit_tiled.tif", {16, 16, ""}},
        // LZW minimum code sizes of 9 and 12 (13-bit codes), and data that
        // end, with their end code, half way through the picture.
        {"min9.gif", {64, 48, ""}},
        {"min12.gif", {64, 48, ""}},
        {"short_data.gif", {64, 48, ""}},
    };
    // RW_READER_REPRO_DIR is a macro giving the folder of these files.
    const std::filesystem::path folder = RW_READER_REPRO_DIR;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome read = ReadOutcome(folder / c.file);
        // Reasons, widths and heights are compared separately so each mismatch shows.
        EXPECT_EQ(read.reason, c.outcome.reason);
        EXPECT_EQ(read.width, c.outcome.width);
        EXPECT_EQ(read.height, c.outcome.height);
    }
}

TEST(ImageReadersTest, SixteenBitTiffSamplesAreScaledToEightBits) {
    // Samples x * 4096, y * 4096 and (x + y) * 2048 in one uncompressed tile.
    const Image read =
        ReadImageFile(std::filesystem::path(RW_READER_REPRO_DIR) / "tiff_16bit_tiled.tif");
    ASSERT_EQ(read.width(), 16);
    // Scales a 16-bit sample to 8 bits with rounding: 4096 gives 1077247 / 65535 = 16, and 61440
    // gives 239.
    const auto eight = [](int sample) {
        return static_cast<std::uint8_t>((sample * 255 + 32767) / 65535);
    };
    // The first pixel, one inside the tile and the last, (15, 15).
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1, 2}, std::pair{15, 15}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        EXPECT_EQ(PixelAt(read, x, y),
                  (Bgr{eight((x + y) * 2048), eight(y * 4096), eight(x * 4096)}));
    }
}

// The pictures our writers pack tightest, white all over, lie within the
// budgets the readers give their data. Some sit right at the format's best
// case: PackBits' 64 to 1 (141,000 bytes of runs where the budget asks for
// 140,625) and the grey JPEG's two bits a block with optimal codes.
TEST(ImageReadersTest, TheTightestRealCompressionIsRead) {
    const SaveParams defaults = DefaultSaveParams();
    // A 2000 x 1500 white picture, the case every compressor packs tightest.
    Image plain(2000, 1500);
    plain.fill(255, 255, 255);
    JpegParams greyOptimal = defaults.jpeg;
    greyOptimal.colourSpace = JpegColourSpace::GrayScale;
    greyOptimal.optimalHuffman = true;
    // Quality 10 shrinks the grey JPEG's data further.
    greyOptimal.quality = 10;
    JpegParams progressive = greyOptimal;
    progressive.progressive = true;
    const TiffParams packBits{TiffCompression::PACKBITS, TiffPhotometric::RGB};
    const TiffParams lzw{TiffCompression::LZW, TiffPhotometric::RGB};
    const TiffParams jpegYCbCr{TiffCompression::JPEG, TiffPhotometric::YCBCR};
    const TiffParams fax{TiffCompression::G4FAX, TiffPhotometric::WHITEISZERO};
    const struct {
        const char* file;
        Bytes bytes;
    } cases[] = {
        {"rgb.png", EncodePng(plain, 72, kTrueColour, defaults.png)},
        {"1-bit.png", EncodePng(plain, 72, {1, 1}, defaults.png)},
        {"grey.jpg", EncodeJpeg(plain, 72, greyOptimal)},
        {"progressive.jpg", EncodeJpeg(plain, 72, progressive)},
        {"packbits.tif", EncodeTiff(plain, 72, kTrueColour, packBits)},
        {"lzw.tif", EncodeTiff(plain, 72, kTrueColour, lzw)},
        {"jpeg.tif", EncodeTiff(plain, 72, kTrueColour, jpegYCbCr)},
        {"fax.tif", EncodeTiff(plain, 72, {1, 1}, fax)},
    };
    TempDir dir;
    for (const auto& c : cases) {
        // The trace shows each file's size, so its margin against the reader's budget is visible
        // on failure.
        SCOPED_TRACE(testing::Message() << c.file << ", " << c.bytes.size() << " bytes");
        WriteBytesToFile(dir / c.file, c.bytes);
        const Outcome read = ReadOutcome(dir / c.file);
        EXPECT_EQ(read.reason, "");
        EXPECT_EQ(read.width, 2000);
    }
}

// A JPEG with the bytes of its last scan `copies` more times before the end:
// libjpeg warns that the progression is inconsistent and decodes each one.
Bytes WithRepeatedLastScan(const Bytes& jpeg, int copies) {
    // Offset of the last start-of-scan marker, FF DA; a later match replaces an earlier one.
    std::size_t lastScan = 0;
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xda) {
            lastScan = i;
        }
    }
    // The last two bytes must be the end-of-image marker, which is set aside and appended again
    // after the copies.
    const std::size_t end = jpeg.size() - 2;  // the end-of-image marker
    Bytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(end));
    // Each copy runs from the last scan marker to just before the end marker, so copies 100 adds
    // 100 scans.
    for (int i = 0; i < copies; ++i) {
        out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(lastScan),
                   jpeg.begin() + static_cast<std::ptrdiff_t>(end));
    }
    out.insert(out.end(), jpeg.end() - 2, jpeg.end());
    return out;
}

TEST(ImageReadersTest, JpegDamageIsReadPastUnlessPictureDataIsMissing) {
    const SaveParams defaults = DefaultSaveParams();
    const Image picture = SmoothImage(37, 23);
    const Bytes whole = EncodeJpeg(picture, 72, defaults.jpeg);
    // The JPEG must end with the end-of-image marker's second byte before any case cuts bytes from
    // it.
    ASSERT_EQ(whole[whole.size() - 1], 0xd9);
    JpegParams progressive = defaults.jpeg;
    progressive.progressive = true;
    const Bytes scans = EncodeJpeg(picture, 72, progressive);
    // Stray bytes between two markers, as some cameras write them.
    Bytes stray = whole;
    // Inserted right after the two-byte start-of-image marker, before the first segment.
    stray.insert(stray.begin() + 2, {0x12, 0x34});
    const struct {
        const char* name;
        Bytes bytes;
        std::string reason;  // empty: read, like the picture written
    } cases[] = {
        {"whole", whole, ""},
        {"stray bytes before a marker", stray, ""},
        {"without its end-of-image marker", Bytes(whole.begin(), whole.end() - 2), ""},
        {"cut inside the scan", Bytes(whole.begin(), whole.end() - 40), "the file is truncated"},
        {"progressive", scans, ""},
        {"progressive, cut inside its scans", Bytes(scans.begin(), scans.end() - 40),
         "the file is truncated"},
        {"100 more scans", WithRepeatedLastScan(scans, 100), ""},
        {"600 more scans", WithRepeatedLastScan(scans, 600),
         "the JPEG file has more than 500 scans"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytesToFile(dir / "p.jpg", c.bytes);
        const Outcome read = ReadOutcome(dir / "p.jpg");
        EXPECT_EQ(read.reason, c.reason);
        if (c.reason.empty()) {
            EXPECT_EQ(read.width, 37);
            EXPECT_EQ(read.height, 23);
        }
    }
}

TEST(ImageReadersTest, RefusesUnsupportedTypes) {
    TempDir dir;
    // Refused by their name alone, whatever they hold.
    WriteBytesToFile(dir / "p.xyz", EncodePng(PatternImage(5, 3), 72, kTrueColour, {}));
    const std::string metafiles = "Windows metafiles (.wmf, .emf) are not supported.";
    const struct {
        const char* file;
        std::string reason;
    } cases[] = {
        {"p.xyz", "the file type .xyz is not supported"},
        {"missing.Wmf", metafiles},
        {"missing.emf", metafiles},
        {"noextension", "a file without an extension is not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(ReadError(dir / c.file),
                  "Cannot read the image " + (dir / c.file).string() + ": " + c.reason);
    }
}

}  // namespace
}  // namespace rw
