/*
 * Checks the rules behind the save dialog's format tabs. It covers the uncompressed size shown for
 * a picture, which tab and colour list each format opens, and how colour choices become stored
 * sample depths. It also covers how the TIFF photometric and colour lists follow each other, what
 * OK writes into SaveParams, and how the preview reduces, converts and encodes a picture to match
 * what the file will hold.
 */
#include "core/rules/save_dialog_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

#include "core/base/error.h"
#include "test_image.h"

namespace rw {

// Printing and comparing ColourDepth lets EXPECT_EQ check depths and show them as samples x bits
// on failure. Both functions sit in namespace rw for argument-dependent lookup.
inline void PrintTo(const ColourDepth& d, std::ostream* os) {
    *os << d.samplesPerPixel << " x " << d.bitsPerSample << " bits";
}
inline bool operator==(const ColourDepth& a, const ColourDepth& b) {
    return a.samplesPerPixel == b.samplesPerPixel && a.bitsPerSample == b.bitsPerSample;
}

namespace {

using enum ColourChoice;
using P = TiffPhotometric;

// Collects the distinct blue, green, red triples of a picture, so tests can count its colours or
// check that each one is grey.
std::set<std::tuple<int, int, int>> ColoursIn(const Image& image) {
    std::set<std::tuple<int, int, int>> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const test::Bgr c = test::PixelAt(image, x, y);
            colours.emplace(c.blue, c.green, c.red);
        }
    }
    return colours;
}

// Each row is rounded up to whole 32-bit words before multiplying by the height. Three pixels at
// 24 bits are 72 bits, padded to 96 bits (12 bytes), so two rows take 24 bytes. 33 one-bit pixels
// take 8 bytes per row.
TEST(SaveDialogRulesTest, OriginalSizePadsEachRowTo32Bits) {
    struct Case {
        int width, height, bits;
        std::int64_t bytes;
    };
    const Case cases[] = {
        {1, 1, 24, 4},
        {3, 2, 24, 24},  // 9 bytes a row padded to 12
        {4, 5, 24, 60},
        {32, 3, 1, 12},
        {33, 3, 1, 24},
        {0, 10, 24, 0},
        {32768, 32768, 24, 32768LL * 98304},  // beyond 32-bit arithmetic
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OriginalSize(c.width, c.height, c.bits), c.bytes)
            << c.width << " x " << c.height << " at " << c.bits;
    }
}

// WBMP and PDF open no tab. Each tab's colour list comes back in dialog order, and GIF's list is
// empty; its colours come from gifColourBits instead.
TEST(SaveDialogRulesTest, FormatsOpenTheirTabAndColourListsFollowTheDialog) {
    EXPECT_EQ(TabForFormat(OutputFormat::JPG), SaveTab::JPEG);
    EXPECT_EQ(TabForFormat(OutputFormat::TIF), SaveTab::TIFF);
    EXPECT_EQ(TabForFormat(OutputFormat::GIF), SaveTab::GIF);
    EXPECT_EQ(TabForFormat(OutputFormat::BMP), SaveTab::BMP);
    EXPECT_EQ(TabForFormat(OutputFormat::PCX), SaveTab::PCX);
    EXPECT_EQ(TabForFormat(OutputFormat::PNG), SaveTab::PNG);
    EXPECT_EQ(TabForFormat(OutputFormat::TGA), SaveTab::TGA);
    EXPECT_EQ(TabForFormat(OutputFormat::WBMP), std::nullopt);
    EXPECT_EQ(TabForFormat(OutputFormat::PDF), std::nullopt);

    const auto texts = [](SaveTab tab) {
        std::vector<std::string_view> t;
        for (ColourChoice c : ColourList(tab)) {
            t.push_back(ColourChoiceText(c));
        }
        return t;
    };
    using L = std::vector<std::string_view>;
    EXPECT_EQ(texts(SaveTab::TIFF), (L{"B/W", "16", "256", "65536", "16M"}));
    EXPECT_EQ(texts(SaveTab::BMP), (L{"B/W", "16", "256", "65536", "16M", "16M (32bit)"}));
    EXPECT_EQ(texts(SaveTab::PCX), (L{"B/W", "16", "256", "16M"}));
    EXPECT_EQ(texts(SaveTab::PNG), (L{"B/W", "256", "16M"}));
    EXPECT_EQ(texts(SaveTab::TGA), (L{"B/W", "256", "16M"}));
    EXPECT_TRUE(texts(SaveTab::GIF).empty());
}

// 65536 colours are stored as three 5-bit samples in BMP, PCX, PNG and TGA, but as one 16-bit
// sample in TIFF. CMYK stores four 8-bit samples for every one of the six colour choices.
TEST(SaveDialogRulesTest, ColourChoicesGiveTheStoredDepth) {
    struct Case {
        ColourChoice colours;
        ColourDepth plain;  // BMP, PCX, PNG, TGA
        ColourDepth tiff;   // any photometric but CMYK
    };
    const Case cases[] = {
        {BlackWhite, {1, 1}, {1, 1}}, {Colours16, {1, 4}, {1, 4}},
        {Colours256, {1, 8}, {1, 8}}, {Colours65536, {3, 5}, {1, 16}},
        {Colours16M, {3, 8}, {3, 8}}, {Colours16M32, {3, 8}, {3, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ColourChoiceText(c.colours));
        EXPECT_EQ(DepthForColours(c.colours), c.plain);
        EXPECT_EQ(TiffDepth(P::RGBPALETTE, c.colours), c.tiff);
        EXPECT_EQ(TiffDepth(P::CMYK, c.colours), (ColourDepth{4, 8}));
    }
}

// A new photometric picks matching colours. Grey keeps black and white and otherwise takes 256;
// RGB, CMYK, YCbCr and CIELAB take 16M; a palette drops 16M to 256; a transparency mask keeps 16.
// New colours pick the photometric. Black and white means BLACKISZERO unless WHITEISZERO is set.
// 16 and 256 switch to the palette, except that 256 keeps BLACKISZERO. 16M keeps CMYK. In each
// case the depth matches TiffDepth for the resulting pair.
TEST(SaveDialogRulesTest, TiffListsFollowEachOther) {
    struct Case {
        TiffList changed;
        P photometric;
        ColourChoice colours;
        TiffChoice expected;
    };
    const Case cases[] = {
        // A new photometric sets the colours.
        {TiffList::Photometric, P::WHITEISZERO, Colours16M, {P::WHITEISZERO, Colours256, {1, 8}}},
        {TiffList::Photometric, P::BLACKISZERO, Colours16, {P::BLACKISZERO, Colours256, {1, 8}}},
        {TiffList::Photometric, P::BLACKISZERO, BlackWhite, {P::BLACKISZERO, BlackWhite, {1, 1}}},
        {TiffList::Photometric, P::RGB, Colours16, {P::RGB, Colours16M, {3, 8}}},
        {TiffList::Photometric, P::CMYK, BlackWhite, {P::CMYK, Colours16M, {4, 8}}},
        {TiffList::Photometric, P::YCBCR, Colours256, {P::YCBCR, Colours16M, {3, 8}}},
        {TiffList::Photometric, P::CIELAB, Colours65536, {P::CIELAB, Colours16M, {3, 8}}},
        {TiffList::Photometric, P::RGBPALETTE, Colours16M, {P::RGBPALETTE, Colours256, {1, 8}}},
        {TiffList::Photometric, P::TRANSPMASK, Colours16, {P::TRANSPMASK, Colours16, {1, 4}}},
        // New colours set the photometric.
        {TiffList::Colours, P::RGB, BlackWhite, {P::BLACKISZERO, BlackWhite, {1, 1}}},
        {TiffList::Colours, P::CIELAB, BlackWhite, {P::BLACKISZERO, BlackWhite, {1, 1}}},
        {TiffList::Colours, P::WHITEISZERO, BlackWhite, {P::WHITEISZERO, BlackWhite, {1, 1}}},
        {TiffList::Colours, P::WHITEISZERO, Colours16, {P::RGBPALETTE, Colours16, {1, 4}}},
        {TiffList::Colours, P::RGB, Colours256, {P::RGBPALETTE, Colours256, {1, 8}}},
        {TiffList::Colours, P::CMYK, Colours256, {P::RGBPALETTE, Colours256, {1, 8}}},
        {TiffList::Colours, P::BLACKISZERO, Colours256, {P::BLACKISZERO, Colours256, {1, 8}}},
        {TiffList::Colours, P::RGBPALETTE, Colours65536, {P::RGBPALETTE, Colours65536, {1, 16}}},
        {TiffList::Colours, P::CMYK, Colours16M, {P::CMYK, Colours16M, {4, 8}}},
        // The compression list leaves both as they are.
        {TiffList::Compression, P::RGB, Colours256, {P::RGB, Colours256, {1, 8}}},
    };
    for (const Case& c : cases) {
        const TiffChoice got = TiffListsAfterChange(c.changed, c.photometric, c.colours);
        EXPECT_EQ(got.photometric, c.expected.photometric)
            << int(c.changed) << ' ' << int(c.photometric) << ' ' << int(c.colours);
        EXPECT_EQ(got.colours, c.expected.colours)
            << int(c.changed) << ' ' << int(c.photometric) << ' ' << int(c.colours);
        EXPECT_EQ(got.depth, c.expected.depth)
            << int(c.changed) << ' ' << int(c.photometric) << ' ' << int(c.colours);
    }
}

// Reading back a stored TIFF: 2-bit and 4-bit palettes show 16, 5-bit and 8-bit palettes show 256,
// and a 1-bit palette shows 16M. Grey shows black and white for 1-bit WHITEISZERO and 256 at the
// other grey depths tested. CMYK, YCbCr and CIELAB show 16M whatever the depth.
TEST(SaveDialogRulesTest, StoredTiffDepthShowsItsColours) {
    struct Case {
        ColourDepth depth;
        P photometric;
        ColourChoice colours;
    };
    const Case cases[] = {
        {{1, 1}, P::RGBPALETTE, Colours16M},  // no black and white palette
        {{1, 2}, P::RGBPALETTE, Colours16},    {{1, 4}, P::TRANSPMASK, Colours16},
        {{1, 5}, P::RGBPALETTE, Colours256},   {{1, 8}, P::RGBPALETTE, Colours256},
        {{1, 16}, P::RGB, Colours65536},       {{3, 8}, P::RGB, Colours16M},
        {{1, 8}, P::CMYK, Colours16M},         {{1, 1}, P::YCBCR, Colours16M},
        {{1, 4}, P::CIELAB, Colours16M},       {{1, 1}, P::WHITEISZERO, BlackWhite},
        {{1, 4}, P::BLACKISZERO, Colours256},  {{3, 8}, P::BLACKISZERO, Colours256},
        {{1, 16}, P::WHITEISZERO, Colours256},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TiffColoursFor(c.depth, c.photometric), c.colours)
            << c.depth.samplesPerPixel << 'x' << c.depth.bitsPerSample << " photometric "
            << int(c.photometric);
    }
    // The reset values show "16M".
    const DialogValues reset;
    EXPECT_EQ(TiffColoursFor(reset.tiffDepth, reset.tiffPhotometric), Colours16M);
}

// Every group holds values no tab writes, so a group written by the wrong tab shows.
SaveParams MarkedParams() {
    SaveParams p;
    p.jpeg = {7, JpegColourSpace::CMYK, JpegDctMethod::FLOAT, true, 9, true};
    p.tiff = {TiffCompression::PACKBITS, TiffPhotometric::CIELAB};
    // A depth of 7 x 7 matches no colour choice, so any tab that writes a depth is detected.
    p.depth = {7, 7};
    p.gif = {true, Rgb{1, 2, 3}, true, Rgb{4, 5, 6}};
    p.bmp.runLength = true;
    p.pcx.runLength = false;
    p.png = {Rgb{7, 8, 9}, true, PngFilter::PAETH, 1};
    p.tga = {Rgb{9, 9, 9}, false, "old name", "old text"};
    return p;
}

TEST(SaveDialogRulesTest, OkWritesOnlyTheTabsGroup) {
    // These values differ from MarkedParams, so each written field can be traced to the dialog.
    DialogValues v;
    v.jpeg.quality = 80;
    v.tiffPhotometric = P::RGBPALETTE;
    v.tiffDepth = {1, 4};
    v.gifColourBits = 3;
    v.gifTransparent = true;
    v.gifTransparentColour = {10, 20, 30};
    v.gifBackground = {40, 50, 60};
    v.bmpColours = Colours65536;
    v.pcxColours = Colours16;
    v.pngColours = BlackWhite;
    v.pngFilter = PngFilter::SUB;
    v.pngBackground = {1, 1, 1};
    v.tgaColours = Colours256;
    v.tgaName = "name";
    v.tgaDescription = "text";

    // Each tab starts from a fresh marked copy, and only that tab's group may differ afterwards.
    // Fields the values above leave alone come out at their defaults, such as JPEG's YCbCrK colour
    // space and ISLOW method.
    for (int t = 0; t < kSaveTabCount; ++t) {
        const auto tab = static_cast<SaveTab>(t);
        SCOPED_TRACE(t);
        const SaveParams before = MarkedParams();
        SaveParams p = before;
        WriteTabParams(tab, v, p);
        SaveParams expected = before;
        switch (tab) {
            case SaveTab::JPEG:
                expected.jpeg = {80,   JpegColourSpace::YCbCrK, JpegDctMethod::ISLOW, false, 0,
                                 false};
                break;
            case SaveTab::TIFF:
                expected.tiff = {TiffCompression::UNCOMPRESSED, P::RGBPALETTE};
                expected.depth = {1, 4};
                break;
            case SaveTab::GIF:
                expected.gif = {true, Rgb{10, 20, 30}, false, Rgb{40, 50, 60}};
                expected.depth.bitsPerSample = 3;  // samples stay
                break;
            case SaveTab::BMP:
                expected.bmp.runLength = false;
                // BMP's 65536 colours become three 5-bit samples, as DepthForColours gives.
                expected.depth = {3, 5};
                break;
            case SaveTab::PCX:
                expected.pcx.runLength = true;
                expected.depth = {1, 4};
                break;
            case SaveTab::PNG:
                // PNG writes its background and filter from the dialog, turns interlacing off and
                // sets compression level 5, though the values above set no level.
                expected.png = {Rgb{1, 1, 1}, false, PngFilter::SUB, 5};
                expected.depth = {1, 1};
                break;
            case SaveTab::TGA:
                // TGA writes an empty background and turns compression on, neither of which the
                // values above set.
                expected.tga = {Rgb{}, true, "name", "text"};
                expected.depth = {1, 8};
                break;
            // JPEG2000 writes nothing, so every group keeps its marked value.
            case SaveTab::JPEG2000:
                break;
        }
        // Fields are compared one at a time so a failure names the exact field that changed or
        // stayed.
        EXPECT_EQ(p.jpeg.quality, expected.jpeg.quality);
        EXPECT_EQ(p.jpeg.colourSpace, expected.jpeg.colourSpace);
        EXPECT_EQ(p.jpeg.dctMethod, expected.jpeg.dctMethod);
        EXPECT_EQ(p.jpeg.optimalHuffman, expected.jpeg.optimalHuffman);
        EXPECT_EQ(p.jpeg.smoothing, expected.jpeg.smoothing);
        EXPECT_EQ(p.jpeg.progressive, expected.jpeg.progressive);
        EXPECT_EQ(p.tiff.compression, expected.tiff.compression);
        EXPECT_EQ(p.tiff.photometric, expected.tiff.photometric);
        EXPECT_EQ(p.depth, expected.depth);
        EXPECT_EQ(p.gif.transparent, expected.gif.transparent);
        EXPECT_EQ(p.gif.transparentColour, expected.gif.transparentColour);
        EXPECT_EQ(p.gif.interlaced, expected.gif.interlaced);
        EXPECT_EQ(p.gif.background, expected.gif.background);
        EXPECT_EQ(p.bmp.runLength, expected.bmp.runLength);
        EXPECT_EQ(p.pcx.runLength, expected.pcx.runLength);
        EXPECT_EQ(p.png.background, expected.png.background);
        EXPECT_EQ(p.png.interlaced, expected.png.interlaced);
        EXPECT_EQ(p.png.filter, expected.png.filter);
        EXPECT_EQ(p.png.compressionLevel, expected.png.compressionLevel);
        EXPECT_EQ(p.tga.background, expected.tga.background);
        EXPECT_EQ(p.tga.compressed, expected.tga.compressed);
        EXPECT_EQ(p.tga.imageName, expected.tga.imageName);
        EXPECT_EQ(p.tga.description, expected.tga.description);
    }
}

// An empty optional means no colour reduction. Of these cases, only 8-bit grey TIFF reports grey.
// 1-bit grey reduces to 2 colours instead, while 16-bit grey and CMYK stay in full colour. GIF
// reduces to 2 colours at 1 bit and to 256 with the default bits.
TEST(SaveDialogRulesTest, PreviewReducesToTheColoursTheFileHolds) {
    struct Case {
        const char* name;
        SaveTab tab;
        DialogValues values;
        std::optional<int> colours;
        bool grey;
    };
    // Builds dialog values from the defaults with one change applied by the given function.
    const auto with = [](auto change) {
        DialogValues v;
        change(v);
        return v;
    };
    const Case cases[] = {
        {"jpeg is decoded", SaveTab::JPEG, {}, std::nullopt, false},
        {"tiff 16M", SaveTab::TIFF, {}, std::nullopt, false},
        {"tiff grey 8 bits", SaveTab::TIFF, with([](DialogValues& v) {
             v.tiffPhotometric = P::WHITEISZERO;
             v.tiffDepth = {1, 8};
         }),
         std::nullopt, true},
        {"tiff grey 1 bit", SaveTab::TIFF, with([](DialogValues& v) {
             v.tiffPhotometric = P::BLACKISZERO;
             v.tiffDepth = {1, 1};
         }),
         2, false},
        {"tiff palette 16", SaveTab::TIFF, with([](DialogValues& v) {
             v.tiffPhotometric = P::RGBPALETTE;
             v.tiffDepth = {1, 4};
         }),
         16, false},
        {"tiff grey 16 bits", SaveTab::TIFF, with([](DialogValues& v) {
             v.tiffPhotometric = P::BLACKISZERO;
             v.tiffDepth = {1, 16};
         }),
         std::nullopt, false},
        {"tiff cmyk", SaveTab::TIFF, with([](DialogValues& v) {
             v.tiffPhotometric = P::CMYK;
             v.tiffDepth = {1, 8};
         }),
         std::nullopt, false},
        {"gif 256", SaveTab::GIF, {}, 256, false},
        {"gif b/w", SaveTab::GIF, with([](DialogValues& v) { v.gifColourBits = 1; }), 2, false},
        {"bmp 65536", SaveTab::BMP, with([](DialogValues& v) { v.bmpColours = Colours65536; }),
         std::nullopt, false},
        {"bmp 16", SaveTab::BMP, with([](DialogValues& v) { v.bmpColours = Colours16; }), 16,
         false},
        {"pcx 256", SaveTab::PCX, {}, 256, false},
        {"png 16M", SaveTab::PNG, {}, std::nullopt, false},
        {"tga b/w", SaveTab::TGA, with([](DialogValues& v) { v.tgaColours = BlackWhite; }), 2,
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PreviewColours(c.tab, c.values), c.colours) << c.name;
        EXPECT_EQ(PreviewInGrey(c.tab, c.values), c.grey) << c.name;
    }
}

// GIF at 1 bit leaves exactly pure black and pure white, and PCX at 16 colours leaves at most 16.
// 8-bit grey TIFF keeps the width and makes every pixel grey.
TEST(SaveDialogRulesTest, PreviewResultShowsWhatTheFileHolds) {
    const Image source = test::PatternImage(40, 30);
    DialogValues v;

    v.gifColourBits = 1;
    const Image bw = PreviewResult(SaveTab::GIF, v, source);
    EXPECT_EQ(ColoursIn(bw), (std::set<std::tuple<int, int, int>>{{0, 0, 0}, {255, 255, 255}}));

    v.pcxColours = Colours16;
    EXPECT_LE(ColoursIn(PreviewResult(SaveTab::PCX, v, source)).size(), 16u);

    v.tiffPhotometric = P::WHITEISZERO;
    v.tiffDepth = {1, 8};
    const Image grey = PreviewResult(SaveTab::TIFF, v, source);
    ASSERT_EQ(grey.width(), source.width());
    for (const auto& [b, g, r] : ColoursIn(grey)) {
        EXPECT_TRUE(b == g && g == r);
    }
    // Luminance keeps green brightest: pure green is lighter than pure blue.
    Image twoPixels(2, 1);
    test::SetPixel(twoPixels, 0, 0, {0, 255, 0});
    test::SetPixel(twoPixels, 1, 0, {255, 0, 0});
    // Two pure pixels make only the channel weights decide which grey comes out lighter.
    const Image twoGrey = GreyLevels(twoPixels);
    EXPECT_GT(test::PixelAt(twoGrey, 0, 0).green, test::PixelAt(twoGrey, 1, 0).green);

    // A 65536-colour BMP needs no reduction, so the preview equals the source; an empty source
    // gives an empty preview.
    v.bmpColours = Colours65536;
    EXPECT_EQ(PreviewResult(SaveTab::BMP, v, source), source);
    EXPECT_TRUE(PreviewResult(SaveTab::BMP, v, Image{}).isEmpty());
}

TEST(SaveDialogRulesTest, PreviewEncodesWithTheTabsValues) {
    const Image source = test::PatternImage(64, 48);
    DialogValues v;
    // For the same picture, a higher JPEG quality must give a larger file.
    v.jpeg.quality = 10;
    const auto low = EncodeTabPreview(SaveTab::JPEG, v, source, 100).size();
    v.jpeg.quality = 100;
    EXPECT_GT(EncodeTabPreview(SaveTab::JPEG, v, source, 100).size(), low);

    // An uncompressed 24-bit bitmap is its 54-byte header and the original size.
    EXPECT_EQ(static_cast<std::int64_t>(EncodeTabPreview(SaveTab::BMP, v, source, 100).size()),
              54 + OriginalSize(64, 48, 24));
    // Two 4-byte palette entries add 8 bytes. 64 pixels at 1 bit fill two 32-bit words, 8 bytes
    // per row, 384 bytes for 48 rows.
    v.bmpColours = BlackWhite;  // 1 bit and a palette of two
    EXPECT_EQ(static_cast<std::int64_t>(EncodeTabPreview(SaveTab::BMP, v, source, 100).size()),
              54 + 8 + OriginalSize(64, 48, 1));

    // Byte 10 of a GIF is the packed field of the logical screen descriptor. Its low three bits N
    // give a global palette of 2^(N + 1) entries, so 0 means two.
    v.gifColourBits = 1;
    const Bytes gif = EncodeTabPreview(SaveTab::GIF, v, source, 100);
    ASSERT_GT(gif.size(), 11u);
    EXPECT_EQ(gif[10] & 0x07, 0) << "a global palette of two entries";

    // Encoding for the JPEG2000 tab throws Error, and so does encoding an empty picture as PNG.
    EXPECT_THROW(EncodeTabPreview(SaveTab::JPEG2000, v, source, 100), Error);
    EXPECT_THROW(EncodeTabPreview(SaveTab::PNG, v, Image{}, 100), Error);
}

}  // namespace
}  // namespace rw
