/*
 * Tests that the image readers decode BMP, PCX, Targa, WBMP and icon files correctly, and refuse
 * damaged ones with a specific reason. Test files come from three sources: the project's own
 * encoders, ImageMagick's convert, or bytes laid out by the Make* helpers. Each file is written to
 * a temporary directory, read back through ReadImageFile via Read, and compared pixel by pixel
 * with ExpectSamePicture. Error cases go through ReadError and must match the whole "Cannot read
 * the image <path>: <reason>" message. The last test skips the file system and calls each decoder
 * directly on mutated bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/base/little_endian.h"
#include "core/base/write_bytes.h"
#include "core/codecs/colour_reduction.h"
#include "core/codecs/image_readers.h"
#include "core/codecs/picture_decoders.h"
#include "core/codecs/picture_encoders.h"
#include "read_error.h"
#include "run_command.h"
#include "temp_dir.h"
#include "test_image.h"

namespace rw {
namespace {

using test::Bgr;
using test::PatternImage;
using test::PixelAt;
using test::SetPixel;
using test::TempDir;

using test::ReadError;

// The picture in `path`, or an empty one after a failure giving the reason,
// so one bad case in a table does not hide the others.
Image Read(const std::filesystem::path& path) {
    // ADD_FAILURE records a non-fatal failure, so a table loop goes on to its next case instead of
    // stopping the test.
    try {
        return ReadImageFile(path);
    } catch (const Error& e) {
        ADD_FAILURE() << e.what();
        return {};
    }
}

// A picture from its pixels, rows top-down.
Image Picture(int width, int height, const std::vector<Bgr>& pixels) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The index is row-major. In a 3 x 2 picture, pixel (1, 1) is element 4. at() throws
            // if the vector holds fewer than width times height entries.
            SetPixel(image, x, y, pixels.at(static_cast<std::size_t>(y * width + x)));
        }
    }
    return image;
}

// Checks the sizes first; ASSERT leaves only this function on a mismatch. It then finds the
// largest absolute difference in any one channel. For example, read {10, 20, 30} against expected
// {12, 20, 25} gives 5.
void ExpectSamePicture(const Image& read, const Image& expected, int tolerance = 0) {
    ASSERT_EQ(read.width(), expected.width());
    ASSERT_EQ(read.height(), expected.height());
    int largest = 0;
    // -1 means no pixel beyond the tolerance has been seen yet. The message below is built only
    // when the check fails, and then a failing pixel always exists, so PixelAt is never given -1.
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const Bgr a = PixelAt(read, x, y);
            const Bgr b = PixelAt(expected, x, y);
            const int d = std::max(
                {std::abs(a.blue - b.blue), std::abs(a.green - b.green), std::abs(a.red - b.red)});
            // Only the first failing pixel in row order is kept, so the message points at where
            // the difference starts.
            if (d > tolerance && firstX < 0) {
                firstX = x;
                firstY = y;
            }
            largest = std::max(largest, d);
        }
    }
    EXPECT_LE(largest, tolerance) << "first at (" << firstX << ", " << firstY << "): read "
                                  << testing::PrintToString(PixelAt(read, firstX, firstY))
                                  << ", expected "
                                  << testing::PrintToString(PixelAt(expected, firstX, firstY));
    // Row padding stays zero, so a read picture equals a made one.
    if (tolerance == 0) {
        // A whole-image comparison makes sense only with an exact match; with a tolerance the
        // pixels themselves may differ.
        EXPECT_TRUE(read == expected);
    }
}

// Wider than the longest run of every format (63 in PCX, 128 in TGA, 255 in
// BMP), with rows of one colour beside busy ones, so runs are split and
// literal stretches show up.
Image RunsAndNoise() {
    // Row 0 is all black and row 3 all white. Row 5 is 200 white then 101 black, so its run ends
    // mid-row. Rows 1, 2, 4 and 6 keep the busy pattern. A 301-pixel run needs at least two BMP
    // packets (255 + 46).
    Image image = PatternImage(301, 7);
    for (int x = 0; x < image.width(); ++x) {
        SetPixel(image, x, 0, {0, 0, 0});
        SetPixel(image, x, 3, {255, 255, 255});
        SetPixel(image, x, 5, x < 200 ? Bgr{255, 255, 255} : Bgr{0, 0, 0});
    }
    return image;
}

Image Reduced(const Image& image, int colours) {
    // Expected picture for an indexed file: the colour reduction a palette writer would apply,
    // expanded back to full colour. It matches only if the encoders reduce colours the way
    // ReduceColours does here.
    return ExpandIndexed(ReduceColours(image, colours));
}

Bytes Cut(const Bytes& bytes, std::size_t size) {
    // Keeps the first `size` bytes. `size` must not exceed bytes.size().
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// Overwrites bytes in place without growing the buffer, so at + values.size() must stay within it.
// The argument is taken by value, so the caller's original stays whole for other cases.
Bytes Patched(Bytes bytes, std::size_t at, std::initializer_list<std::uint8_t> values) {
    std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

// ---------------------------------------------------------------- makers

// A bitmap file: file header, 40-byte information header, BGRX colour table.
Bytes MakeBmp(std::int32_t width, std::int32_t height, int bits, std::uint32_t compression,
              const std::vector<Bgr>& palette, const Bytes& pixels) {
    // Pixels begin after the 14-byte file header, the 40-byte header and four bytes per palette
    // entry. For example, two entries give 62.
    const auto offset = static_cast<std::uint32_t>(14 + 40 + 4 * palette.size());
    Bytes b = {'B', 'M'};
    // The total file size.
    AppendLe32(b, static_cast<std::uint32_t>(offset + pixels.size()));
    // Two reserved 16-bit fields.
    AppendLe32(b, 0);
    AppendLe32(b, offset);
    AppendLe32(b, 40);
    AppendLe32(b, static_cast<std::uint32_t>(width));
    // A negative height makes the rows top-down, as the "top-down 24-bit" case uses.
    AppendLe32(b, static_cast<std::uint32_t>(height));
    // Always one plane.
    AppendLe16(b, 1);
    AppendLe16(b, static_cast<std::uint16_t>(bits));
    // BMP compression codes as the tests use them: 0 none, 1 RLE8, 2 RLE4, 3 bit fields, 4 JPEG.
    AppendLe32(b, compression);
    AppendLe32(b, static_cast<std::uint32_t>(pixels.size()));
    // Horizontal and vertical resolution, 2835 pixels per metre, which is about 72 dots per inch.
    AppendLe32(b, 2835);
    AppendLe32(b, 2835);
    // Colours used equals the palette length. The next field, important colours, is left 0.
    AppendLe32(b, static_cast<std::uint32_t>(palette.size()));
    AppendLe32(b, 0);
    for (const Bgr& c : palette) {
        // The fourth byte of each entry is always written zero.
        b.insert(b.end(), {c.blue, c.green, c.red, 0});
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// A Targa colour map: the index of its first entry, the number of entries, the bits per entry, and
// the raw entry bytes.
struct ColourMap {
    int first = 0;
    int length = 0;
    int entryBits = 0;
    Bytes entries;
};

Bytes MakeTga(int type, int depth, int descriptor, int width, int height, const Bytes& pixels,
              const ColourMap& map = {}) {
    // ID length 3 matches the three ID bytes written below. The colour map type is 1 only when
    // entries are given.
    Bytes b = {3, static_cast<std::uint8_t>(map.length > 0 ? 1 : 0),
               static_cast<std::uint8_t>(type)};
    AppendLe16(b, static_cast<std::uint16_t>(map.first));
    AppendLe16(b, static_cast<std::uint16_t>(map.length));
    b.push_back(static_cast<std::uint8_t>(map.entryBits));
    // X and Y origin, both zero.
    AppendLe32(b, 0);  // origin
    AppendLe16(b, static_cast<std::uint16_t>(width));
    AppendLe16(b, static_cast<std::uint16_t>(height));
    b.push_back(static_cast<std::uint8_t>(depth));
    // In the descriptor, 0x10 stores rows right-to-left and 0x20 stores them top-down, as the
    // corner cases show.
    b.push_back(static_cast<std::uint8_t>(descriptor));
    b.insert(b.end(), {'I', 'D', '!'});  // the image ID, to be skipped
    b.insert(b.end(), map.entries.begin(), map.entries.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// `palette16` as RGB triplets for the header.
Bytes MakePcx(int version, int encoding, int bits, int planes, int width, int height,
              int bytesPerLine, const Bytes& data, const Bytes& palette16 = {}) {
    // A zeroed 128-byte header. Byte 0 is the marker 10; byte 2 is encoding (1 means run-length).
    // The window's left and top at bytes 4 to 7 stay zero, so right and bottom are width - 1 and
    // height - 1.
    Bytes b(128, 0);
    b[0] = 10;
    b[1] = static_cast<std::uint8_t>(version);
    b[2] = static_cast<std::uint8_t>(encoding);
    b[3] = static_cast<std::uint8_t>(bits);
    PutLe16(&b[8], static_cast<std::uint16_t>(width - 1));
    PutLe16(&b[10], static_cast<std::uint16_t>(height - 1));
    // At most 48 bytes (16 entries) fit before the reserved byte at 64. Anything longer would run
    // into the plane count.
    std::copy(palette16.begin(), palette16.end(), b.begin() + 16);
    b[65] = static_cast<std::uint8_t>(planes);
    PutLe16(&b[66], static_cast<std::uint16_t>(bytesPerLine));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A bitmap as an icon holds it: 40-byte header with the height doubled, BGRX
// colour table, the colour rows and the AND mask rows, both bottom-up.
Bytes IconBitmap(int width, int height, int bits, const std::vector<Bgr>& palette,
                 const Bytes& colour, const Bytes& mask) {
    // There is no 14-byte file header; an icon directory offset points straight at this header.
    Bytes b;
    AppendLe32(b, 40);
    AppendLe32(b, static_cast<std::uint32_t>(width));
    AppendLe32(b, static_cast<std::uint32_t>(height * 2));
    AppendLe16(b, 1);
    AppendLe16(b, static_cast<std::uint16_t>(bits));
    // Writes four zero fields: compression, image size, and two resolutions. A zero compression
    // field means uncompressed.
    for (int i = 0; i < 4; ++i) {  // compression, sizes, resolution
        AppendLe32(b, 0);
    }
    AppendLe32(b, static_cast<std::uint32_t>(palette.size()));
    AppendLe32(b, 0);
    for (const Bgr& c : palette) {
        b.insert(b.end(), {c.blue, c.green, c.red, 0});
    }
    b.insert(b.end(), colour.begin(), colour.end());
    // Mask rows hold one bit per pixel and are padded to four bytes, so a two-row picture needs an
    // 8-byte mask.
    b.insert(b.end(), mask.begin(), mask.end());
    return b;
}

// The directory's sizes and depths are left zero: the reader must look inside.
Bytes MakeIco(const std::vector<Bytes>& pictures, int type = 1) {
    // Six-byte header: reserved 0, type (1 icon, 2 cursor), count. The tests patch type at byte 2
    // and count at byte 4.
    Bytes b;
    AppendLe16(b, 0);
    AppendLe16(b, static_cast<std::uint16_t>(type));
    AppendLe16(b, static_cast<std::uint16_t>(pictures.size()));
    // Pictures follow the 16-byte entries back to back. With one picture its data starts at 22,
    // which the damage cases use as the bitmap header's position.
    auto offset = static_cast<std::uint32_t>(6 + 16 * pictures.size());
    for (const Bytes& p : pictures) {
        AppendLe32(b, 0);  // width, height, colours, reserved
        AppendLe32(b, 0);  // planes and bits, or a cursor's hot spot
        AppendLe32(b, static_cast<std::uint32_t>(p.size()));
        // The offset field of the first entry lies at byte 18.
        AppendLe32(b, offset);
        offset += static_cast<std::uint32_t>(p.size());
    }
    for (const Bytes& p : pictures) {
        b.insert(b.end(), p.begin(), p.end());
    }
    return b;
}

// ---------------------------------------------------------------- tests

TEST(BitmapReadersTest, ListsEveryExtensionItReads) {
    // The comparison is exact, so the readers must list the extensions in this order.
    const std::vector<std::string_view> expected = {".jpg",  ".jpeg", ".jpe", ".gif", ".tif",
                                                    ".tiff", ".pcx",  ".png", ".bmp", ".dib",
                                                    ".rle",  ".ico",  ".cur", ".tga", ".wbmp"};
    const auto listed = ImageReaderExtensions();
    EXPECT_EQ(std::vector<std::string_view>(listed.begin(), listed.end()), expected);
    // Each goes to a reader, in any case: a missing file is opened, not refused by type.
    TempDir dir;
    for (const std::string_view e : listed) {
        // Upper-casing checks that extensions match regardless of case.
        std::string upper(e);
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        const auto path = dir / ("missing" + upper);
        // Expecting the file-open error shows that each name reached a reader and the open failed,
        // rather than being refused for its type.
        EXPECT_EQ(ReadError(path),
                  "Cannot read the image " + path.string() + ": No such file or directory");
    }
}

TEST(BitmapReadersTest, ReadsWhatOurWritersWrite) {
    struct Case {
        std::string name;
        std::string file;
        std::function<Bytes(const Image&)> encode;
        int colours;  // 0 for 24-bit colour
    };
    std::vector<Case> cases;
    for (const bool rle : {false, true}) {
        const std::string how = rle ? " rle" : "";
        for (const int bits : {1, 4, 8, 24}) {
            // 24 bits are passed as {3, 8}; the indexed depths as {1, bits}.
            const ColourDepth depth{bits == 24 ? 3 : 1, bits == 24 ? 8 : bits};
            // 2, 16 or 256 colours for 1, 4 or 8 bits. Zero makes the comparison use the original
            // picture.
            const int colours = bits == 24 ? 0 : 1 << bits;
            // RLE8 files are often named .rle; RLE does not apply to 1 and 24 bits.
            cases.push_back(
                {"bmp " + std::to_string(bits) + how, rle && bits == 8 ? "p.rle" : "p.Bmp",
                 [=](const Image& i) { return EncodeBmp(i, 72, depth, {rle}); }, colours});
            cases.push_back({"pcx " + std::to_string(bits) + how, "p.pcx",
                             [=](const Image& i) { return EncodePcx(i, 72, depth, {rle}); },
                             colours});
            // Targa cases are made only for 1, 8 and 24 bits. The image name puts an ID field into
            // the header that the reader must pass over.
            if (bits != 4) {
                TgaParams tga;
                tga.compressed = rle;
                tga.imageName = "a name to skip";
                cases.push_back({"tga " + std::to_string(bits) + how, "p.TGA",
                                 [=](const Image& i) { return EncodeTga(i, depth, tga); },
                                 colours});
            }
        }
    }
    // A wireless bitmap is compared against a two-colour reduction.
    cases.push_back({"wbmp", "p.wbmp", [](const Image& i) { return EncodeWbmp(i); }, 2});

    TempDir dir;
    const Image picture = RunsAndNoise();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases sharing a file name overwrite it. Each is read back immediately after being
        // written, so that is harmless.
        WriteBytesToFile(dir / c.file, c.encode(picture));
        ExpectSamePicture(Read(dir / c.file),
                          c.colours == 0 ? picture : Reduced(picture, c.colours));
    }
}

// ImageMagick writes what our writers do not; it also tells what the file
// shows: its own decoding, as a PNG with alpha that our PNG reader composes
// onto white exactly as the icon reader must.
TEST(BitmapReadersTest, ReadsWhatImageMagickWrites) {
    if (!test::HaveImageMagick()) {
        // Skipping reports the test as skipped rather than failed.
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    }
    const struct {
        const char* name;
        const char* options;  // between the source and the written file
        const char* file;
        const char* shown;  // the picture of the file ImageMagick shows
        int tolerance = 0;  // 5-bit samples: decoders widen them to 8 bits a little apart
    } cases[] = {
        {"bmp 16-bit 565 (bit fields)", "-define bmp:subtype=RGB565", "a.bmp", "", 1},
        {"bmp 16-bit 555 (bit fields)", "-define bmp:subtype=RGB555", "b.bmp", "", 1},
        {"bmp 32-bit (V5 header, bit fields)", "-alpha on", "c.bmp", ""},
        {"OS/2 bmp 24-bit", "", "bmp2:d.bmp", ""},
        {"OS/2 bmp 4-bit", "-colors 16", "bmp2:e.bmp", ""},
        {"bmp RLE8", "-colors 100 -compress RLE", "bmp3:f.bmp", ""},
        {"tga 16-bit", "-depth 5", "g.tga", ""},
        {"tga 32-bit", "-alpha on", "h.tga", ""},
        {"tga grey rle", "-type grayscale -compress RLE", "i.tga", ""},
        {"ico 32-bit with alpha", "-alpha set -channel A -fx 'i/w' +channel", "j.ico", ""},
        {"ico 4-bit with a mask",
         "-alpha set -region 9x9+3+2 -alpha transparent +region -colors 16", "k.ico", ""},
        {"ico holding a png", "-resize 256x256!", "l.ico", ""},
        {"ico of three sizes, the largest in the middle", "-define icon:auto-resize=16,48,32",
         "m.ico", "[1]"},
    };
    TempDir dir;
    const auto source = dir / "source.png";
    // 37 x 23 gives odd row lengths, so every format pads its rows. For example, 37 pixels at 3
    // bytes make 111 bytes, padded to 112 in BMP.
    WriteBytesToFile(source, EncodePng(PatternImage(37, 23), 72, {3, 8}, {}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string written = c.file;
        // An ImageMagick format prefix such as "bmp2:" selects the output variant. Stripping it
        // gives the name on disk: "bmp2:d.bmp" writes dir/d.bmp.
        const std::string prefix =
            written.find(':') != std::string::npos ? written.substr(0, written.find(':') + 1) : "";
        const auto file = dir / written.substr(prefix.size());
        test::RunCommand("convert '" + source.string() + "' " + c.options + " " + prefix + "'" +
                         file.string() + "'");
        const auto shown = dir / "shown.png";
        // `shown` appended to the path picks a frame; "[1]" is the second picture in m.ico, the
        // 48-pixel one. png32 forces 8-bit RGBA output, which our PNG reader then reads as the
        // reference.
        test::RunCommand("convert '" + file.string() + c.shown + "' -auto-orient png32:'" +
                         shown.string() + "'");
        ExpectSamePicture(Read(file), Read(shown), c.tolerance);
    }
}

TEST(BitmapReadersTest, BitmapLayoutsOurWritersDoNotUse) {
    // k is a near-black grey, so it cannot be confused with the black that indices outside the
    // palette must give.
    const Bgr k{9, 9, 9};
    const Bgr r{0, 0, 255};
    const Bgr g{0, 255, 0};
    const Bgr b{255, 0, 0};
    const Bgr black{};
    // 24 bits, 2 x 2, rows padded to 8 bytes.
    const Bytes rows24 = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 9, 9, 9, 0, 0};
    // 16 bits 555: red, green / blue, white; rows padded to 4 bytes.
    const Bytes rows16 = {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F};
    // 32 bits with masks for R G B in the low bytes: 0x000000RR 0x0000GG00 0x00BB0000.
    const Bytes masks = {0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0};
    // Read as little-endian words, pixel 0 is 0x11FF0000, and only its blue mask byte is set, so
    // it is blue. Pixel 1 is 0x220080FF: red 0xFF, green 0x80, blue 0. The top byte falls outside
    // every mask.
    const Bytes rows32 = {0, 0, 0xFF, 0x11, 0xFF, 0x80, 0, 0x22};
    // Built with no pixels, then the three masks and the pixels are appended.
    Bytes bitfields32 = MakeBmp(2, 1, 32, 3, {}, {});
    bitfields32.insert(bitfields32.end(), masks.begin(), masks.end());
    bitfields32.insert(bitfields32.end(), rows32.begin(), rows32.end());
    // Moves the pixel offset past the 12 mask bytes to 66. The file size and image size fields
    // stay as computed for empty data.
    PutLe32(&bitfields32[10], 14 + 40 + 12);

    const struct {
        const char* name;
        Bytes file;
        Image expected;
    } cases[] = {
        {"bottom-up 24-bit", MakeBmp(2, 2, 24, 0, {}, rows24), Picture(2, 2, {b, k, r, g})},
        {"top-down 24-bit", MakeBmp(2, -2, 24, 0, {}, rows24), Picture(2, 2, {r, g, b, k})},
        {"16-bit without masks is 555", MakeBmp(2, 2, 16, 0, {}, rows16),
         Picture(2, 2, {b, {255, 255, 255}, r, g})},
        {"32-bit with masks after a 40-byte header", bitfields32,
         Picture(2, 1, {b, {0, 0x80, 0xFF}})},
        // A colour table of two entries read with indices 0, 1 and 200.
        {"8-bit index past the palette", MakeBmp(3, 1, 8, 0, {k, r}, {0, 1, 200, 0}),
         Picture(3, 1, {k, r, black})},
        {"RLE8 index past the palette", MakeBmp(3, 1, 8, 1, {k, r}, {2, 1, 1, 200, 0, 1}),
         Picture(3, 1, {r, r, black})},
        // RLE8 bottom-up, 4 x 3: a run, end of line (the rest stays index 0);
        // an absolute run of three padded to 16 bits, a delta one row up; a
        // run of one, end of bitmap.
        {"RLE8 runs, absolute runs, delta and skipped pixels",
         MakeBmp(4, 3, 8, 1, {k, r, g}, {3, 1, 0, 0, 0, 3, 2, 1, 2, 0, 0, 2, 0, 1, 1, 2, 0, 1}),
         Picture(4, 3, {k, k, k, g, g, r, g, k, r, r, r, k})},
        // RLE4 9 x 1: an absolute run of five indices padded to 16 bits, then
        // a run of four alternating the two indices of its byte.
        {"RLE4 absolute run and alternating run",
         MakeBmp(9, 1, 4, 2, {k, r, g, b}, {0, 5, 0x12, 0x31, 0x20, 0, 4, 0x12, 0, 1}),
         Picture(9, 1, {r, g, b, r, g, r, g, r, g})},
        // Written to the end of the last row with neither end of line nor of bitmap.
        {"RLE8 ending with the last pixel", MakeBmp(2, 1, 8, 1, {k, r}, {2, 1}),
         Picture(2, 1, {r, r})},
    };
    // Every case reuses t.bmp. In the RLE8 4 x 3 case, bytes 0 3 2 1 2 0 draw g r g on the middle
    // row. The delta 0 2 0 1 then moves from x 3 of that row to x 3 of the top row, so both
    // skipped pixels stay index 0. In the RLE4 case, five nibbles 1 2 3 1 2 give r g b r g.
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytesToFile(dir / "t.bmp", c.file);
        ExpectSamePicture(Read(dir / "t.bmp"), c.expected);
    }
}

TEST(BitmapReadersTest, TargaOriginsMapsAndPacketsAcrossRows) {
    // Grey 2 x 2 showing 10 20 / 30 40, stored from each corner.
    const Image corners = Picture(2, 2, {{10, 10, 10}, {20, 20, 20}, {30, 30, 30}, {40, 40, 40}});
    const Bgr red{0, 0, 255};
    const Bgr green{0, 255, 0};
    // Indices 10 and 11 select map entries 0 and 1. Indices 12 and 3 fall outside the map, and the
    // expected picture shows them as black.
    const Bytes indices = {10, 11, 12, 3};  // the map starts at 10 and has two entries
    const Image mapped = Picture(4, 1, {red, green, {}, {}});
    const struct {
        const char* name;
        Bytes file;
        Image expected;
    } cases[] = {
        {"bottom left", MakeTga(3, 8, 0x00, 2, 2, {30, 40, 10, 20}), corners},
        {"bottom right", MakeTga(3, 8, 0x10, 2, 2, {40, 30, 20, 10}), corners},
        {"top left", MakeTga(3, 8, 0x20, 2, 2, {10, 20, 30, 40}), corners},
        {"top right", MakeTga(3, 8, 0x30, 2, 2, {20, 10, 40, 30}), corners},
        // A run of four over both rows of 3, then a raw packet of two.
        {"packets across rows", MakeTga(11, 8, 0x00, 3, 2, {0x83, 50, 0x01, 60, 70}),
         Picture(
             3, 2,
             {{50, 50, 50}, {60, 60, 60}, {70, 70, 70}, {50, 50, 50}, {50, 50, 50}, {50, 50, 50}})},
        {"raw packet, right-to-left, top-down", MakeTga(11, 8, 0x30, 2, 1, {0x01, 60, 70}),
         Picture(2, 1, {{70, 70, 70}, {60, 60, 60}})},
        {"15-bit map entries",
         MakeTga(1, 8, 0x20, 4, 1, indices, {10, 2, 15, {0, 0x7C, 0xE0, 0x03}}), mapped},
        {"24-bit map entries",
         MakeTga(1, 8, 0x20, 4, 1, indices, {10, 2, 24, {0, 0, 255, 0, 255, 0}}), mapped},
        {"32-bit map entries, rle",
         MakeTga(9, 8, 0x20, 4, 1, {0x03, 10, 11, 12, 3},
                 {10, 2, 32, {0, 0, 255, 0, 0, 255, 0, 0}}),
         mapped},
        {"16-bit indices",
         MakeTga(1, 16, 0x20, 2, 1, {10, 0, 11, 0}, {10, 2, 24, {0, 0, 255, 0, 255, 0}}),
         Picture(2, 1, {red, green})},
        {"15-bit colour", MakeTga(2, 15, 0x20, 2, 1, {0x00, 0x7C, 0xE0, 0x03}),
         Picture(2, 1, {red, green})},
    };
    // In the packet case, 0x83 is a run (high bit set) of 3 + 1 = 4 pixels of 50, and 0x01 is a
    // raw packet of two. Bottom-up, the run fills the bottom row and the first pixel of the top
    // one. In the 15-bit cases, 0x7C00 is full red and 0x03E0 full green. The 32-bit map entries
    // have a zero fourth byte yet are expected opaque.
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytesToFile(dir / "t.tga", c.file);
        ExpectSamePicture(Read(dir / "t.tga"), c.expected);
    }
}

TEST(BitmapReadersTest, PcxLayoutsOurWriterDoesNotUse) {
    const Bgr black{};
    const Bgr white{255, 255, 255};
    const struct {
        const char* name;
        Bytes file;
        Image expected;
    } cases[] = {
        // 8 bits without the palette at the end: grey. The 4th byte is padding.
        {"8-bit grey, uncompressed", MakePcx(5, 0, 8, 1, 3, 1, 4, {0, 128, 255, 99}),
         Picture(3, 1, {black, {128, 128, 128}, white})},
        // One run of eight covers both lines of four bytes, padding included.
        {"a run across lines", MakePcx(5, 1, 8, 1, 3, 2, 4, {0xC8, 77}),
         Picture(3, 2, std::vector<Bgr>(6, {77, 77, 77}))},
        // A run of zero, which gives nothing, then a literal byte and a run.
        {"a run of zero", MakePcx(5, 1, 8, 1, 2, 1, 2, {0xC0, 5, 7, 0xC1, 200}),
         Picture(2, 1, {{7, 7, 7}, {200, 200, 200}})},
        // A zeroed palette in a black-and-white file means black and white.
        {"1-bit with a zeroed palette", MakePcx(5, 0, 1, 1, 3, 1, 2, {0b10100000, 0}),
         Picture(3, 1, {white, black, white})},
        // Version 3 has no palette of its own: EGA colours 1 and 12, four planes.
        {"version 3, 16 colours", MakePcx(3, 0, 1, 4, 2, 1, 2, {0x80, 0, 0, 0, 0x40, 0, 0x40, 0}),
         Picture(2, 1, {{170, 0, 0}, {85, 85, 255}})},
        // Four bits in one plane, colours from the header.
        {"4 bits in one plane",
         MakePcx(5, 0, 4, 1, 2, 1, 2, {0x21, 0}, {0, 0, 0, 1, 2, 3, 4, 5, 6}),
         Picture(2, 1, {{6, 5, 4}, {3, 2, 1}})},
    };
    // In the version 3 case, the first pixel sets only plane 0, which is index 1, EGA blue {170,
    // 0, 0}. The second sets planes 2 and 3, which is index 12, {85, 85, 255}. With four bits in
    // one plane, 0x21 gives indices 2 then 1. Their header entries, R G B 4 5 6 and 1 2 3, become
    // Bgr {6, 5, 4} and {3, 2, 1}.
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytesToFile(dir / "t.pcx", c.file);
        ExpectSamePicture(Read(dir / "t.pcx"), c.expected);
    }
}

TEST(BitmapReadersTest, IconsShowTheirLargestPictureOnWhite) {
    const Bgr red{0, 0, 255};
    const Bgr green{0, 255, 0};
    const Bgr white{255, 255, 255};
    // Each of green and blue is 0 * 128 / 255 + 255 * 127 / 255, which is 127; red stays 255.
    const Bgr half{127, 127, 255};  // red at alpha 128 over white
    // 2 x 2, 32 bits, bottom-up BGRA: red opaque, red at 128 / red at 0, green opaque.
    const Bytes alpha32 = {0, 0, 255, 0, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 255, 128};
    const Bytes noMask(8, 0);
    // 24 bits, 2 x 2, rows padded to 8 bytes, with the top-left masked.
    const Bytes rows24 = {0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
    // Bottom rows come first, so the 0x80 in the second mask row sets the top-left pixel's bit.
    const Bytes topLeftMasked = {0, 0, 0, 0, 0x80, 0, 0, 0};
    const Bytes png = EncodePng(PatternImage(3, 2), 72, {3, 8}, {});

    const struct {
        const char* name;
        Bytes file;
        Image expected;
    } cases[] = {
        {"32-bit alpha on white, mask ignored",
         MakeIco({IconBitmap(2, 2, 32, {}, alpha32, Bytes(8, 0xFF))}),
         Picture(2, 2, {red, half, white, green})},
        {"24-bit with a mask", MakeIco({IconBitmap(2, 2, 24, {}, rows24, topLeftMasked)}),
         Picture(2, 2, {white, green, green, red})},
        {"32-bit without alpha uses the mask",
         MakeIco({IconBitmap(1, 2, 32, {}, {0, 0, 255, 0, 0, 255, 0, 0}, topLeftMasked)}),
         Picture(1, 2, {white, red})},
        {"4-bit with palette",
         MakeIco({IconBitmap(2, 1, 4, {red, green}, {0x10, 0, 0, 0}, noMask)}),
         Picture(2, 1, {green, red})},
        // The same area at 24 and 32 bits, a larger PNG, and a smaller one after it.
        {"largest picture, a png",
         MakeIco({IconBitmap(2, 2, 24, {}, rows24, noMask), png,
                  IconBitmap(2, 2, 32, {}, alpha32, noMask)}),
         PatternImage(3, 2)},
        {"equal areas, the deepest wins, cursor",
         MakeIco(
             {IconBitmap(2, 2, 24, {}, rows24, noMask), IconBitmap(2, 2, 32, {}, alpha32, noMask),
              IconBitmap(1, 2, 32, {}, Bytes(8, 0), noMask)},
             2),
         Picture(2, 2, {red, half, white, green})},
    };
    // In "32-bit without alpha uses the mask", both pixels have alpha 0, and the mask decides
    // instead. In "4-bit with palette", 0x10 gives index 1 (green) then index 0 (red). In the
    // largest-picture case, the 3 x 2 PNG has area 6 against 4, so it wins even in the middle. In
    // the cursor case, two 2 x 2 pictures tie, the 32-bit one is expected, and the 1 x 2 one is
    // smaller.
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytesToFile(dir / "t.ico", c.file);
        ExpectSamePicture(Read(dir / "t.ico"), c.expected);
    }
}

TEST(BitmapReadersTest, DamagedFilesAreRefusedWithTheReason) {
    const Image picture = PatternImage(40, 30);
    const Bytes bmpRle = EncodeBmp(picture, 72, {1, 8}, {true});
    const Bytes bmp4 = EncodeBmp(picture, 72, {1, 4}, {});
    const Bytes pcx = EncodePcx(picture, 72, {1, 8}, {true});
    const Bytes pcx24 = EncodePcx(picture, 72, {3, 8}, {false});
    TgaParams tgaRle;
    tgaRle.compressed = true;
    const Bytes tga = EncodeTga(picture, {3, 8}, tgaRle);
    const Bytes tgaMapped = EncodeTga(picture, {1, 8}, {});
    const Bytes wbmp = EncodeWbmp(picture);
    const Bytes ico = MakeIco({IconBitmap(2, 2, 24, {}, Bytes(16, 7), Bytes(8, 0))});
    // Where the mapped file's indices start: after the header and its 24-bit colour map.
    const std::size_t tgaPixels = 18 + (tgaMapped[5] | tgaMapped[6] << 8) * 3;

    // Reasons shared by several formats. Each is compared after the common "Cannot read the image
    // <path>: " prefix.
    const std::string tooLarge = "The image is too large (100000 x 100000 pixels)";
    const std::string noPixels = "the image has no pixels";
    const std::string truncated = "the file is truncated";
    const std::string pastEnd = "the run-length data runs past the end of the picture";
    // BMP offsets patched below: 10 pixel offset, 14 header size, 18 width, 22 height, 28 bits per
    // pixel, 30 compression. PCX: 3 bits, 4 window, 66 bytes per line. Targa: 1 map type, 2 image
    // type, 7 entry bits, 12 width, 14 height, 16 depth. In the icon cases, 22 + 4 and 22 + 8 are
    // the bitmap's width and doubled height; 22 + 16 is its compression.
    const struct {
        const char* file;
        const char* what;
        Bytes bytes;
        std::string reason;  // "" for any
    } cases[] = {
        {"a.bmp", "empty", {}, "it is not a Windows bitmap"},
        {"a.bmp", "cut in the file header", Cut(bmpRle, 12), truncated},
        {"a.bmp", "cut in the info header", Cut(bmpRle, 40), truncated},
        {"a.bmp", "cut in the palette", Cut(bmpRle, 100), truncated},
        {"a.bmp", "cut in the rle data", Cut(bmpRle, bmpRle.size() / 2), truncated},
        {"a.bmp", "rle without its last byte", Cut(bmpRle, bmpRle.size() - 1), truncated},
        {"a.bmp", "cut in the last row", Cut(bmp4, bmp4.size() - 1), truncated},
        {"a.bmp", "bad magic", Patched(bmp4, 0, {'B', 'X'}), "it is not a Windows bitmap"},
        {"a.bmp", "100000 x 100000", Patched(bmp4, 18, {0xA0, 0x86, 1, 0, 0xA0, 0x86, 1, 0}),
         tooLarge},
        {"a.bmp", "100000 x -100000 (top-down)",
         Patched(bmp4, 18, {0xA0, 0x86, 1, 0, 0x60, 0x79, 0xFE, 0xFF}), tooLarge},
        {"a.bmp", "zero width", Patched(bmp4, 18, {0, 0, 0, 0}), noPixels},
        {"a.bmp", "negative width", Patched(bmp4, 18, {0xFF, 0xFF, 0xFF, 0xFF}),
         "the bitmap size is invalid"},
        {"a.bmp", "pixels past the end", Patched(bmp4, 10, {0, 0, 0, 1}), truncated},
        {"a.bmp", "unknown header size", Patched(bmp4, 14, {20}),
         "a bitmap header of 20 bytes is not supported"},
        {"a.bmp", "7 bits", Patched(bmp4, 28, {7}),
         "bitmaps of 7 bits per pixel are not supported"},
        {"a.bmp", "RLE8 on 4 bits", Patched(bmp4, 30, {1}),
         "the run-length compression does not fit the bitmap"},
        {"a.bmp", "JPEG inside", Patched(bmp4, 30, {4}),
         "bitmaps holding JPEG or PNG data are not supported"},
        {"a.bmp", "rle run on a row past the last", MakeBmp(2, 1, 8, 1, {}, {0, 0, 1, 1}), pastEnd},
        {"a.bmp", "rle delta past the right edge", MakeBmp(2, 1, 8, 1, {}, {0, 2, 5, 0}),
         "the run-length data moves past the end of the picture"},
        {"a.bmp", "rle delta past the last row", MakeBmp(2, 2, 8, 1, {}, {0, 2, 0, 3}),
         "the run-length data moves past the end of the picture"},
        {"a.bmp", "rle stopping mid-picture", MakeBmp(2, 2, 8, 1, {}, {1, 1}), truncated},
        {"a.bmp", "rle absolute run cut short", MakeBmp(4, 1, 8, 1, {}, {0, 4, 1, 2}), truncated},

        {"a.pcx", "empty", {}, "it is not a PCX file"},
        {"a.pcx", "cut in the header", Cut(pcx, 70), truncated},
        {"a.pcx", "cut in the pixels", Cut(pcx, 128 + (pcx.size() - 128 - 769) / 2), truncated},
        {"a.pcx", "cut in the palette", Cut(pcx, pcx.size() - 1), truncated},
        {"a.pcx", "uncompressed, cut in the pixels", Cut(pcx24, pcx24.size() - 1), truncated},
        {"a.pcx", "bad magic", Patched(pcx, 0, {11}), "it is not a PCX file"},
        {"a.pcx", "unknown encoding", Patched(pcx, 2, {2}), "it is not a PCX file"},
        {"a.pcx", "65536 x 65536", Patched(pcx, 4, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
         "The image is too large (65536 x 65536 pixels)"},
        {"a.pcx", "right edge before the left", Patched(pcx, 4, {10, 0, 0, 0, 9, 0}), noPixels},
        {"a.pcx", "3 bits", Patched(pcx, 3, {3}),
         "PCX pictures of 3 bits per plane in 1 plane are not supported"},
        {"a.pcx", "lines shorter than the width", Patched(pcx, 66, {39, 0}),
         "the PCX line length is too short for the picture's width"},
        {"a.pcx", "a run past the end", MakePcx(5, 1, 8, 1, 2, 1, 2, {0xC3, 9}), pastEnd},

        {"a.tga", "empty", {}, truncated},
        {"a.tga", "cut in the header", Cut(tga, 17), truncated},
        {"a.tga", "cut in the colour map", Cut(tgaMapped, 100), truncated},
        {"a.tga", "cut in the pixels", Cut(tgaMapped, tgaPixels + 600), truncated},
        {"a.tga", "cut in the packets", Cut(tga, 18 + 40 * 30), truncated},
        {"a.tga", "65535 x 65535", Patched(tga, 12, {0xFF, 0xFF, 0xFF, 0xFF}),
         "The image is too large (65535 x 65535 pixels)"},
        {"a.tga", "zero height", Patched(tga, 14, {0, 0}), noPixels},
        {"a.tga", "no picture", Patched(tga, 2, {0}), "the file holds no picture"},
        {"a.tga", "unknown type", Patched(tga, 2, {5}),
         "it is not a Targa file, or its image type 5 is not supported"},
        {"a.tga", "unknown colour map type", Patched(tga, 1, {7}),
         "it is not a Targa file, or its image type 10 is not supported"},
        {"a.tga", "12 bits", Patched(tga, 16, {12}),
         "Targa pictures of type 10 with 12 bits per pixel are not supported"},
        {"a.tga", "colour map of 7-bit entries", Patched(tgaMapped, 7, {7}),
         "colour map entries of 7 bits are not supported"},
        {"a.tga", "a run past the end", MakeTga(11, 8, 0, 2, 1, {0x82, 5}), pastEnd},
        {"a.tga", "raw packet past the end", MakeTga(11, 8, 0, 2, 1, {0x02, 5, 6, 7}), pastEnd},

        {"a.wbmp", "empty", {}, truncated},
        {"a.wbmp", "cut in the size", Cut(wbmp, 3), truncated},
        {"a.wbmp", "cut in the last row", Cut(wbmp, wbmp.size() - 1), truncated},
        {"a.wbmp", "type 1", Patched(wbmp, 0, {1}),
         "only wireless bitmaps of type 0 are supported"},
        {"a.wbmp", "extension headers", Patched(wbmp, 1, {0x80}),
         "wireless bitmaps with extension headers are not supported"},
        {"a.wbmp", "100000 x 100000", {0, 0, 0x86, 0x8D, 0x20, 0x86, 0x8D, 0x20}, tooLarge},
        {"a.wbmp", "zero width", {0, 0, 0, 1, 0}, noPixels},
        {"a.wbmp",
         "an endless integer",
         {0, 0, 0x81, 0x81, 0x81, 0x81, 0x81, 0x01, 1},
         "it is not a wireless bitmap"},

        {"a.ico", "empty", {}, truncated},
        {"a.ico", "cut in the directory", Cut(ico, 10), truncated},
        {"a.ico", "cut in the bitmap", Cut(ico, 22 + 40 + 8), truncated},
        {"a.ico", "cut in the mask", Cut(ico, ico.size() - 1), truncated},
        {"a.ico", "not an icon", Patched(ico, 2, {3}), "it is not an icon or cursor file"},
        {"a.ico", "no pictures", Patched(ico, 4, {0}), "the file holds no picture"},
        {"a.ico", "a picture past the end", Patched(ico, 18, {0xFF, 0xFF}), truncated},
        {"a.ico", "100000 x 100000", Patched(ico, 22 + 4, {0xA0, 0x86, 1, 0, 0x40, 0x0D, 3, 0}),
         tooLarge},
        {"a.ico", "run-length bitmap", Patched(ico, 22 + 16, {1}),
         "the run-length compression does not fit the bitmap"},
    };
    // The Targa colour map type case still reports image type 10, so the message names the type
    // byte from the file. The PCX pixel cut halves the data between the 128-byte header and the
    // trailing 769-byte palette. The wireless "endless integer" spreads one size over six 7-bit
    // groups, 42 bits. The 0x86 0x8D 0x20 size reads as 6 * 16384 + 13 * 128 + 32 = 100000.
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << ", " << c.what);
        const auto path = dir / c.file;
        WriteBytesToFile(path, c.bytes);
        const std::string lead = "Cannot read the image " + path.string() + ": ";
        const std::string message = ReadError(path);
        if (c.reason.empty()) {
            // rfind with position 0 matches only at the start, so this is a prefix test. The next
            // check then requires some reason after the prefix.
            EXPECT_EQ(message.rfind(lead, 0), 0u) << message;
            EXPECT_GT(message.size(), lead.size()) << "no reason given";
        } else {
            // The whole message must match, path included.
            EXPECT_EQ(message, lead + c.reason);
        }
    }
}

// Every byte of small files set to a few telling values: each decoder reads
// the result or refuses it, never crashes (the sanitizer build checks that
// every read stays inside the data). The decoders are called on the bytes
// directly, as thousands of files would only measure the disk.
TEST(BitmapReadersTest, NoByteMakesADecoderCrash) {
    const Image picture = PatternImage(9, 5);
    TgaParams tga;
    tga.compressed = true;
    const struct {
        const char* name;
        Image (*decode)(readers::ByteSpan);
        Bytes bytes;
    } files[] = {
        {"bmp rle8", readers::DecodeBmp, EncodeBmp(picture, 72, {1, 8}, {true})},
        {"bmp rle4", readers::DecodeBmp, EncodeBmp(picture, 72, {1, 4}, {true})},
        {"bmp 1-bit", readers::DecodeBmp, EncodeBmp(picture, 72, {1, 1}, {})},
        {"bmp 16-bit", readers::DecodeBmp,
         MakeBmp(2, 1, 16, 3, {}, {0, 0x7C, 0, 0, 0xE0, 0x03, 0, 0, 0x1F, 0, 0, 0, 1, 2, 3, 4})},
        {"pcx 8-bit rle", readers::DecodePcx, EncodePcx(picture, 72, {1, 8}, {true})},
        {"pcx 4-bit", readers::DecodePcx, EncodePcx(picture, 72, {1, 4}, {false})},
        {"tga mapped rle", readers::DecodeTga, EncodeTga(picture, {1, 8}, tga)},
        {"tga 24-bit", readers::DecodeTga, EncodeTga(picture, {3, 8}, {})},
        {"wbmp", readers::DecodeWbmp, EncodeWbmp(picture)},
        {"ico", readers::DecodeIco,
         MakeIco({IconBitmap(2, 1, 4, {{1, 2, 3}}, {0x10, 0, 0, 0}, Bytes(4, 0x40)),
                  IconBitmap(1, 1, 32, {}, {1, 2, 3, 4}, Bytes(4, 0)),
                  EncodePng(picture, 72, {3, 8}, {})})},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        // Past 400 bytes lie only more pixels and the Targa extension area.
        const std::size_t size = std::min<std::size_t>(f.bytes.size(), 400);
        for (std::size_t at = 0; at < size; ++at) {
            // Zero, one, the largest and smallest signed-byte values, and all bits set.
            for (const std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                try {
                    // Patched copies the file anew for each byte and value, so only one byte
                    // differs from the valid file at a time. Any exception other than these two
                    // escapes the loop, and the test fails on it.
                    f.decode(Patched(f.bytes, at, {value}));
                } catch (const readers::BadImage&) {
                } catch (const Error&) {
                }
            }
        }
    }
}

}  // namespace
}  // namespace rw
