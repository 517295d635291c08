/*
 * Tests the built-in BMP, PCX, Targa and WBMP encoders and WriteBytesToFile. Byte-level tests read
 * header fields at their fixed offsets with little-endian helpers and compare compressed bodies
 * against hand-built packets. Round-trip tests hand the encoded bytes to ImageMagick and compare
 * its decoding with the picture reduced to the stored colour count through ReduceColours and
 * ExpandIndexed; those tests skip when ImageMagick is not installed. Every fixture gives each test
 * its own temporary folder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/base/write_bytes.h"
#include "core/codecs/colour_reduction.h"
#include "core/codecs/picture_encoders.h"
#include "run_command.h"
#include "temp_dir.h"
#include "test_image.h"

namespace rw {
namespace {

using test::Bgr;
using test::PixelAt;
using test::SetPixel;

Bytes ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// at() throws on an offset past the end, so a file too short for a field fails the test instead of
// reading past it; bytes 0x2D 0x01 give 301.
std::uint32_t Le16(const Bytes& b, std::size_t at) {
    return b.at(at) | b.at(at + 1) << 8;
}

// Two 16-bit halves, the low one first, as in the BMP, PCX and Targa headers.
std::uint32_t Le32(const Bytes& b, std::size_t at) {
    return Le16(b, at) | Le16(b, at + 2) << 16;
}

// 301 pixels wide, wider than the longest run of every format, with rows of
// one colour, noise in many colours, runs of growing length and pairs, so
// every kind of packet and the splitting of long runs show up.
Image MixedPicture() {
    // Components are in blue, green, red order, as SetPixel takes them.
    const Bgr colours[] = {{0, 0, 255}, {255, 0, 0}, {0, 200, 0}, {255, 255, 255}, {0, 0, 0}};
    Image image(301, 12);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            Bgr c;
            // Rows come in four bands of three: rows 0 to 2, 3 to 5, 6 to 8, and 9 to 11 in the
            // default case.
            switch (y / 3) {
                case 0:  // one colour, then blocks of 100
                    // Row 0 is all one colour; rows 1 and 2 change colour every 100 pixels, e.g. x
                    // = 250 in row 1 gives (2 + 1) % 5 = 3, white.
                    c = colours[y == 0 ? 0 : (x / 100 + y) % 5];
                    break;
                case 1:
                    // The uint8_t casts wrap, which spreads the values into many colours.
                    c = {std::uint8_t(x * 7 + y * 13), std::uint8_t(x * x + y),
                         std::uint8_t(x * 11 + y * 29 + 170)};
                    break;
                case 2: {  // runs of 1, 2, 3, ... pixels
                    // The empty loop finds which run x falls in: run k covers k + 1 pixels
                    // starting at k(k+1)/2, so x = 0 is run 0, x = 1 and 2 run 1, and x = 3 to 5
                    // run 2.
                    int run = 0;
                    for (int start = 0; start + run + 1 <= x; start += ++run) {
                    }
                    c = colours[(run + y) % 5];
                    break;
                }
                default:  // pairs with a single pixel now and then
                    // Every seventh pixel is white; the rest change colour every two pixels among
                    // the first three colours.
                    c = colours[(x % 7 == 6) ? 3 : (x / 2 + y) % 3];
                    break;
            }
            SetPixel(image, x, y, c);
        }
    }
    return image;
}

Image FlatPicture(int width, int height) {
    Image image(width, height);
    // Blue 40, green 120, red 200, as the PCX planes and Targa pixels read back in the tests
    // below.
    image.fill(40, 120, 200);
    return image;
}

// What a viewer should show for a picture stored with `bits` per pixel.
Image Expected(const Image& image, int bits) {
    // A depth below 24 bits can hold only 2^bits colours, e.g. 16 for 4 bits, so the expected
    // picture is reduced to that many first.
    return bits == 24 ? image : ExpandIndexed(ReduceColours(image, 1 << bits));
}

class WriterTest : public testing::Test {
protected:
    test::TempDir dir_;
};
using BmpWriterTest = WriterTest;
using PcxWriterTest = WriterTest;
using TgaWriterTest = WriterTest;
using WbmpWriterTest = WriterTest;
using WriteBytesToFileTest = WriterTest;

// ImageMagick as a reader that shares no code with ours.
class WriterImageMagickTest : public WriterTest {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps every round-trip test from running without the external reader.
        if (!test::HaveImageMagick()) {
            GTEST_SKIP() << "ImageMagick's convert is not installed";
        }
    }

    static std::string Run(const std::string& command) { return test::RunCommand(command); }

    // The file as ImageMagick decodes it; an empty picture when it cannot.
    Image Decode(const Bytes& bytes, const std::string& format) {
        // The file name carries the format, and the "format:" prefix makes ImageMagick use that
        // decoder rather than guess one from the content.
        const auto file = dir_ / ("picture." + format);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        const std::string source = format + ":'" + file.string() + "'";
        int width = 0;
        int height = 0;
        // When identify's output does not parse as two numbers, the empty image makes
        // ExpectSamePixels fail on the size.
        if (std::sscanf(Run("identify -format '%w %h' " + source).c_str(), "%d %d", &width,
                        &height) != 2) {
            return {};
        }
        // Targa rows stored bottom-up come out in that order without -auto-orient.
        const std::string rgb = Run("convert " + source + " -auto-orient -depth 8 rgb:-");
        // rgb:- gives three bytes per pixel, red first, so 301 x 12 pixels must come back as 10836
        // bytes.
        if (rgb.size() != static_cast<std::size_t>(width) * height * 3) {
            ADD_FAILURE() << "ImageMagick gave " << rgb.size() << " bytes for " << width << " x "
                          << height;
            return {};
        }
        Image image(width, height);
        const char* p = rgb.data();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x, p += 3) {
                // Reorders ImageMagick's red, green, blue into the Bgr order SetPixel takes.
                SetPixel(image, x, y, {std::uint8_t(p[2]), std::uint8_t(p[1]), std::uint8_t(p[0])});
            }
        }
        return image;
    }

    static void ExpectSamePixels(const Image& actual, const Image& expected) {
        ASSERT_EQ(actual.width(), expected.width());
        ASSERT_EQ(actual.height(), expected.height());
        int differences = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                // Every difference is counted but only the first five are reported, so a badly
                // broken file does not flood the output.
                if (PixelAt(actual, x, y) != PixelAt(expected, x, y) && ++differences <= 5) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": "
                                  << testing::PrintToString(PixelAt(actual, x, y)) << " instead of "
                                  << testing::PrintToString(PixelAt(expected, x, y));
                }
            }
        }
        EXPECT_EQ(differences, 0);
    }
};
using BmpImageMagickTest = WriterImageMagickTest;
using PcxImageMagickTest = WriterImageMagickTest;
using TgaImageMagickTest = WriterImageMagickTest;
using WbmpImageMagickTest = WriterImageMagickTest;

// Each encoder, at the palette and true-colour depths, must throw Error for a default-constructed
// empty picture.
TEST(BmpPcxTgaWbmpWritersTest, EveryEncoderRefusesAnEmptyPicture) {
    const ColourDepth depth{1, 8};
    const std::function<Bytes(const Image&)> encoders[] = {
        [&](const Image& i) { return EncodeBmp(i, 96, depth, {}); },
        [&](const Image& i) {
            return EncodeBmp(i, 96, {3, 8}, {});
        },
        [&](const Image& i) { return EncodePcx(i, 96, depth, {}); },
        [&](const Image& i) { return EncodeTga(i, depth, {}); },
        [&](const Image& i) {
            return EncodeTga(i, {3, 8}, {});
        },
        [](const Image& i) { return EncodeWbmp(i); },
    };
    for (std::size_t i = 0; i < std::size(encoders); ++i) {
        SCOPED_TRACE(i);
        EXPECT_THROW(encoders[i](Image()), Error);
    }
}

// --- Windows bitmap ---

TEST_F(BmpImageMagickTest, ReadsEveryDepthAndCompression) {
    const struct {
        ColourDepth depth;
        bool runLength;
        int bits;
        int compression;  // 0 none, 1 RLE8, 2 RLE4
    } cases[] = {
        {{1, 1}, false, 1, 0},  {{1, 1}, true, 1, 0},  // 1 bit has no run-length form
        {{1, 4}, false, 4, 0},  {{1, 4}, true, 4, 2},  {{1, 8}, false, 8, 0},  {{1, 8}, true, 8, 1},
        {{3, 8}, false, 24, 0}, {{3, 8}, true, 24, 0}, {{3, 5}, false, 24, 0},  // 65536 colours
    };
    const Image image = MixedPicture();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth.samplesPerPixel << " x " << c.depth.bitsPerSample
                                        << (c.runLength ? " RLE" : ""));
        // 300 dots per inch, with run-length compression as the case asks.
        const Bytes file = EncodeBmp(image, 300, c.depth, {c.runLength});
        // 54 bytes are the 14-byte file header and the 40-byte info header; fields sit at 2 file
        // size, 10 pixel offset, 18 and 22 width and height, 28 bits, 30 compression, 34 pixel
        // data size, 38 and 42 resolution, 46 colours used.
        ASSERT_GE(file.size(), 54u);
        EXPECT_EQ(Le32(file, 2), file.size());
        EXPECT_EQ(Le32(file, 14), 40u);
        EXPECT_EQ(Le32(file, 18), 301u);
        EXPECT_EQ(Le32(file, 22), 12u);
        EXPECT_EQ(Le16(file, 28), static_cast<std::uint32_t>(c.bits));
        EXPECT_EQ(Le32(file, 30), static_cast<std::uint32_t>(c.compression));
        EXPECT_EQ(Le32(file, 34), file.size() - Le32(file, 10));
        // 300 dots per inch is 300 / 0.0254 = 11811 pixels per metre.
        EXPECT_EQ(Le32(file, 38), 11811u);  // 300 dpi
        EXPECT_EQ(Le32(file, 42), 11811u);
        const std::uint32_t colours = Le32(file, 46);
        if (c.bits == 24) {
            EXPECT_EQ(colours, 0u);
        } else {
            EXPECT_GE(colours, 2u);
            EXPECT_LE(colours, 1u << c.bits);
        }
        // The palette takes 4 bytes per entry after the headers, so 16 colours put the pixels at
        // 54 + 64 = 118.
        EXPECT_EQ(Le32(file, 10), 54 + 4 * colours);
        ExpectSamePixels(Decode(file, "bmp"), Expected(image, c.bits));
    }
}

// Each half row of one colour is a run of 255 and one of 45, and each row ends
// with an end-of-line mark; the file ends with the end-of-bitmap mark. RLE4
// repeats the index in both halves of the byte.
TEST_F(BmpWriterTest, RunLengthOfFlatAreasIsRunsOfAtMost255) {
    // Left half one colour, right half another, so each 300-pixel half is a long run.
    Image image(600, 5);
    image.fill(40, 120, 200);
    for (int y = 0; y < 5; ++y) {
        for (int x = 300; x < 600; ++x) {
            SetPixel(image, x, y, {250, 10, 0});
        }
    }
    for (const int bits : {4, 8}) {
        SCOPED_TRACE(bits);
        const ColourDepth depth{1, bits};
        const Bytes packed = EncodeBmp(image, 96, depth, {false});
        const Bytes rle = EncodeBmp(image, 96, depth, {true});
        EXPECT_LT(rle.size(), packed.size() / 5);

        // Two colours give a two-entry palette, but the test does not assume which colour comes
        // first.
        ASSERT_EQ(Le32(rle, 46), 2u);
        const std::uint8_t left = rle[54] == 40 ? 0 : 1;  // the blue of the first entry
        const std::uint8_t right = 1 - left;
        // RLE8 stores the index as it is; RLE4 packs it into both nibbles, so index 1 becomes
        // 0x11.
        const auto code = [&](std::uint8_t index) {
            return static_cast<std::uint8_t>(bits == 8 ? index : index << 4 | index);
        };
        Bytes expected;
        for (int row = 0; row < 5; ++row) {
            expected.insert(expected.end(), {255, code(left), 45, code(left), 255, code(right), 45,
                                             code(right), 0, 0});
        }
        // 0, 0 closes each row above; 0, 1 ends the bitmap.
        expected.insert(expected.end(), {0, 1});
        EXPECT_EQ(Bytes(rle.begin() + Le32(rle, 10), rle.end()), expected);
    }
}

// --- PCX ---

TEST_F(PcxImageMagickTest, ReadsEveryDepth) {
    const struct {
        ColourDepth depth;
        int bitsPerPlane;
        int planes;
        // One bit per pixel needs 301 / 8 = 37.6, so 38 bytes; eight bits need 301, rounded to
        // 302.
        int bytesPerLine;  // 301 pixels, rounded up to an even count
    } cases[] = {
        {{1, 1}, 1, 1, 38},
        {{1, 4}, 1, 4, 38},
        {{1, 8}, 8, 1, 302},
        {{3, 8}, 8, 3, 302},
    };
    const Image image = MixedPicture();
    for (const auto& c : cases) {
        for (const bool runLength : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.depth.samplesPerPixel << " x "
                                            << c.depth.bitsPerSample << (runLength ? " RLE" : ""));
            const Bytes file = EncodePcx(image, 300, c.depth, {runLength});
            // 128-byte header: 0 manufacturer, 1 version, 2 encoding, 3 bits per plane, 4 to 11
            // the inclusive window 0,0 to 300,11, 12 and 14 resolution, 65 planes, 66 bytes per
            // line, 68 palette type.
            ASSERT_GE(file.size(), 128u);
            EXPECT_EQ(file[0], 10);
            EXPECT_EQ(file[1], 5);
            EXPECT_EQ(file[2], runLength ? 1 : 0);
            EXPECT_EQ(file[3], c.bitsPerPlane);
            EXPECT_EQ(Le16(file, 4), 0u);
            EXPECT_EQ(Le16(file, 6), 0u);
            EXPECT_EQ(Le16(file, 8), 300u);
            EXPECT_EQ(Le16(file, 10), 11u);
            EXPECT_EQ(Le16(file, 12), 300u);
            EXPECT_EQ(Le16(file, 14), 300u);
            EXPECT_EQ(file[65], c.planes);
            EXPECT_EQ(Le16(file, 66), static_cast<std::uint32_t>(c.bytesPerLine));
            EXPECT_EQ(Le16(file, 68), 1u);
            const int bits = c.bitsPerPlane * c.planes;
            // 8-bit pictures end with a 769-byte palette: the 0x0C marker then 256 three-byte
            // entries.
            if (bits == 8) {
                ASSERT_GT(file.size(), 769u);
                EXPECT_EQ(file[file.size() - 769], 0x0C);
            }
            if (!runLength) {
                // Uncompressed, every row holds every plane, e.g. 24 bits: 128 + 12 x 3 x 302 =
                // 11000 bytes.
                EXPECT_EQ(file.size(),
                          128u + 12 * c.planes * c.bytesPerLine + (bits == 8 ? 769 : 0));
            }
            // ImageMagick 6 reads a set bit of a one-plane monochrome picture as
            // black whatever the palette says; GIMP, netpbm and Pillow take it
            // as white like we do. That layout is checked byte by byte below.
            if (bits != 1) {
                ExpectSamePixels(Decode(file, "pcx"), Expected(image, bits));
            }
        }
    }
}

TEST_F(PcxWriterTest, OneBitIsOnePlaneWithWhiteSetAndABlackAndWhitePalette) {
    Image image(10, 1);  // black
    for (const int x : {0, 2, 7, 8}) {
        SetPixel(image, x, 0, {255, 255, 255});
    }
    const Bytes file = EncodePcx(image, 96, {1, 1}, {false});
    // Ten pixels at one bit fit in two bytes, padded to the even count of 2.
    ASSERT_EQ(file.size(), 128u + 2);
    // The two-entry palette sits in the 48-byte header palette at 16, black then white, the rest
    // zero.
    EXPECT_EQ(Bytes(file.begin() + 16, file.begin() + 22), (Bytes{0, 0, 0, 255, 255, 255}));
    EXPECT_EQ(Bytes(file.begin() + 22, file.begin() + 64), Bytes(42, 0));
    EXPECT_EQ(file[65], 1);
    EXPECT_EQ(Le16(file, 66), 2u);
    // The leftmost pixel is the high bit: white at 0, 2 and 7 give 1010 0001, and white at 8 gives
    // 1000 0000.
    EXPECT_EQ(file[128], 0b1010'0001);
    EXPECT_EQ(file[129], 0b1000'0000);
}

// 24 bits, 3 x 2 pixels: each row is a red, a green and a blue plane of 4
// bytes (3 and one of padding), and no run goes on into the next plane or row.
TEST_F(PcxWriterTest, RunLengthEscapesHighBytesAndStopsAtEveryLine) {
    Image image(3, 2);
    SetPixel(image, 0, 0, {1, 1, 0xC5});
    SetPixel(image, 1, 0, {2, 1, 0xC5});
    SetPixel(image, 2, 0, {3, 0xFF, 0xC5});
    for (int x = 0; x < 3; ++x) {
        SetPixel(image, x, 1, {0, 0, 0});
    }
    const Bytes file = EncodePcx(image, 72, {3, 8}, {true});
    const Bytes expected = {
        0xC3, 0xC5, 0x00,                    // red: three 0xC5, then the padding byte
        0xC2, 0x01, 0xC1, 0xFF, 0x00,        // green: a lone 0xFF needs a run of one
        0x01, 0x02, 0x03, 0x00,              // blue: bytes below 0xC0 stand for themselves
        0xC4, 0x00, 0xC4, 0x00, 0xC4, 0x00,  // second row: one run per plane
    };
    ASSERT_EQ(file.size(), 128 + expected.size());
    EXPECT_EQ(Bytes(file.begin() + 128, file.end()), expected);
    EXPECT_EQ(Le16(file, 66), 4u);
}

TEST_F(PcxWriterTest, RunsAreAtMost63Bytes) {
    // 130 bytes per plane is even, so there is no padding; 0xFF is 0xC0 with a count of 63 and
    // 0xC4 a count of 4, for the red, green and blue planes in turn.
    const Bytes file = EncodePcx(FlatPicture(130, 1), 72, {3, 8}, {true});
    // 130 bytes per plane: 63 + 63 + 4.
    const Bytes expected = {0xFF, 200,  0xFF, 200,  0xC4, 200,  0xFF, 120,  0xFF,
                            120,  0xC4, 120,  0xFF, 40,   0xFF, 40,   0xC4, 40};
    EXPECT_EQ(Bytes(file.begin() + 128, file.end()), expected);
}

// --- Targa ---

TEST_F(TgaImageMagickTest, ReadsEveryDepthAndCompression) {
    const struct {
        ColourDepth depth;
        int bits;
        int type;
        int compressedType;
    } cases[] = {
        {{1, 1}, 1, 1, 9},
        {{1, 8}, 8, 1, 9},
        {{3, 8}, 24, 2, 10},
    };
    const Image image = MixedPicture();
    for (const auto& c : cases) {
        for (const bool compressed : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.bits << " bits" << (compressed ? " RLE" : ""));
            TgaParams params;
            params.compressed = compressed;
            params.imageName = "frame";
            const Bytes file = EncodeTga(image, c.depth, params);
            // 18-byte header, the 5-byte name "frame", the 495-byte extension area and the 26-byte
            // footer.
            ASSERT_GE(file.size(), 18u + 5 + 495 + 26);
            // Header fields: 0 ID length, 1 colour map present, 2 image type, 3 first map entry, 5
            // map length, 7 map entry bits, 12 and 14 width and height, 16 pixel bits, 17
            // descriptor.
            EXPECT_EQ(file[0], 5);
            EXPECT_EQ(file[1], c.bits == 24 ? 0 : 1);
            EXPECT_EQ(file[2], compressed ? c.compressedType : c.type);
            EXPECT_EQ(Le16(file, 3), 0u);
            if (c.bits == 1) {
                // A one-bit picture is stored as 8-bit indices into a two-entry map, black then
                // white, just after the 5-byte name.
                EXPECT_EQ(Le16(file, 5), 2u);
                EXPECT_EQ(Bytes(file.begin() + 23, file.begin() + 29),
                          (Bytes{0, 0, 0, 255, 255, 255}));
            }
            EXPECT_EQ(file[7], c.bits == 24 ? 0 : 24);
            EXPECT_EQ(Le16(file, 12), 301u);
            EXPECT_EQ(Le16(file, 14), 12u);
            EXPECT_EQ(file[16], c.bits == 24 ? 24 : 8);
            EXPECT_EQ(file[17], 0);
            if (!compressed) {
                const std::size_t pixels = 301 * 12 * (c.bits == 24 ? 3 : 1);
                // The colour map takes 3 bytes per entry between the name and the pixels.
                EXPECT_EQ(file.size(), 18 + 5 + 3 * Le16(file, 5) + pixels + 495 + 26);
            }
            ExpectSamePixels(Decode(file, "tga"), Expected(image, c.bits));
        }
    }
}

TEST_F(TgaWriterTest, RunLengthPacketsStopAt128PixelsAndAtTheRowEnd) {
    const Bytes file = EncodeTga(FlatPicture(130, 2), {3, 8}, {});
    // The second initializer turns on run-length packets, as the smaller size shows.
    const Bytes rle = EncodeTga(FlatPicture(130, 2), {3, 8}, {{}, true, "", ""});
    // Each row's 130 pixels become two 4-byte packets instead of 390 bytes, so the saving is 780 -
    // 16 = 764.
    ASSERT_EQ(file.size() - rle.size(), 2 * 130 * 3 - 2 * 2 * 4u);
    Bytes expected;
    for (int row = 0; row < 2; ++row) {
        // 0xFF is a run packet of 128 pixels and 0x81 one of 2, each followed by a single blue,
        // green, red pixel; no packet spans two rows.
        expected.insert(expected.end(), {0xFF, 40, 120, 200, 0x81, 40, 120, 200});
    }
    EXPECT_EQ(Bytes(rle.begin() + 18, rle.begin() + 18 + 16), expected);
}

TEST_F(TgaWriterTest, KeepsNameDescriptionAndBackgroundInTheirFields) {
    TgaParams params;
    params.background = {10, 20, 30};
    // The ID length is one byte, so a 300-character name is cut to 255.
    params.imageName = std::string(300, 'n');
    params.description = "Harbour at dusk";
    const Bytes file = EncodeTga(test::PatternImage(4, 3), {3, 8}, params);

    EXPECT_EQ(file[0], 255);  // the name, cut to the longest image ID
    EXPECT_EQ(std::string(file.begin() + 18, file.begin() + 18 + 255), std::string(255, 'n'));
    const std::size_t pixels = 18 + 255;
    EXPECT_EQ(file[pixels], 26) << "the first pixel: bottom row, blue";

    // 4 x 3 pixels at 3 bytes each sit between the name and the extension area.
    ASSERT_EQ(file.size(), pixels + 4 * 3 * 3 + 495 + 26);
    const Bytes footer(file.end() - 26, file.end());
    const std::string signature = "TRUEVISION-XFILE.";
    // The footer holds the extension offset at 0, the developer offset at 4, then the signature
    // and a closing NUL: 8 + 17 + 1 = 26.
    EXPECT_EQ(std::string(footer.begin() + 8, footer.end() - 1), signature);
    EXPECT_EQ(footer.back(), 0);
    EXPECT_EQ(Le32(footer, 4), 0u) << "no developer directory";
    const std::size_t extension = Le32(footer, 0);
    ASSERT_EQ(extension, file.size() - 26 - 495);

    // The extension area starts with its own size, then a 41-byte author field, then the comments
    // at 43.
    EXPECT_EQ(Le16(file, extension), 495u);
    EXPECT_EQ(Bytes(file.begin() + extension + 2, file.begin() + extension + 43), Bytes(41, 0))
        << "author";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[extension + 43])), "Harbour at dusk");
    // The key colour bytes run blue, green, red, alpha.
    EXPECT_EQ(Bytes(file.begin() + extension + 470, file.begin() + extension + 474),
              (Bytes{30, 20, 10, 0}))
        << "key colour, A:R:G:B as a little-endian number";
    EXPECT_EQ(file[extension + 494], 0) << "no alpha";
}

// The description is split at each line break, wraps at 80 characters, and stops after four lines
// of 81 bytes; a line of exactly 80 followed by a break does not add an empty line.
TEST_F(TgaWriterTest, DescriptionFillsUpToFourCommentLinesOf80Characters) {
    const std::string a80(80, 'a');
    const struct {
        std::string description;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {"", "", "", ""}},
        {"one\ntwo\r\nthree", {"one", "two", "three", ""}},
        {a80 + "bc", {a80, "bc", "", ""}},
        {a80 + "\nnext", {a80, "next", "", ""}},
        {"1\n2\n3\n4\n5", {"1", "2", "3", "4"}},
        {std::string(500, 'x'),
         {std::string(80, 'x'), std::string(80, 'x'), std::string(80, 'x'), std::string(80, 'x')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        TgaParams params;
        params.description = c.description;
        const Bytes file = EncodeTga(FlatPicture(2, 2), {3, 8}, params);
        // The comments begin 43 bytes into the extension area, whose offset opens the footer.
        const std::size_t comments = Le32(file, file.size() - 26) + 43;
        for (std::size_t line = 0; line < 4; ++line) {
            const std::size_t at = comments + 81 * line;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[at])), c.lines[line]);
            EXPECT_EQ(file[at + 80], 0) << "line " << line << " ends with NUL";
        }
    }
}

// --- Wireless bitmap ---

TEST_F(WbmpWriterTest, HeaderHoldsTheSizeAsMultiByteIntegers) {
    // After two zero bytes, width and height follow in 7-bit groups, high group first, with the
    // top bit set on all but the last: 200 = 1 x 128 + 72 gives 0x81 0x48.
    const struct {
        int width;
        int height;
        Bytes header;
    } cases[] = {
        {200, 3, {0, 0, 0x81, 0x48, 0x03}},
        {1, 127, {0, 0, 0x01, 0x7F}},
        {128, 1, {0, 0, 0x81, 0x00, 0x01}},
        {16384, 1, {0, 0, 0x81, 0x80, 0x00, 0x01}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const Bytes file = EncodeWbmp(FlatPicture(c.width, c.height));
        // Each row is rounded up to whole bytes, e.g. 200 pixels take 25.
        ASSERT_EQ(file.size(), c.header.size() + (c.width + 7) / 8 * c.height);
        EXPECT_EQ(Bytes(file.begin(), file.begin() + c.header.size()), c.header);
    }
}

TEST_F(WbmpWriterTest, RowsAreBitsWithWhiteSetPaddedToAByte) {
    Image image(10, 2);  // black
    for (const int x : {0, 2, 7, 8}) {
        SetPixel(image, x, 0, {255, 255, 255});
    }
    SetPixel(image, 9, 1, {255, 255, 255});
    const Bytes file = EncodeWbmp(image);
    // Ten pixels take two bytes per row; the second row's only white pixel, x = 9, is bit 6 of its
    // second byte.
    EXPECT_EQ(file, (Bytes{0, 0, 10, 2, 0b1010'0001, 0b1000'0000, 0, 0b0100'0000}));
}

TEST_F(WbmpImageMagickTest, ReadsTheFile) {
    const Image image = MixedPicture();
    ExpectSamePixels(Decode(EncodeWbmp(image), "wbmp"), Expected(image, 1));
}

// --- Writing the file ---

TEST_F(WriteBytesToFileTest, WritesEveryByteAndReplacesAnOldFile) {
    const auto file = dir_ / "picture.pcx";
    test::WriteTextFile(file, std::string(5000, 'o'));
    Bytes bytes(70000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Multiples of 7 wrap over byte values, so a lost or shifted byte changes the comparison.
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    }
    WriteBytesToFile(file, bytes);
    EXPECT_EQ(ReadBytes(file), bytes);
    // An empty write must truncate the 70000 bytes, not leave the old content.
    WriteBytesToFile(file, {});
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
    // Only the target remains, so no temporary file is left behind.
    EXPECT_EQ(test::EntryNames(dir_.path()), std::set<std::string>{"picture.pcx"});
}

// A file as the parent folder or a folder in the way stop root as well as
// anyone, and the tests run as root.
TEST_F(WriteBytesToFileTest, FailsNamingThePathAndLeavesNothing) {
    test::WriteTextFile(dir_ / "plain", "not a folder");
    std::filesystem::create_directory(dir_ / "folder");
    // One path's parent is a plain file; the other names an existing folder.
    for (const auto& path : {dir_ / "plain" / "picture.bmp", dir_ / "folder"}) {
        SCOPED_TRACE(path.string());
        try {
            WriteBytesToFile(path, Bytes(100, 1));
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            const std::string message = e.what();
            // rfind at position 0 tests that the message begins with the text and the path.
            EXPECT_EQ(message.rfind("Cannot write the file " + path.string() + ": ", 0), 0u)
                << message;
        }
        // After each failure, no new entry is left in the folder.
        EXPECT_EQ(test::EntryNames(dir_.path()), (std::set<std::string>{"folder", "plain"}));
        EXPECT_TRUE(std::filesystem::is_empty(dir_ / "folder"));
    }
    // The plain file still holds its original text.
    EXPECT_EQ(ReadBytes(dir_ / "plain"),
              (Bytes{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'l', 'd', 'e', 'r'}));
}

}  // namespace
}  // namespace rw
