/*
 * Checks the output-format table, the GIF writer, page placement and the PostScript and PDF
 * writers. GIF bytes are decoded again with giflib: GifReader and ReadFromBytes feed the buffer to
 * DGifOpen, and DecodeGif copies the screen, palette, frame and graphics control block into a
 * DecodedGif that the tests compare with their input. Page placement is checked against worked
 * point values. PostScript is checked by searching its text for comment lines. PDF is rendered
 * with poppler's pdfinfo and pdftoppm when they are installed, then sampled where PlaceOnPage says
 * the picture lies.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/codecs/colour_reduction.h"
#include "core/codecs/gif_writer.h"
#include "core/codecs/output_format.h"
#include "core/codecs/page_layout.h"
#include "core/codecs/picture_encoders.h"
#include "temp_dir.h"
#include "test_image.h"

namespace rw {
namespace {

using test::Bgr;
using test::PixelAt;

// ---------------------------------------------------------------- output formats

TEST(OutputFormatTest, DescribesEveryFormatInListOrder) {
    // One expected row per format: its text in the format list, its file extension and its display
    // name.
    struct Row {
        OutputFormat format;
        std::string_view listText, extension, name;
    };
    // Rows are in enum order, and the loop checks that each row's position equals its format's
    // numeric value, so reordering the enum fails here.
    const Row rows[] = {
        {OutputFormat::BMP, "BMP", ".bmp", "Windows Bitmap"},
        {OutputFormat::JPG, "JPG", ".jpg", "JPEG Bitmap"},
        {OutputFormat::GIF, "GIF", ".gif", "CompuServe Bitmap"},
        {OutputFormat::TIF, "TIF", ".tif", "TIFF Bitmap"},
        {OutputFormat::PCX, "PCX", ".pcx", "PaintBrush"},
        {OutputFormat::PNG, "PNG", ".png", "Portable Network Graphics"},
        {OutputFormat::TGA, "TGA", ".tga", "Targa Bitmap"},
        {OutputFormat::WBMP, "WBMP", ".wbmp", "Wireless Bitmap"},
        {OutputFormat::PS, "PS", ".ps", "PostScript Level 2"},
        {OutputFormat::PDF, "PDF", ".pdf", "Adobe PDF"},
    };
    // Stops at once when a format is added to the enum without a row here, or a row is added
    // without a format.
    ASSERT_EQ(std::size(rows), static_cast<std::size_t>(kOutputFormatCount));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].listText);
        // The format's number must be its index in the list.
        EXPECT_EQ(static_cast<std::size_t>(rows[i].format), i);
        const OutputFormatInfo& info = DescribeOutputFormat(rows[i].format);
        EXPECT_EQ(info.listText, rows[i].listText);
        EXPECT_EQ(info.extension, rows[i].extension);
        EXPECT_EQ(info.name, rows[i].name);
    }
}

TEST(OutputFormatTest, RefusesNumbersOutsideTheList) {
    // -1 and kOutputFormatCount lie one step outside each end of the valid range 0 to
    // kOutputFormatCount - 1.
    EXPECT_THROW(DescribeOutputFormat(static_cast<OutputFormat>(-1)), Error);
    EXPECT_THROW(DescribeOutputFormat(static_cast<OutputFormat>(kOutputFormatCount)), Error);
}

// ---------------------------------------------------------------- GIF

struct DecodedGif {
    // The first six bytes of the file, taken before decoding, so they are set even if giflib
    // refuses the data.
    std::string signature;
    int width = 0;
    int height = 0;
    // The screen descriptor's colour resolution, which the writer sets to its bit count.
    int colourResolution = 0;
    std::vector<Rgb> palette;
    // Stays -1 if decoding fails before the screen is read.
    int background = -1;
    bool interlaced = false;
    int transparent = -1;  // -1: no graphic control extension
    std::vector<std::uint8_t> indices;
};

// Read cursor over a byte buffer for giflib's input callback; the buffer is not owned and must
// outlive the decoder.
struct GifReader {
    const Bytes* bytes;
    std::size_t at = 0;
};

// Copies up to length bytes from the cursor and advances it, giving fewer near the end: with 10
// bytes, at 8 and length 4, it copies 2 and returns 2.
int ReadFromBytes(GifFileType* gif, GifByteType* out, int length) {
    auto* reader = static_cast<GifReader*>(gif->UserData);
    const std::size_t count =
        std::min(static_cast<std::size_t>(length), reader->bytes->size() - reader->at);
    std::memcpy(out, reader->bytes->data() + reader->at, count);
    reader->at += count;
    return static_cast<int>(count);
}

// Deleter for the unique_ptr below, so the decoder is closed on every return path, including the
// early ones after a failure.
struct GifDecoderCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

// Decodes with giflib's DGifSlurp, which stores the rows of an interlaced
// picture top-down.
DecodedGif DecodeGif(const Bytes& bytes) {
    // Returned partly filled after a reported failure, so the test goes on and its field checks
    // show what is missing.
    DecodedGif decoded;
    // Files shorter than six bytes leave the signature empty.
    if (bytes.size() >= 6) {
        decoded.signature.assign(bytes.begin(), bytes.begin() + 6);
    }
    GifReader reader{&bytes};
    int error = 0;
    std::unique_ptr<GifFileType, GifDecoderCloser> gif(DGifOpen(&reader, &ReadFromBytes, &error));
    if (!gif) {
        ADD_FAILURE() << "DGifOpen: " << GifErrorString(error);
        return decoded;
    }
    // DGifSlurp reads every image and extension block into SavedImages before any field is
    // inspected.
    if (DGifSlurp(gif.get()) == GIF_ERROR) {
        ADD_FAILURE() << "DGifSlurp: " << GifErrorString(gif->Error);
        return decoded;
    }
    // The writers produce exactly one frame.
    EXPECT_EQ(gif->ImageCount, 1);
    decoded.width = gif->SWidth;
    decoded.height = gif->SHeight;
    decoded.colourResolution = gif->SColorResolution;
    decoded.background = gif->SBackGroundColor;
    // Without a global colour map the palette stays empty.
    if (gif->SColorMap != nullptr) {
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType c = gif->SColorMap->Colors[i];
            decoded.palette.push_back({c.Red, c.Green, c.Blue});
        }
    }
    // Guarded separately because a failed EXPECT above does not stop the function, and SavedImages
    // must not be indexed when it holds no image.
    if (gif->ImageCount >= 1) {
        const SavedImage& image = gif->SavedImages[0];
        // The single frame must cover the whole screen from the origin and use no local colour
        // map, so the global palette and screen size fully describe the picture.
        EXPECT_EQ(image.ImageDesc.Left, 0);
        EXPECT_EQ(image.ImageDesc.Top, 0);
        EXPECT_EQ(image.ImageDesc.Width, gif->SWidth);
        EXPECT_EQ(image.ImageDesc.Height, gif->SHeight);
        EXPECT_EQ(image.ImageDesc.ColorMap, nullptr);
        decoded.interlaced = image.ImageDesc.Interlace;
        // Copies width x height indices in top-down row order, whether or not the frame is
        // interlaced.
        decoded.indices.assign(image.RasterBits,
                               image.RasterBits + std::size_t(gif->SWidth) * gif->SHeight);
        GraphicsControlBlock control{};
        // Fails when the frame has no graphics control block, leaving transparent at -1; a block
        // without transparency gives giflib's NO_TRANSPARENT_COLOR, which is also -1.
        if (DGifSavedExtensionToGCB(gif.get(), 0, &control) == GIF_OK) {
            decoded.transparent = control.TransparentColor;
        }
    }
    return decoded;
}

// Distinct colours, and a picture 11 rows high so each interlace pass has rows
// (0 and 8; 4; 2, 6 and 10; the odd ones).
IndexedImage MakeIndexed(int paletteSize, int width = 5, int height = 11) {
    IndexedImage indexed;
    indexed.width = width;
    indexed.height = height;
    for (int i = 0; i < paletteSize; ++i) {
        // Red equals i, so every entry is distinct for up to 256 colours; blue i * 7 wraps modulo
        // 256.
        indexed.palette.push_back({std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7)});
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Index (x + 3y) mod paletteSize; with 20 colours, the pixel at (4, 10) gets 34 mod 20
            // = 14.
            indexed.indices.push_back(std::uint8_t((x + 3 * y) % paletteSize));
        }
    }
    return indexed;
}

TEST(GifWriterTest, WritesPaletteOfTwoToTheBitsAndEveryIndexInPlace) {
    struct Case {
        int bits;
        int paletteSize;
        bool interlaced;
    };
    // Palettes of 3, 20 and 100 need padding to 4, 32 and 256 entries; 2, 16 and 256 fill their
    // bit count exactly.
    const Case cases[] = {
        {1, 2, false}, {2, 3, true}, {4, 16, true}, {5, 20, false}, {8, 256, true}, {8, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bits " + std::to_string(c.bits) + ", palette " +
                     std::to_string(c.paletteSize) + (c.interlaced ? ", interlaced" : ""));
        const IndexedImage indexed = MakeIndexed(c.paletteSize);
        GifParams params;
        params.interlaced = c.interlaced;
        const DecodedGif gif = DecodeGif(EncodeIndexedGif(indexed, c.bits, params));

        EXPECT_EQ(gif.signature, "GIF89a");
        EXPECT_EQ(gif.width, indexed.width);
        EXPECT_EQ(gif.height, indexed.height);
        EXPECT_EQ(gif.colourResolution, c.bits);
        // The written palette always has 2^bits entries, whatever the source palette's size.
        ASSERT_EQ(gif.palette.size(), std::size_t{1} << c.bits);
        for (std::size_t i = 0; i < gif.palette.size(); ++i) {
            // Padding entries must equal a default Rgb{}.
            const Rgb expected = i < indexed.palette.size() ? indexed.palette[i] : Rgb{};
            EXPECT_EQ(gif.palette[i], expected) << "entry " << i;
        }
        EXPECT_EQ(gif.interlaced, c.interlaced);
        // No transparency was asked for, so no transparent index may come back.
        EXPECT_EQ(gif.transparent, -1);
        // Compared in plain row order even for interlaced files, because DGifSlurp stores the rows
        // top-down.
        EXPECT_EQ(gif.indices, indexed.indices);
    }
}

TEST(GifWriterTest, TransparentAndBackgroundColoursPickTheNearestPaletteEntry) {
    // A 3 x 2 picture whose four indices use a palette of black, red, green and blue.
    IndexedImage indexed = MakeIndexed(4, 3, 2);
    indexed.palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    struct Case {
        const char* name;
        bool transparent;
        Rgb transparentColour;
        Rgb background;
        int expectedTransparent;  // -1: none
        int expectedBackground;
    };
    // In "nearest", (200, 30, 20) is 55² + 30² + 20² = 4325 from red but 41300 from black, so
    // index 1; (10, 20, 240) is 725 from blue, so index 3. In "not asked" a colour is given but
    // must be ignored.
    const Case cases[] = {
        {"not asked", false, {0, 0, 255}, {0, 255, 0}, -1, 2},
        {"exact", true, {0, 0, 255}, {0, 0, 0}, 3, 0},
        {"nearest", true, {200, 30, 20}, {10, 20, 240}, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifParams params;
        params.transparent = c.transparent;
        params.transparentColour = c.transparentColour;
        params.background = c.background;
        const DecodedGif gif = DecodeGif(EncodeIndexedGif(indexed, 2, params));
        EXPECT_EQ(gif.transparent, c.expectedTransparent);
        EXPECT_EQ(gif.background, c.expectedBackground);
        // Choosing the transparent and background entries must not alter any pixel index.
        EXPECT_EQ(gif.indices, indexed.indices);
    }
}

TEST(GifWriterTest, RefusesWhatItCannotWrite) {
    struct Case {
        const char* name;
        std::function<void()> encode;
    };
    // Cases: an empty reduced picture, 5 colours where 2 bits hold 4, bit counts 0 and 9 outside 1
    // to 8, one index short of width x height, and an empty full-colour picture.
    const Case cases[] = {
        {"empty reduced picture", [] { EncodeIndexedGif(IndexedImage{}, 1, {}); }},
        {"palette larger than the bits hold", [] { EncodeIndexedGif(MakeIndexed(5), 2, {}); }},
        {"no bits", [] { EncodeIndexedGif(MakeIndexed(2), 0, {}); }},
        {"nine bits", [] { EncodeIndexedGif(MakeIndexed(2), 9, {}); }},
        {"indices missing",
         [] {
             IndexedImage indexed = MakeIndexed(2);
             indexed.indices.pop_back();
             EncodeIndexedGif(indexed, 1, {});
         }},
        {"empty picture",
         [] {
             EncodeGif(Image{}, {1, 8}, {});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.encode(), Error);
    }
}

// Rebuilds a full-colour picture from a decoded GIF by looking each index up in its palette,
// reordering Rgb into the Bgr that SetPixel takes.
Image Expand(const DecodedGif& gif) {
    Image image(gif.width, gif.height);
    for (int y = 0; y < gif.height; ++y) {
        for (int x = 0; x < gif.width; ++x) {
            const Rgb c = gif.palette[gif.indices[std::size_t(y) * gif.width + x]];
            test::SetPixel(image, x, y, {c.blue, c.green, c.red});
        }
    }
    return image;
}

TEST(GifWriterTest, EncodesThePictureReducedToTwoToTheBitsColours) {
    struct Case {
        int bitsPerSample;
        int expectedBits;  // out of range is brought into 1 to 8
        bool interlaced;
    };
    // 0 is raised to 1 bit and 12 lowered to 8.
    const Case cases[] = {{0, 1, false}, {1, 1, true}, {4, 4, false}, {8, 8, true}, {12, 8, false}};
    const Image image = test::PatternImage(13, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE("bits per sample " + std::to_string(c.bitsPerSample));
        // The expectation is computed with ReduceColours at 2^bits colours, so the test holds only
        // while EncodeGif reduces the picture the same way.
        const IndexedImage reduced = ReduceColours(image, 1 << c.expectedBits);
        const Image expected = ExpandIndexed(reduced);
        GifParams params;
        params.interlaced = c.interlaced;
        params.transparent = true;
        // Both colours are taken from the reduced palette, at the first pixel and at the last one
        // (12, 9) of the 13 x 10 picture, so an exact palette match exists for each.
        params.transparentColour = reduced.palette[reduced.at(0, 0)];
        params.background = reduced.palette[reduced.at(12, 9)];

        // One sample of bitsPerSample bits, which EncodeGif brings into 1 to 8 before reducing.
        const DecodedGif gif = DecodeGif(EncodeGif(image, {1, c.bitsPerSample}, params));
        ASSERT_EQ(gif.palette.size(), std::size_t{1} << c.expectedBits);
        EXPECT_EQ(gif.interlaced, c.interlaced);
        EXPECT_TRUE(Expand(gif) == expected);
        ASSERT_GE(gif.transparent, 0);
        // The chosen indices must point at exactly the requested colours, since both came from the
        // palette itself.
        EXPECT_EQ(gif.palette[gif.transparent], params.transparentColour);
        EXPECT_EQ(gif.palette[gif.background], params.background);
    }
}

// ---------------------------------------------------------------- page layout

TEST(PageLayoutTest, PlacesThePictureAtItsSizeShrunkToFitCentredAtTheTop) {
    struct Case {
        const char* name;
        int width, height, dpi;
        PagePlacement expected;
    };
    // Printable area: 523 x 770 points from (36, 36).
    const Case cases[] = {
        {"at its size", 100, 50, 72, {247.5, 36, 100, 50}},
        {"at 144 dpi", 400, 200, 144, {197.5, 36, 200, 100}},
        {"exactly the area", 523, 770, 72, {36, 36, 523, 770}},
        {"too wide", 1046, 100, 72, {36, 36, 523, 50}},
        {"too tall", 100, 1540, 72, {272.5, 36, 50, 770}},
        {"dpi 0 taken as 1", 10, 10, 0, {36, 36, 523, 523}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 100 x 50 at 72 dpi is 100 x 50 points, centred at 36 + (523 - 100) / 2 = 247.5; 1046
        // wide is halved to 523 x 50; 1540 tall is halved to 50 x 770 at 272.5; at dpi 1, 10
        // pixels are 720 points, shrunk to 523 x 523. y is measured down from the page top.
        const PagePlacement p = PlaceOnPage(c.width, c.height, c.dpi);
        // Every expected value is a whole or half number, exact in a double, so only a rounding
        // difference in PlaceOnPage can fail these.
        EXPECT_DOUBLE_EQ(p.x, c.expected.x);
        EXPECT_DOUBLE_EQ(p.y, c.expected.y);
        EXPECT_DOUBLE_EQ(p.width, c.expected.width);
        EXPECT_DOUBLE_EQ(p.height, c.expected.height);
    }
}

// ---------------------------------------------------------------- PostScript and PDF

const Bgr kRed{0, 0, 255}, kGreen{0, 255, 0}, kBlue{255, 0, 0}, kYellow{0, 255, 255},
    kWhite{255, 255, 255};

// Red, green / blue, yellow quarters, so mirrored, flipped or channel-swapped
// output shows.
Image Quarters(int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Halves split at width / 2, so with an odd width the right half has one more column.
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            test::SetPixel(image, x, y,
                           bottom ? (right ? kYellow : kBlue) : (right ? kGreen : kRed));
        }
    }
    return image;
}

std::string AsText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Counts occurrences, overlapping ones included, since each search resumes one byte after the
// previous match.
std::size_t CountOf(std::string_view text, std::string_view piece) {
    std::size_t count = 0;
    for (auto at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

TEST(PostScriptWriterTest, WritesOneLevelTwoPageOfA4HoldingThePicture) {
    // At 72 dpi the picture is 200 x 100 points at (197.5, 36) from the top; bottom-up on the
    // 842-point page that is 706 to 806, and 197.5 to 397.5 widened to whole points gives 197 to
    // 398.
    const Image image = Quarters(200, 100);
    const std::string ps = AsText(EncodePostScript(image, 72));
    // rfind at position 0 tests that the text starts with the header.
    EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0", 0), 0u);
    EXPECT_NE(ps.find("%%LanguageLevel: 2"), std::string::npos);
    EXPECT_NE(ps.find("%%Pages: 1"), std::string::npos);
    // The colon and space keep "%%Pages: 1" from counting as a page.
    EXPECT_EQ(CountOf(ps, "\n%%Page: "), 1u);
    const auto media = ps.find("%%DocumentMedia: ");
    ASSERT_NE(media, std::string::npos);
    // Searches only the DocumentMedia line, where 595 and 842 are the A4 width and height in
    // points.
    EXPECT_NE(ps.substr(media, ps.find('\n', media) - media).find(" 595 842 "), std::string::npos);
    // The ink's bounding box, bottom-up: the picture 200 x 100 points at (197.5, 36).
    EXPECT_NE(ps.find("%%PageBoundingBox: 197 706 398 806"), std::string::npos)
        << ps.substr(0, 600);
    EXPECT_NE(ps.find("%%EOF"), std::string::npos);
}

// Uses the shell's command -v, whose exit status is 0 only when the program is found.
bool HaveCommand(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// Collects the command's whole standard output in 256-byte pieces; gives an empty string if popen
// fails, and ignores the exit status.
std::string CommandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        ::pclose(pipe);
    }
    return output;
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The value after "name:" on its line of pdfinfo's output, without the spaces before it.
std::string InfoField(const std::string& info, const std::string& name) {
    // Finds the first "name:"; "Pages:" and "Page size:" cannot match each other.
    const auto start = info.find(name + ":");
    if (start == std::string::npos) {
        return {};
    }
    // Skips the padding pdfinfo puts after the colon, so "Pages:          1" gives "1".
    const auto value = info.find_first_not_of(' ', start + name.size() + 1);
    return info.substr(value, info.find('\n', value) - value);
}

// A binary PPM as pdftoppm writes it; an empty picture when it cannot be read.
Image ReadPpm(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    // Consumes the single whitespace byte after the maximum value; without it the first pixel's
    // red byte would be read one byte late.
    in.get();
    // Accepts only binary 8-bit P6 with a positive size.
    if (!in || magic != "P6" || maxValue != 255 || width <= 0 || height <= 0) {
        return {};
    }
    Image image(width, height);
    std::vector<char> rgb(std::size_t(width) * 3);
    // A short read ends the loop, leaving the remaining rows as the new Image holds them.
    for (int y = 0; y < height && in.read(rgb.data(), std::streamsize(rgb.size())); ++y) {
        for (int x = 0; x < width; ++x) {
            // The file stores red, green, blue; Bgr takes them in reverse.
            test::SetPixel(image, x, y,
                           {std::uint8_t(rgb[x * 3 + 2]), std::uint8_t(rgb[x * 3 + 1]),
                            std::uint8_t(rgb[x * 3])});
        }
    }
    return image;
}

// Each channel may differ by up to 8.
bool Near(Bgr a, Bgr b) {
    return std::abs(a.blue - b.blue) <= 8 && std::abs(a.green - b.green) <= 8 &&
           std::abs(a.red - b.red) <= 8;
}

TEST(PdfWriterTest, RendersThePictureOnOneA4PageCentredAtTheTop) {
    // Skipped rather than failed where poppler's tools are absent.
    if (!HaveCommand("pdftoppm") || !HaveCommand("pdfinfo")) {
        GTEST_SKIP() << "poppler's pdftoppm and pdfinfo are not installed";
    }
    struct Case {
        const char* name;
        int width, height, dpi;
    };
    // 2092 pixels at 72 dpi is four times the 523-point width, so the picture is shrunk to 523 x
    // 100.
    const Case cases[] = {
        {"at its size", 200, 100, 72},
        {"at 144 dpi", 300, 400, 144},
        {"shrunk to the page width", 2092, 400, 72},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One file name reused for every case, overwritten each time.
        const auto pdf = dir / "page.pdf";
        WriteFile(pdf, EncodePdf(Quarters(c.width, c.height), c.dpi));

        const std::string info = CommandOutput("pdfinfo '" + pdf.string() + "'");
        EXPECT_EQ(InfoField(info, "Pages"), "1");
        // pdfinfo may append a paper name after the size, so only the start is compared.
        EXPECT_EQ(InfoField(info, "Page size").rfind("595 x 842 pts", 0), 0u) << info;

        // At 72 dpi one pixel of the rendering is one point of the page.
        ASSERT_EQ(std::system(("pdftoppm -r 72 -singlefile '" + pdf.string() + "' '" +
                               (dir / "page").string() + "'")
                                  .c_str()),
                  0);
        // With -singlefile, pdftoppm writes the page to the given name plus ".ppm".
        const Image page = ReadPpm(dir / "page.ppm");
        ASSERT_EQ(page.width(), 595);
        ASSERT_EQ(page.height(), 842);

        // The same placement the writer is expected to use; its y runs down from the top, as the
        // PPM's rows do.
        const PagePlacement p = PlaceOnPage(c.width, c.height, c.dpi);
        // Samples at fractions of the placed picture; 0.25 and 0.75 are the centres of the four
        // quarters, clear of their edges.
        const auto at = [&](double fx, double fy) {
            return PixelAt(page, int(p.x + p.width * fx), int(p.y + p.height * fy));
        };
        EXPECT_PRED2(Near, at(0.25, 0.25), kRed);
        EXPECT_PRED2(Near, at(0.75, 0.25), kGreen);
        EXPECT_PRED2(Near, at(0.25, 0.75), kBlue);
        EXPECT_PRED2(Near, at(0.75, 0.75), kYellow);
        // 18 points down lies in the 36-point top margin, and 10 points left of or below the
        // picture is paper; all must be white.
        EXPECT_PRED2(Near, PixelAt(page, int(p.x + p.width / 2), 18), kWhite);
        EXPECT_PRED2(Near, PixelAt(page, int(p.x) - 10, int(p.y + p.height / 2)), kWhite);
        EXPECT_PRED2(Near, PixelAt(page, int(p.x + p.width / 2), int(p.y + p.height) + 10), kWhite);
    }
}

TEST(PageWritersTest, RefusePicturesTheyCannotPlace) {
    struct Case {
        const char* name;
        std::function<Bytes(const Image&, int)> encode;
    };
    // Both writers share the signature (Image, dpi) and are checked with the same two inputs.
    const Case writers[] = {{"PostScript", &EncodePostScript}, {"PDF", &EncodePdf}};
    for (const Case& writer : writers) {
        SCOPED_TRACE(writer.name);
        // An empty picture cannot be placed.
        EXPECT_THROW(writer.encode(Image{}, 72), Error);
        // Wider than cairo's image surfaces go.
        EXPECT_THROW(writer.encode(Image(Image::kMaxSide, 1), 72), Error);
    }
}

}  // namespace
}  // namespace rw
