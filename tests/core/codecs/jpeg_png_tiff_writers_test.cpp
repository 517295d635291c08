/*
 * Encodes pictures with EncodeJpeg, EncodePng and EncodeTiff and checks the results with libjpeg,
 * libpng and libtiff directly. It checks what each file stores (colour space, markers, chunks,
 * tags, resolution) and how close its decoded pixels are to the source picture. Shared helpers
 * build a smooth test picture, derive the grey or reduced-colour picture a writer should produce,
 * and measure mean and largest per-byte difference. Colour reduction expectations come from
 * ReduceColours and ExpandIndexed, so the writers are checked against that same reduction. TIFF
 * files are written under distinct names and opened read-only, so earlier handles stay valid while
 * later cases run.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// After <cstdio>: jpeglib.h uses FILE and size_t without declaring them.
#include <jpeglib.h>

#include "core/base/error.h"
#include "core/codecs/colour_reduction.h"
#include "core/codecs/picture_encoders.h"
#include "temp_dir.h"
#include "test_image.h"

namespace rw {
namespace {

using test::Bgr;
using test::PixelAt;
using test::SetPixel;

// Gradients in every channel, black in one corner: a picture JPEG can keep
// close, with dark and bright, grey and saturated areas.
Image SmoothImage(int width, int height) {
    // The first channel runs with x, the second with y and the third with x + y, each scaled to
    // 0..255, so (0,0) is black. For example, with width 96 and x = 48 the first channel is 48 *
    // 255 / 95 = 128.
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            SetPixel(image, x, y,
                     {static_cast<std::uint8_t>(x * 255 / (width - 1)),
                      static_cast<std::uint8_t>(y * 255 / (height - 1)),
                      static_cast<std::uint8_t>((x + y) * 255 / (width + height - 2))});
        }
    }
    return image;
}

std::uint8_t Luminance(Bgr c) {
    // The weights 29, 150 and 77 sum to 256, so >> 8 divides by 256 and the + 128 rounds. White
    // gives (256 * 255 + 128) >> 8 = 255.
    return static_cast<std::uint8_t>((29 * c.blue + 150 * c.green + 77 * c.red + 128) >> 8);
}

// Gives the picture a grey-only writer should produce: each pixel's Luminance in all three
// channels.
Image GreyOf(const Image& image) {
    Image grey(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const std::uint8_t v = Luminance(PixelAt(image, x, y));
            SetPixel(grey, x, y, {v, v, v});
        }
    }
    return grey;
}

struct Difference {
    double mean = 0;
    int most = 0;
};

// Compares every byte of both pictures' rows, three per pixel. It returns the mean absolute
// difference over width * height * 3 bytes and the largest single difference.
Difference Compare(const Image& a, const Image& b) {
    Difference d;
    if (a.width() != b.width() || a.height() != b.height()) {
        ADD_FAILURE() << "sizes differ";
        // A size mismatch records a failure and returns the worst possible difference, so any
        // threshold the caller checks also fails.
        return {255, 255};
    }
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int i = 0; i < a.width() * 3; ++i) {
            const int e = std::abs(a.row(y)[i] - b.row(y)[i]);
            sum += e;
            d.most = std::max(d.most, e);
        }
    }
    d.mean = sum / (3.0 * a.width() * a.height());
    return d;
}

std::uint32_t Get32(const std::uint8_t* p, bool bigEndian) {
    return bigEndian ? (std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3])
                     : (std::uint32_t{p[3]} << 24 | p[2] << 16 | p[1] << 8 | p[0]);
}

// ------------------------------------------------------------------- JPEG

struct JpegRead {
    J_COLOR_SPACE colourSpace = JCS_UNKNOWN;
    int components = 0;
    bool jfif = false;
    int densityUnit = 0;
    int xDensity = 0;
    int yDensity = 0;
    bool adobe = false;
    int adobeTransform = -1;
    int exifDpi = 0;  // from an Exif resolution, 0 when there is none
    bool progressive = false;
    Image pixels;  // inverted CMYK turned back into colours as readers do
};

// pub must stay the first member, so the jpeg_error_mgr pointer libjpeg holds can be cast back to
// the whole struct in JumpOut.
struct JumpingError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Replaces libjpeg's error exit, which would end the process, with a jump back to the setjmp in
// DecodeJpeg.
void JumpOut(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JumpingError*>(cinfo->err)->jump, 1);
}

// XResolution from a little-endian Exif block holding whole dots per inch.
int ExifDpi(const std::uint8_t* data, unsigned size) {
    // Needs the 6-byte "Exif\0\0" prefix followed by a little-endian "II" TIFF header. Other
    // blocks give 0.
    if (size < 14 || std::memcmp(data, "Exif\0\0II", 8) != 0) {
        return 0;
    }
    const std::uint8_t* tiff = data + 6;
    // Bytes 4..7 of the TIFF header hold the first IFD's offset from the TIFF header start. The
    // IFD is a 2-byte entry count followed by 12-byte entries.
    const std::uint8_t* ifd = tiff + Get32(tiff + 4, false);
    const int entries = ifd[0] | ifd[1] << 8;
    for (int i = 0; i < entries; ++i) {
        const std::uint8_t* e = ifd + 2 + 12 * i;
        // Tag 0x011A is XResolution, a rational whose value offset points to numerator and
        // denominator; 300/1 gives 300.
        if ((e[0] | e[1] << 8) == 0x011A) {
            const std::uint8_t* rational = tiff + Get32(e + 8, false);
            return static_cast<int>(Get32(rational, false) / Get32(rational + 4, false));
        }
    }
    return 0;
}

// Holds nothing with a destructor after the setjmp; `read` lives with the caller.
bool DecodeJpeg(const Bytes& bytes, JpegRead* read) {
    // Everything libjpeg allocates is released by jpeg_destroy_decompress on both the error path
    // and the success path.
    jpeg_decompress_struct cinfo{};
    JumpingError err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JumpOut;
    // Errors from any later libjpeg call land here through JumpOut.
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // Keeps APP1 segments up to their maximum length, so Exif blocks appear in marker_list after
    // the header is read.
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    read->colourSpace = cinfo.jpeg_color_space;
    read->components = cinfo.num_components;
    read->jfif = cinfo.saw_JFIF_marker;
    read->densityUnit = cinfo.density_unit;
    read->xDensity = cinfo.X_density;
    read->yDensity = cinfo.Y_density;
    read->adobe = cinfo.saw_Adobe_marker;
    read->adobeTransform = cinfo.saw_Adobe_marker ? cinfo.Adobe_transform : -1;
    read->progressive = cinfo.progressive_mode;
    // Each saved APP1 marker overwrites exifDpi, so the last one decides; a non-Exif APP1 after an
    // Exif one resets it to 0.
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
        read->exifDpi = ExifDpi(m->data, m->data_length);
    }
    const bool cmyk = cinfo.num_components == 4;
    // JCS_EXT_BGR decodes straight into Image rows in their blue-green-red order. Four-component
    // files are read as CMYK into a scratch row instead.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    read->pixels =
        Image(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    // Four bytes per pixel is enough for a CMYK row.
    std::vector<std::uint8_t> row(cinfo.output_width * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        JSAMPROW out = cmyk ? row.data() : read->pixels.row(y);
        jpeg_read_scanlines(&cinfo, &out, 1);
        for (int x = 0; cmyk && x < read->pixels.width(); ++x) {
            const std::uint8_t* p = &row[x * 4];
            // The files hold inverted CMYK, where 255 means no ink, so each channel times K over
            // 255 is the light left. C = 0 with M, Y and K at 255 gives red 0, green 255, blue
            // 255: cyan.
            auto ink = [&](int i) { return static_cast<std::uint8_t>(p[i] * p[3] / 255); };
            SetPixel(read->pixels, x, y, {ink(2), ink(1), ink(0)});
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

JpegRead ReadJpeg(const Bytes& bytes) {
    JpegRead read;
    // A failed decode is recorded here, but the partly filled result is still returned, so later
    // checks report as well.
    EXPECT_TRUE(DecodeJpeg(bytes, &read)) << "libjpeg cannot read the file";
    return read;
}

// Scans every byte pair for 0xFF followed by marker; entropy-coded data stuffs a 0x00 after each
// 0xFF, so a match there cannot happen.
bool HasMarker(const Bytes& bytes, std::uint8_t marker) {
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == marker) {
            return true;
        }
    }
    return false;
}

// Per colour space: what libjpeg reports as stored, whether JFIF or an Adobe marker with which
// transform is written, and how close the decoded picture is. Grey output is compared with GreyOf.
TEST(JpegWriterTest, StoresEachColourSpaceAsAskedAndDecodesCloseToThePicture) {
    struct Row {
        JpegColourSpace asked;
        J_COLOR_SPACE stored;
        int components;
        bool jfif;
        int adobeTransform;  // -1: no Adobe marker
        bool grey;
        double meanError;
    };
    // Only grey and YCbCr carry JFIF. RGB and CMYK carry an Adobe marker with transform 0, YCCK
    // with transform 2.
    const Row rows[] = {
        {JpegColourSpace::RGB, JCS_RGB, 3, false, 0, false, 2.0},
        {JpegColourSpace::GrayScale, JCS_GRAYSCALE, 1, true, -1, true, 2.0},
        {JpegColourSpace::YCbCr, JCS_YCbCr, 3, true, -1, false, 2.0},
        {JpegColourSpace::CMYK, JCS_CMYK, 4, false, 0, false, 3.0},
        {JpegColourSpace::YCbCrK, JCS_YCCK, 4, false, 2, false, 3.0},
    };
    const Image image = SmoothImage(96, 80);
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.asked));
        JpegParams params;
        params.quality = 90;
        params.colourSpace = row.asked;
        const JpegRead read = ReadJpeg(EncodeJpeg(image, 300, params));
        EXPECT_EQ(read.colourSpace, row.stored);
        EXPECT_EQ(read.components, row.components);
        EXPECT_EQ(read.jfif, row.jfif);
        EXPECT_EQ(read.adobeTransform, row.adobeTransform);
        // JFIF holds the density; the files JFIF does not allow hold it in Exif.
        if (row.jfif) {
            EXPECT_EQ(read.densityUnit, 1);
            EXPECT_EQ(read.xDensity, 300);
            EXPECT_EQ(read.yDensity, 300);
        } else {
            EXPECT_EQ(read.exifDpi, 300);
        }
        // The largest single difference stays under 40 for every colour space, while the mean
        // threshold differs per row.
        const Difference d = Compare(read.pixels, row.grey ? GreyOf(image) : image);
        EXPECT_LT(d.mean, row.meanError);
        EXPECT_LT(d.most, 40);
    }
}

TEST(JpegWriterTest, CodingChoicesAllDecodeToThePicture) {
    struct Row {
        JpegDctMethod dct;
        bool optimalHuffman;
        int smoothing;
        bool progressive;
    };
    const Row rows[] = {
        {JpegDctMethod::ISLOW, false, 0, false},  {JpegDctMethod::IFAST, true, 0, false},
        {JpegDctMethod::FLOAT, false, 0, true},   {JpegDctMethod::ISLOW, true, 100, true},
        {JpegDctMethod::ISLOW, false, 50, false},
    };
    const Image image = SmoothImage(64, 48);
    for (const Row& row : rows) {
        // The row's index, by pointer difference from the array start, names the failing row.
        SCOPED_TRACE(static_cast<int>(&row - rows));
        JpegParams params;
        params.quality = 90;
        params.colourSpace = JpegColourSpace::YCbCr;
        params.dctMethod = row.dct;
        params.optimalHuffman = row.optimalHuffman;
        params.smoothing = row.smoothing;
        params.progressive = row.progressive;
        const Bytes bytes = EncodeJpeg(image, 96, params);
        // SOF2 starts a progressive frame, SOF0 a baseline one.
        EXPECT_EQ(HasMarker(bytes, 0xC2), row.progressive);
        EXPECT_EQ(HasMarker(bytes, 0xC0), !row.progressive);
        const JpegRead read = ReadJpeg(bytes);
        EXPECT_EQ(read.progressive, row.progressive);
        EXPECT_LT(Compare(read.pixels, image).mean, 2.5);
    }
}

TEST(JpegWriterTest, QualityTradesSizeForFidelity) {
    const Image image = test::PatternImage(64, 64);
    JpegParams params;
    params.colourSpace = JpegColourSpace::YCbCr;
    params.quality = 10;
    const Bytes low = EncodeJpeg(image, 96, params);
    params.quality = 100;
    const Bytes high = EncodeJpeg(image, 96, params);
    // Quality 100 must at least double the file size of quality 10 on the same picture, and also
    // lower the mean error.
    EXPECT_GT(high.size(), low.size() * 2);
    EXPECT_LT(Compare(ReadJpeg(high).pixels, image).mean,
              Compare(ReadJpeg(low).pixels, image).mean);
    // Out-of-range values are brought into 0..100.
    params.quality = 1000;
    // Equality with the quality-100 bytes shows 1000 is clamped to 100. It also relies on the
    // encoder giving the same bytes for the same input.
    EXPECT_EQ(EncodeJpeg(image, 96, params), high);
}

TEST(JpegWriterTest, DensityIsTheClampedDpi) {
    const Image image = SmoothImage(16, 16);
    // dpi 0 is stored as 1 and 100000 as 65535, the largest 16-bit density. The same clamping
    // holds for the JFIF density (YCbCr) and the Exif resolution (RGB).
    for (const auto& [dpi, stored] : {std::pair{0, 1}, {72, 72}, {100000, 65535}}) {
        SCOPED_TRACE(dpi);
        JpegParams params;
        params.colourSpace = JpegColourSpace::YCbCr;
        EXPECT_EQ(ReadJpeg(EncodeJpeg(image, dpi, params)).xDensity, stored);
        params.colourSpace = JpegColourSpace::RGB;
        EXPECT_EQ(ReadJpeg(EncodeJpeg(image, dpi, params)).exifDpi, stored);
    }
}

// -------------------------------------------------------------------- PNG

struct PngChunks {
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colourType = -1;
    int interlace = -1;
    int paletteEntries = 0;
    bool phys = false;
    std::uint32_t perMetreX = 0;
    std::uint32_t perMetreY = 0;
    int physUnit = -1;
    std::vector<std::uint8_t> background;  // bKGD contents
};

// Starts after the 8-byte PNG signature. Each chunk is a 4-byte big-endian length, a 4-byte type,
// the data and a 4-byte CRC, hence the step of 12 + length.
PngChunks ReadChunks(const Bytes& bytes) {
    PngChunks chunks;
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::uint32_t length = Get32(&bytes[at], true);
        const std::string type(bytes.begin() + at + 4, bytes.begin() + at + 8);
        const std::uint8_t* data = &bytes[at + 8];
        if (type == "IHDR") {
            chunks.width = static_cast<int>(Get32(data, true));
            chunks.height = static_cast<int>(Get32(data + 4, true));
            chunks.bitDepth = data[8];
            chunks.colourType = data[9];
            // IHDR byte 12 is the interlace method; bytes 10 and 11 are the compression and filter
            // methods.
            chunks.interlace = data[12];
        } else if (type == "PLTE") {
            // Palette entries are three bytes each, so a 6-byte PLTE has 2 entries.
            chunks.paletteEntries = static_cast<int>(length / 3);
        } else if (type == "pHYs") {
            chunks.phys = true;
            chunks.perMetreX = Get32(data, true);
            chunks.perMetreY = Get32(data + 4, true);
            chunks.physUnit = data[8];
        } else if (type == "bKGD") {
            chunks.background.assign(data, data + length);
        }
        at += 12 + length;
    }
    return chunks;
}

// Uses libpng's simplified API with BGR output, so rows land directly in Image's layout at its
// stride. A file libpng cannot open gives an empty Image and a recorded failure.
Image DecodePng(const Bytes& bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        ADD_FAILURE() << "libpng cannot read the file: " << png.message;
        return {};
    }
    png.format = PNG_FORMAT_BGR;
    Image image(static_cast<int>(png.width), static_cast<int>(png.height));
    if (!png_image_finish_read(&png, nullptr, image.bits(), static_cast<png_int_32>(image.stride()),
                               nullptr)) {
        ADD_FAILURE() << "libpng cannot decode the file: " << png.message;
    }
    png_image_free(&png);
    return image;
}

// Each depth is {samples, bits per sample}. Any single-sample depth of 1, 4 or 8 bits, and {3,1},
// gives a palette of at most 2^bits colours. {3,8}, {0,0} and {1,16} give 8-bit RGB.
TEST(PngWriterTest, DepthDecidesColourTypeAndPixels) {
    struct Row {
        ColourDepth depth;
        int colourType;
        int bitDepth;
        int colours;  // 0: the picture exactly
    };
    const Row rows[] = {
        {{1, 1}, PNG_COLOR_TYPE_PALETTE, 1, 2},  {{3, 1}, PNG_COLOR_TYPE_PALETTE, 1, 2},
        {{1, 4}, PNG_COLOR_TYPE_PALETTE, 4, 16}, {{1, 8}, PNG_COLOR_TYPE_PALETTE, 8, 256},
        {{3, 8}, PNG_COLOR_TYPE_RGB, 8, 0},      {{0, 0}, PNG_COLOR_TYPE_RGB, 8, 0},
        {{1, 16}, PNG_COLOR_TYPE_RGB, 8, 0},
    };
    // At 1 bit, 37 pixels need 5 bytes with 3 bits left over, and at 4 bits 19 bytes with 4 bits
    // left over.
    const Image image = test::PatternImage(37, 23);  // odd width: rows end mid-byte
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.depth.samplesPerPixel << "x" << row.depth.bitsPerSample);
        const Bytes bytes = EncodePng(image, 96, row.depth, {});
        const PngChunks chunks = ReadChunks(bytes);
        EXPECT_EQ(chunks.width, 37);
        EXPECT_EQ(chunks.height, 23);
        EXPECT_EQ(chunks.colourType, row.colourType);
        EXPECT_EQ(chunks.bitDepth, row.bitDepth);
        EXPECT_LE(chunks.paletteEntries, row.colours);
        // Paletted files must decode to exactly the picture ReduceColours and ExpandIndexed make,
        // not just something close.
        const Image expected =
            row.colours == 0 ? image : ExpandIndexed(ReduceColours(image, row.colours));
        EXPECT_EQ(DecodePng(bytes), expected);
    }
}

TEST(PngWriterTest, WritesInterlaceResolutionAndBackground) {
    const Image image = test::PatternImage(19, 11);
    PngParams params;
    params.interlaced = true;
    params.background = {250, 10, 20};

    const Bytes colour = EncodePng(image, 300, {3, 8}, params);
    const PngChunks chunks = ReadChunks(colour);
    EXPECT_EQ(chunks.interlace, 1);  // Adam7
    EXPECT_TRUE(chunks.phys);
    EXPECT_EQ(chunks.physUnit, 1);  // metres
    // 300 dpi is 300 / 0.0254 = 11811.02 pixels per metre, stored as 11811.
    EXPECT_EQ(chunks.perMetreX, 11811u);
    EXPECT_EQ(chunks.perMetreY, 11811u);
    // An RGB bKGD holds three big-endian 16-bit samples in red, green, blue order, so 250, 10, 20
    // become 0 250 0 10 0 20.
    EXPECT_EQ(chunks.background, (std::vector<std::uint8_t>{0, 250, 0, 10, 0, 20}));
    EXPECT_EQ(DecodePng(colour), image);

    // Black and white: the background is the index of the nearest entry, white.
    const Bytes bilevel = EncodePng(image, 0, {1, 1}, {.background = {240, 240, 240}});
    const IndexedImage reduced = ReduceColours(image, 2);
    const PngChunks bilevelChunks = ReadChunks(bilevel);
    ASSERT_EQ(bilevelChunks.background.size(), 1u);
    // A paletted bKGD is one byte: a palette index. It must point to the white entry of the
    // two-colour reduction.
    EXPECT_EQ(reduced.palette.at(bilevelChunks.background[0]), (Rgb{255, 255, 255}));
    // dpi 0 is stored as 1 dpi: 1 / 0.0254 = 39.37, so 39 per metre.
    EXPECT_EQ(bilevelChunks.perMetreX, 39u);  // 1 dpi, the least there is
    EXPECT_EQ(bilevelChunks.interlace, 0);
}

TEST(PngWriterTest, FiltersAndLevelsKeepEveryPixel) {
    const Image image = SmoothImage(120, 90);
    const Image reduced = ExpandIndexed(ReduceColours(image, 256));
    // Indexed by compression level; only levels 0 and 9 with the PAETH filter are filled and
    // compared.
    std::size_t sizeAtLevel[10] = {};
    for (PngFilter filter : {PngFilter::NONE, PngFilter::SUB, PngFilter::PAETH}) {
        for (int level : {0, 6, 9}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(filter) << " level " << level);
            PngParams params;
            params.filter = filter;
            params.compressionLevel = level;
            const Bytes colour = EncodePng(image, 96, {3, 8}, params);
            EXPECT_EQ(DecodePng(colour), image);
            if (level == 9) {
                // The 8-bit palette round trip is checked once per filter, at level 9.
                EXPECT_EQ(DecodePng(EncodePng(image, 96, {1, 8}, params)), reduced);
            }
            if (filter == PngFilter::PAETH) {
                sizeAtLevel[level] = colour.size();
            }
        }
    }
    // At level 9 the PAETH output must be under half its size at level 0.
    EXPECT_LT(sizeAtLevel[9], sizeAtLevel[0] / 2);
}

TEST(JpegPngTiffWritersTest, RefuseAnEmptyPicture) {
    const Image empty;
    // A default-constructed Image is refused with Error by all three writers.
    EXPECT_THROW(EncodeJpeg(empty, 96, {}), Error);
    EXPECT_THROW(EncodePng(empty, 96, {3, 8}, {}), Error);
    EXPECT_THROW(EncodeTiff(empty, 96, {3, 8}, {}), Error);
}

// ------------------------------------------------------------------- TIFF

struct TiffCloser {
    // Lets unique_ptr close a TIFF handle with TIFFClose when it goes out of scope.
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// Each file under its own name, so earlier ones stay open and unchanged.
TiffPtr OpenTiff(const test::TempDir& dir, const Bytes& bytes) {
    // The counter gives picture1.tif, picture2.tif and so on across all tests in the process.
    static int count = 0;
    const auto path = dir / ("picture" + std::to_string(++count) + ".tif");
    // The temporary stream is flushed and closed at the end of this statement, before TIFFOpen
    // reads the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // TIFFOpen returns null on failure, which callers check with ASSERT_TRUE or would dereference.
    return TiffPtr(TIFFOpen(path.c_str(), "r"));
}

std::uint32_t Tag32(TIFF* tif, ttag_t tag) {
    std::uint32_t v = 0;
    // Gives libtiff's default when the tag is absent, and 0 when there is neither a value nor a
    // default. The tag's stored type must be 32 bits.
    TIFFGetFieldDefaulted(tif, tag, &v);
    return v;
}

std::uint16_t Tag16(TIFF* tif, ttag_t tag) {
    std::uint16_t v = 0;
    TIFFGetFieldDefaulted(tif, tag, &v);
    return v;
}

// The picture as libtiff's RGBA reader shows it.
Image ReadRgba(TIFF* tif) {
    const int width = static_cast<int>(Tag32(tif, TIFFTAG_IMAGEWIDTH));
    const int height = static_cast<int>(Tag32(tif, TIFFTAG_IMAGELENGTH));
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
    // ORIENTATION_TOPLEFT puts row 0 at the top. Each raster word packs R, G, B and A, unpacked
    // below with TIFFGetR/G/B into the blue-green-red pixel.
    if (!TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
        ADD_FAILURE() << "libtiff cannot decode the picture";
        return {};
    }
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = raster[static_cast<std::size_t>(y) * width + x];
            SetPixel(
                image, x, y,
                {static_cast<std::uint8_t>(TIFFGetB(p)), static_cast<std::uint8_t>(TIFFGetG(p)),
                 static_cast<std::uint8_t>(TIFFGetR(p))});
        }
    }
    return image;
}

// Grey levels of `bits` as a reader widens them back to 8 bits.
Image GreyAtBits(const Image& image, int bits) {
    Image grey = GreyOf(image);
    // Keeps the top bits of each grey level, then scales 0..2^bits-1 back to 0..255. With 4 bits,
    // 200 becomes 200 >> 4 = 12, then 12 * 255 / 15 = 204.
    const int levels = (1 << bits) - 1;
    for (int y = 0; y < grey.height(); ++y) {
        for (int i = 0; i < grey.width() * 3; ++i) {
            grey.row(y)[i] =
                static_cast<std::uint8_t>((grey.row(y)[i] >> (8 - bits)) * 255 / levels);
        }
    }
    return grey;
}

// How a row's decoded picture is judged: equal to the source, to its grey or reduced form, or
// within a mean error (Close).
enum class Expect { Exact, Grey, Grey4, BlackWhite, Palette16, Palette256, Close };

TEST(TiffWriterTest, WritesEachCompressionAndPhotometricReadably) {
    using C = TiffCompression;
    using P = TiffPhotometric;
    constexpr std::uint16_t kNone = COMPRESSION_NONE, kLzw = COMPRESSION_LZW,
                            kPackBits = COMPRESSION_PACKBITS, kRle = COMPRESSION_CCITTRLE,
                            kFax3 = COMPRESSION_CCITTFAX3, kFax4 = COMPRESSION_CCITTFAX4,
                            kJpeg = COMPRESSION_JPEG;
    constexpr std::uint16_t kBlack0 = PHOTOMETRIC_MINISBLACK, kWhite0 = PHOTOMETRIC_MINISWHITE,
                            kRgb = PHOTOMETRIC_RGB, kPalette = PHOTOMETRIC_PALETTE,
                            kCmyk = PHOTOMETRIC_SEPARATED, kYCbCr = PHOTOMETRIC_YCBCR,
                            kLab = PHOTOMETRIC_CIELAB;
    struct Stored {
        std::uint16_t compression, photometric, samples, bits;
    };
    struct Row {
        TiffParams params;
        ColourDepth depth;
        Stored stored;
        Expect expect;
        double meanError = 0;  // for Close
    };
    // Each row pairs the requested compression, photometric and depth with the tags libtiff must
    // find stored. Rows whose request is overridden show it in stored: fax codings force 1-bit
    // white-is-zero, and JPEG forces 8 bits and no palette.
    const Row rows[] = {
        {{C::UNCOMPRESSED, P::RGB}, {3, 8}, {kNone, kRgb, 3, 8}, Expect::Exact},
        {{C::LZW, P::RGB}, {3, 8}, {kLzw, kRgb, 3, 8}, Expect::Exact},
        {{C::PACKBITS, P::RGB}, {3, 8}, {kPackBits, kRgb, 3, 8}, Expect::Exact},
        {{C::UNCOMPRESSED, P::BLACKISZERO}, {1, 8}, {kNone, kBlack0, 1, 8}, Expect::Grey},
        {{C::LZW, P::WHITEISZERO}, {1, 8}, {kLzw, kWhite0, 1, 8}, Expect::Grey},
        {{C::PACKBITS, P::WHITEISZERO}, {1, 4}, {kPackBits, kWhite0, 1, 4}, Expect::Grey4},
        {{C::UNCOMPRESSED, P::BLACKISZERO}, {1, 16}, {kNone, kBlack0, 1, 16}, Expect::Grey},
        {{C::LZW, P::BLACKISZERO}, {1, 1}, {kLzw, kBlack0, 1, 1}, Expect::BlackWhite},
        {{C::CCITT1D, P::WHITEISZERO}, {1, 1}, {kRle, kWhite0, 1, 1}, Expect::BlackWhite},
        {{C::G3FAX1D, P::BLACKISZERO}, {1, 1}, {kFax3, kBlack0, 1, 1}, Expect::BlackWhite},
        {{C::G3FAX2D, P::WHITEISZERO}, {1, 1}, {kFax3, kWhite0, 1, 1}, Expect::BlackWhite},
        // The fax codings hold black and white whatever was asked.
        {{C::G4FAX, P::RGB}, {3, 8}, {kFax4, kWhite0, 1, 1}, Expect::BlackWhite},
        {{C::LZW, P::RGBPALETTE}, {1, 8}, {kLzw, kPalette, 1, 8}, Expect::Palette256},
        {{C::UNCOMPRESSED, P::RGBPALETTE}, {1, 4}, {kNone, kPalette, 1, 4}, Expect::Palette16},
        {{C::UNCOMPRESSED, P::CMYK}, {4, 8}, {kNone, kCmyk, 4, 8}, Expect::Close, 0.5},
        {{C::LZW, P::YCBCR}, {3, 8}, {kLzw, kYCbCr, 3, 8}, Expect::Close, 0.5},
        // libtiff's reader turns L*a*b* into sRGB with a plain 2.2 gamma.
        {{C::UNCOMPRESSED, P::CIELAB}, {3, 8}, {kNone, kLab, 3, 8}, Expect::Close, 6.0},
        {{C::JPEG, P::RGB}, {3, 8}, {kJpeg, kRgb, 3, 8}, Expect::Close, 2.5},
        {{C::JPEG, P::YCBCR}, {3, 8}, {kJpeg, kYCbCr, 3, 8}, Expect::Close, 2.5},
        {{C::OLDJPEG, P::YCBCR}, {3, 8}, {kJpeg, kYCbCr, 3, 8}, Expect::Close, 2.5},
        {{C::JPEG, P::CMYK}, {4, 8}, {kJpeg, kCmyk, 4, 8}, Expect::Close, 2.5},
        // JPEG holds neither palettes nor fewer than 8 bits.
        {{C::JPEG, P::RGBPALETTE}, {1, 8}, {kJpeg, kRgb, 3, 8}, Expect::Close, 2.5},
        {{C::JPEG, P::WHITEISZERO}, {1, 1}, {kJpeg, kWhite0, 1, 8}, Expect::Close, 2.5},
    };
    // More rows than one strip of 64 KB holds for 24 bits.
    const Image image = SmoothImage(300, 100);
    const Image blackWhite = ExpandIndexed(ReduceColours(image, 2));
    test::TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "compression " << static_cast<int>(row.params.compression)
                     << ", photometric " << static_cast<int>(row.params.photometric));
        const TiffPtr tif = OpenTiff(dir, EncodeTiff(image, 300, row.depth, row.params));
        ASSERT_TRUE(tif);
        EXPECT_EQ(Tag32(tif.get(), TIFFTAG_IMAGEWIDTH), 300u);
        EXPECT_EQ(Tag32(tif.get(), TIFFTAG_IMAGELENGTH), 100u);
        EXPECT_EQ(Tag16(tif.get(), TIFFTAG_COMPRESSION), row.stored.compression);
        EXPECT_EQ(Tag16(tif.get(), TIFFTAG_PHOTOMETRIC), row.stored.photometric);
        EXPECT_EQ(Tag16(tif.get(), TIFFTAG_SAMPLESPERPIXEL), row.stored.samples);
        EXPECT_EQ(Tag16(tif.get(), TIFFTAG_BITSPERSAMPLE), row.stored.bits);
        EXPECT_EQ(Tag16(tif.get(), TIFFTAG_RESOLUTIONUNIT), RESUNIT_INCH);
        float xResolution = 0;
        // XResolution comes back from libtiff as a float, so it is read with TIFFGetField into a
        // float.
        TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &xResolution);
        EXPECT_EQ(xResolution, 300.0F);
        const std::uint64_t rowBytes = static_cast<std::uint64_t>(TIFFScanlineSize64(tif.get()));
        // Strips may exceed 64 KB by up to 16 rows, which leaves room for JPEG strips rounded up
        // to a multiple of 16 rows.
        EXPECT_LE(Tag32(tif.get(), TIFFTAG_ROWSPERSTRIP) * rowBytes, 64u * 1024 + 16 * rowBytes);

        const Image read = ReadRgba(tif.get());
        switch (row.expect) {
            case Expect::Exact:
                EXPECT_EQ(read, image);
                break;
            case Expect::Grey:
                EXPECT_EQ(read, GreyOf(image));
                break;
            case Expect::Grey4:
                EXPECT_EQ(read, GreyAtBits(image, 4));
                break;
            case Expect::BlackWhite:
                EXPECT_EQ(read, blackWhite);
                break;
            case Expect::Palette16:
                EXPECT_EQ(read, ExpandIndexed(ReduceColours(image, 16)));
                break;
            case Expect::Palette256:
                EXPECT_EQ(read, ExpandIndexed(ReduceColours(image, 256)));
                break;
            case Expect::Close: {
                const Image& expected =
                    row.stored.photometric == PHOTOMETRIC_MINISWHITE ? GreyOf(image) : image;
                const Difference d = Compare(read, expected);
                EXPECT_LT(d.mean, row.meanError);
                EXPECT_LT(d.most, 40);
                break;
            }
        }
    }
}

TEST(TiffWriterTest, CodingTagsFollowTheChoice) {
    const Image image = SmoothImage(40, 40);
    test::TempDir dir;
    {
        const TiffPtr fax1 =
            OpenTiff(dir, EncodeTiff(image, 96, {1, 1}, {TiffCompression::G3FAX1D}));
        // 1D Group 3 sets no options; 2D Group 3 sets the 2D-encoding bit.
        EXPECT_EQ(Tag32(fax1.get(), TIFFTAG_GROUP3OPTIONS), 0u);
        const TiffPtr fax2 =
            OpenTiff(dir, EncodeTiff(image, 96, {1, 1}, {TiffCompression::G3FAX2D}));
        EXPECT_EQ(Tag32(fax2.get(), TIFFTAG_GROUP3OPTIONS),
                  static_cast<std::uint32_t>(GROUP3OPT_2DENCODING));
    }
    // JPEG-compressed YCbCr is subsampled 2 x 2, LZW YCbCr 1 x 1.
    for (auto [compression, horizontal] :
         {std::pair{TiffCompression::JPEG, 2}, {TiffCompression::LZW, 1}}) {
        SCOPED_TRACE(static_cast<int>(compression));
        const TiffPtr tif =
            OpenTiff(dir, EncodeTiff(image, 96, {3, 8}, {compression, TiffPhotometric::YCBCR}));
        std::uint16_t h = 0, v = 0;
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_YCBCRSUBSAMPLING, &h, &v);
        EXPECT_EQ(h, horizontal);
        EXPECT_EQ(v, horizontal);
        if (compression == TiffCompression::JPEG) {
            // With 2 x 2 subsampling, a JPEG block row covers 8 * 2 = 16 image rows, so strips
            // hold a multiple of 16 rows.
            EXPECT_EQ(Tag32(tif.get(), TIFFTAG_ROWSPERSTRIP) % 16, 0u);
        }
    }
    const TiffPtr cmyk = OpenTiff(dir, EncodeTiff(image, 96, {4, 8}, {{}, TiffPhotometric::CMYK}));
    EXPECT_EQ(Tag16(cmyk.get(), TIFFTAG_INKSET), INKSET_CMYK);

    const TiffPtr palette =
        OpenTiff(dir, EncodeTiff(image, 96, {1, 4}, {{}, TiffPhotometric::RGBPALETTE}));
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    // The colour map holds 16-bit entries; 8-bit palette values times 257 map 255 to 65535 and 0
    // to 0.
    ASSERT_TRUE(TIFFGetField(palette.get(), TIFFTAG_COLORMAP, &red, &green, &blue));
    const IndexedImage reduced = ReduceColours(image, 16);
    for (std::size_t i = 0; i < reduced.palette.size(); ++i) {
        EXPECT_EQ(red[i], reduced.palette[i].red * 257);
        EXPECT_EQ(green[i], reduced.palette[i].green * 257);
        EXPECT_EQ(blue[i], reduced.palette[i].blue * 257);
    }
}

TEST(TiffWriterTest, SixteenBitGreyAndMaskHoldTheirSamples) {
    const Image image = SmoothImage(21, 7);
    test::TempDir dir;
    const TiffPtr grey =
        OpenTiff(dir, EncodeTiff(image, 96, {1, 16}, {{}, TiffPhotometric::BLACKISZERO}));
    std::vector<std::uint16_t> samples(21);
    for (int y = 0; y < 7; ++y) {
        // TIFFReadScanline returns 1 on success; the 16-bit grey sample must be the 8-bit
        // Luminance times 257.
        ASSERT_EQ(TIFFReadScanline(grey.get(), samples.data(), static_cast<std::uint32_t>(y)), 1);
        for (int x = 0; x < 21; ++x) {
            EXPECT_EQ(samples[x], Luminance(PixelAt(image, x, y)) * 257) << x << "," << y;
        }
    }

    // A mask is 1 where the picture shows: the white of the black-and-white picture.
    const TiffPtr mask =
        OpenTiff(dir, EncodeTiff(image, 96, {1, 8}, {{}, TiffPhotometric::TRANSPMASK}));
    EXPECT_EQ(Tag16(mask.get(), TIFFTAG_PHOTOMETRIC), PHOTOMETRIC_MASK);
    EXPECT_EQ(Tag16(mask.get(), TIFFTAG_BITSPERSAMPLE), 1);
    const IndexedImage reduced = ReduceColours(image, 2);
    // 21 one-bit pixels fill 3 bytes, most significant bit first. For x = 10 that is byte 1,
    // shifted right by 7 - 2 = 5.
    std::vector<std::uint8_t> bits(3);
    for (int y = 0; y < 7; ++y) {
        ASSERT_EQ(TIFFReadScanline(mask.get(), bits.data(), static_cast<std::uint32_t>(y)), 1);
        for (int x = 0; x < 21; ++x) {
            const bool shown = (bits[x / 8] >> (7 - x % 8) & 1) != 0;
            // A set bit must match exactly the pixels the two-colour reduction makes white.
            EXPECT_EQ(shown, reduced.palette[reduced.at(x, y)] == (Rgb{255, 255, 255}));
        }
    }
}

TEST(TiffWriterTest, ResolutionIsTheClampedDpi) {
    const Image image = SmoothImage(8, 8);
    test::TempDir dir;
    // dpi 0 is stored as 1 and 70000 as 65535, in both XResolution and YResolution.
    for (const auto& [dpi, stored] : {std::pair{0, 1.0F}, {70000, 65535.0F}}) {
        const TiffPtr tif = OpenTiff(dir, EncodeTiff(image, dpi, {3, 8}, {}));
        float x = 0, y = 0;
        TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &x);
        TIFFGetField(tif.get(), TIFFTAG_YRESOLUTION, &y);
        EXPECT_EQ(x, stored);
        EXPECT_EQ(y, stored);
    }
}

}  // namespace
}  // namespace rw
