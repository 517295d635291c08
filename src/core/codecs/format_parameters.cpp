/*
 * Holds one static table of per-format save parameters, each row pairing a command-line option and
 * dialog control with a kind, a range or choice list, a default, and getter and setter functions
 * over SaveParams. The lookups scan that table, and defaults and checks walk a format's rows in
 * table order, calling their setters or getters. The colour lists are built at compile time from
 * the ColourChoice lists. The TIFF photometric and colours rows go through TiffListsAfterChange,
 * so setting one adjusts the other. Several formats' colours rows write the same
 * SaveParams::depth, so the order in which defaults are applied decides which depth is left.
 */
#include "core/codecs/format_parameters.h"

#include <array>

#include "core/base/error.h"
#include "core/codecs/colour_choice.h"

namespace rw {
namespace {

using Kind = ParameterKind;

// Packs into the 0xRRGGBB form that Colour parameters carry: Rgb{0x12, 0x34, 0x56} gives 0x123456.
int PackColour(Rgb c) {
    return (c.red << 16) | (c.green << 8) | c.blue;
}

// The inverse of PackColour; each cast keeps only the low byte, so bits above 0xFFFFFF are dropped
// and 0x01123456 unpacks to the same colour as 0x123456.
Rgb UnpackColour(int value) {
    return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value)};
}

// The setters cast a list index straight to the enum, so each list's order has to be the enum's
// order; index 4 here is stored as the JpegColourSpace whose value is 4.
constexpr std::array<ParameterChoice, 5> kJpegColourSpaces{{
    {"rgb", "RGB"},
    {"grey", "GrayScale"},
    {"ycbcr", "YCbCr"},
    {"cmyk", "CMYK"},
    {"ycck", "YCbCrK"},
}};
constexpr std::array<ParameterChoice, 3> kJpegDctMethods{{
    {"islow", "ISLOW"},
    {"ifast", "IFAST"},
    {"float", "FLOAT"},
}};
constexpr std::array<ParameterChoice, 9> kTiffCompressions{{
    {"none", "UNCOMPRESSED"},
    {"ccitt1d", "CCITT1D"},
    {"g3", "G3FAX1D"},
    {"g3-2d", "G3FAX2D"},
    {"g4", "G4FAX"},
    {"lzw", "LZW"},
    {"oldjpeg", "OLDJPEG"},
    {"jpeg", "JPEG"},
    {"packbits", "PACKBITS"},
}};
constexpr std::array<ParameterChoice, 8> kTiffPhotometrics{{
    {"white-is-zero", "WHITEISZERO/Gray"},
    {"black-is-zero", "BLACKISZERO/Gray"},
    {"rgb", "RGB"},
    {"palette", "RGBPALETTE"},
    {"mask", "TRANSPMASK"},
    {"cmyk", "CMYK"},
    {"ycbcr", "YCBCR"},
    {"cielab", "CIELAB"},
}};
// Entry i stands for 2^(i+1) colours: the GIF getter and setter map it to bitsPerSample i + 1, so
// "B/W" is 1 bit and "256", index 7, is 8 bits.
constexpr std::array<ParameterChoice, 8> kGifColours{{
    {"2", "B/W"},
    {"4", "4"},
    {"8", "8"},
    {"16", "16"},
    {"32", "32"},
    {"64", "64"},
    {"128", "128"},
    {"256", "256"},
}};
// Shared by PCX, BMP and TGA; their setters store any nonzero index as true, so "rle" turns
// run-length coding on.
constexpr std::array<ParameterChoice, 2> kRunLength{{
    {"none", "UNCOMPRESSED"},
    {"rle", "RLE"},
}};
constexpr std::array<ParameterChoice, 3> kPngFilters{{
    {"none", "NONE"},
    {"sub", "SUB"},
    {"paeth", "PAETH"},
}};

// The command line names the "Colors:" entries by their number of colours.
constexpr std::string_view ColourOption(ColourChoice choice) {
    // Unlike ColourChoiceText, B/W is "2" and the 32-bit entry is "16M32", so each option is a
    // single word with no spaces or brackets.
    switch (choice) {
        case ColourChoice::BlackWhite:
            return "2";
        case ColourChoice::Colours16:
            return "16";
        case ColourChoice::Colours256:
            return "256";
        case ColourChoice::Colours65536:
            return "65536";
        case ColourChoice::Colours16M:
            return "16M";
        case ColourChoice::Colours16M32:
            return "16M32";
    }
    // Reached only for a value outside the enumerators, which gives an empty option.
    return {};
}

template <std::size_t N>
constexpr std::array<ParameterChoice, N> ColourEntries(const std::array<ColourChoice, N>& list) {
    // Runs at compile time: entry i pairs the option and the dialog text of list[i], so the
    // choices line up index for index with the ColourChoice list that the getters and setters use.
    std::array<ParameterChoice, N> entries{};
    for (std::size_t i = 0; i < N; ++i) {
        entries[i] = {ColourOption(list[i]), ColourChoiceText(list[i])};
    }
    return entries;
}

// Namespace-scope constants, so the spans the table keeps over them stay valid for the whole
// program; PNG and TGA both use kPngColours.
constexpr auto kTiffColours = ColourEntries(kTiffColourList);
constexpr auto kBmpColours = ColourEntries(kBmpColourList);
constexpr auto kPcxColours = ColourEntries(kPcxColourList);
constexpr auto kPngColours = ColourEntries(kPngColourList);

// The index of the list entry whose depth is `depth`; a depth no entry holds
// is written as 24-bit colour, the last but (for BMP) one entry.
template <std::size_t N>
int ColourIndex(const std::array<ColourChoice, N>& list, const ColourDepth& depth) {
    // An entry matches only when both the samples per pixel and the bits per sample equal those of
    // the stored depth.
    for (std::size_t i = 0; i < N; ++i) {
        const ColourDepth d = DepthForColours(list[i]);
        if (d.samplesPerPixel == depth.samplesPerPixel && d.bitsPerSample == depth.bitsPerSample) {
            return static_cast<int>(i);
        }
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (list[i] == ColourChoice::Colours16M) {
            return static_cast<int>(i);
        }
    }
    // Every list this is called with holds 16M, so for those lists this line is not reached.
    return 0;
}

template <std::size_t N>
ColourDepth ColourDepthAt(const std::array<ColourChoice, N>& list, int index) {
    // at() throws std::out_of_range for an index outside the list instead of reading past the
    // array.
    return DepthForColours(list.at(static_cast<std::size_t>(index)));
}

// The TIFF colours getter: the entry comes from the stored depth and photometric through
// TiffColoursFor, not from a stored index; a result missing from the TIFF list, such as 16M
// (32bit), gives index 0.
int TiffColourIndex(const SaveParams& p) {
    const ColourChoice shown = TiffColoursFor(p.depth, p.tiff.photometric);
    for (std::size_t i = 0; i < kTiffColourList.size(); ++i) {
        if (kTiffColourList[i] == shown) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// The TIFF lists keep each other consistent on the command line as in the
// dialog: the later option wins and the other list follows it.
void SetTiffLists(SaveParams& p, TiffList changed, TiffPhotometric photometric,
                  ColourChoice colours) {
    // Only the photometric and the depth are stored; the colours entry is not kept, and
    // TiffColourIndex derives it again from these two.
    const TiffChoice choice = TiffListsAfterChange(changed, photometric, colours);
    p.tiff.photometric = choice.photometric;
    p.depth = choice.depth;
}

// Built once, on the first call, as a function-local static; the pointers and spans that the
// functions below hand out point into it. The rows of one format sit together in dialog-tab order,
// and that is the order ParametersOf, ApplyDefaults and CheckSaveParams see them in.
const std::vector<FormatParameter>& Table() {
    using F = OutputFormat;
    static const std::vector<FormatParameter> table{
        // JPEG
        {F::JPG,
         "quality",
         "TrackBar13",
         "0 (smallest file) to 100 (best picture)",
         Kind::Number,
         0,
         100,
         {},
         50,
         [](const SaveParams& p) { return p.jpeg.quality; },
         [](SaveParams& p, int v) { p.jpeg.quality = v; }},
        {F::JPG, "dct", "ComboBox1", "the DCT method", Kind::Choice, 0, 0, kJpegDctMethods, 0,
         [](const SaveParams& p) { return static_cast<int>(p.jpeg.dctMethod); },
         [](SaveParams& p, int v) { p.jpeg.dctMethod = static_cast<JpegDctMethod>(v); }},
        {F::JPG,
         "smoothing",
         "Edit23",
         "smoothing factor, 0 to 100",
         Kind::Number,
         0,
         100,
         {},
         0,
         [](const SaveParams& p) { return p.jpeg.smoothing; },
         [](SaveParams& p, int v) { p.jpeg.smoothing = v; }},
        {F::JPG, "color-space", "ComboBox13", "the colour space of the file", Kind::Choice, 0, 0,
         kJpegColourSpaces, 4,
         [](const SaveParams& p) { return static_cast<int>(p.jpeg.colourSpace); },
         [](SaveParams& p, int v) { p.jpeg.colourSpace = static_cast<JpegColourSpace>(v); }},
        {F::JPG,
         "optimize",
         "CheckBox2",
         "optimal Huffman tables",
         Kind::Switch,
         0,
         1,
         {},
         0,
         [](const SaveParams& p) { return int{p.jpeg.optimalHuffman}; },
         [](SaveParams& p, int v) { p.jpeg.optimalHuffman = v != 0; }},
        {F::JPG,
         "progressive",
         "CheckBox3",
         "progressive JPEG",
         Kind::Switch,
         0,
         1,
         {},
         0,
         [](const SaveParams& p) { return int{p.jpeg.progressive}; },
         [](SaveParams& p, int v) { p.jpeg.progressive = v != 0; }},
        // GIF
        {F::GIF, "colors", "ComboBox5", "palette size", Kind::Choice, 0, 0, kGifColours, 7,
         [](const SaveParams& p) { return p.depth.bitsPerSample - 1; },
         [](SaveParams& p, int v) { p.depth.bitsPerSample = v + 1; }},
        {F::GIF,
         "transparent",
         "CheckBox4",
         "make --transparent-color transparent",
         Kind::Switch,
         0,
         1,
         {},
         0,
         [](const SaveParams& p) { return int{p.gif.transparent}; },
         [](SaveParams& p, int v) { p.gif.transparent = v != 0; }},
        {F::GIF,
         "transparent-color",
         "Panel3",
         "the colour shown as transparent",
         Kind::Colour,
         0,
         0,
         {},
         0,
         [](const SaveParams& p) { return PackColour(p.gif.transparentColour); },
         [](SaveParams& p, int v) { p.gif.transparentColour = UnpackColour(v); }},
        {F::GIF,
         "interlace",
         "CheckBox5",
         "interlaced rows",
         Kind::Switch,
         0,
         1,
         {},
         0,
         [](const SaveParams& p) { return int{p.gif.interlaced}; },
         [](SaveParams& p, int v) { p.gif.interlaced = v != 0; }},
        {F::GIF,
         "background",
         "Panel4",
         "background colour",
         Kind::Colour,
         0,
         0,
         {},
         0,
         [](const SaveParams& p) { return PackColour(p.gif.background); },
         [](SaveParams& p, int v) { p.gif.background = UnpackColour(v); }},
        // TIFF
        {F::TIF, "compression", "ComboBox2", "the coding of the pixels", Kind::Choice, 0, 0,
         kTiffCompressions, 0,
         [](const SaveParams& p) { return static_cast<int>(p.tiff.compression); },
         [](SaveParams& p, int v) { p.tiff.compression = static_cast<TiffCompression>(v); }},
        {F::TIF, "photometric", "ComboBox3", "the photometric interpretation", Kind::Choice, 0, 0,
         kTiffPhotometrics, 2,
         [](const SaveParams& p) { return static_cast<int>(p.tiff.photometric); },
         [](SaveParams& p, int v) {
             // The colours passed are those the list showed before the change, read through
             // TiffColourIndex from the current depth, so TiffListsAfterChange decides whether
             // they follow the new photometric.
             SetTiffLists(p, TiffList::Photometric, static_cast<TiffPhotometric>(v),
                          kTiffColourList[static_cast<std::size_t>(TiffColourIndex(p))]);
         }},
        {F::TIF, "colors", "ComboBox4", "number of colours", Kind::Choice, 0, 0, kTiffColours, 4,
         TiffColourIndex,
         [](SaveParams& p, int v) {
             // at() throws std::out_of_range for an index outside the five TIFF entries before
             // anything is stored.
             SetTiffLists(p, TiffList::Colours, p.tiff.photometric,
                          kTiffColourList.at(static_cast<std::size_t>(v)));
         }},
        // PCX
        {F::PCX, "compression", "ComboBox8", "run-length coding", Kind::Choice, 0, 0, kRunLength, 1,
         [](const SaveParams& p) { return int{p.pcx.runLength}; },
         [](SaveParams& p, int v) { p.pcx.runLength = v != 0; }},
        {F::PCX, "colors", "ComboBox9", "number of colours", Kind::Choice, 0, 0, kPcxColours, 2,
         [](const SaveParams& p) { return ColourIndex(kPcxColourList, p.depth); },
         [](SaveParams& p, int v) { p.depth = ColourDepthAt(kPcxColourList, v); }},
        // BMP
        {F::BMP, "compression", "ComboBox6", "run-length coding (16 and 256 colours)", Kind::Choice,
         0, 0, kRunLength, 0, [](const SaveParams& p) { return int{p.bmp.runLength}; },
         [](SaveParams& p, int v) { p.bmp.runLength = v != 0; }},
        {F::BMP, "colors", "ComboBox7", "number of colours", Kind::Choice, 0, 0, kBmpColours, 4,
         [](const SaveParams& p) { return ColourIndex(kBmpColourList, p.depth); },
         [](SaveParams& p, int v) { p.depth = ColourDepthAt(kBmpColourList, v); }},
        // PNG
        {F::PNG, "colors", "ComboBox10", "number of colours", Kind::Choice, 0, 0, kPngColours, 2,
         [](const SaveParams& p) { return ColourIndex(kPngColourList, p.depth); },
         [](SaveParams& p, int v) { p.depth = ColourDepthAt(kPngColourList, v); }},
        {F::PNG,
         "background",
         "Panel1",
         "background colour",
         Kind::Colour,
         0,
         0,
         {},
         0,
         [](const SaveParams& p) { return PackColour(p.png.background); },
         [](SaveParams& p, int v) { p.png.background = UnpackColour(v); }},
        {F::PNG, "filter", "ComboBox11", "the row filter", Kind::Choice, 0, 0, kPngFilters, 0,
         [](const SaveParams& p) { return static_cast<int>(p.png.filter); },
         [](SaveParams& p, int v) { p.png.filter = static_cast<PngFilter>(v); }},
        {F::PNG,
         "interlace",
         "CheckBox6",
         "Adam7 interlacing",
         Kind::Switch,
         0,
         1,
         {},
         0,
         [](const SaveParams& p) { return int{p.png.interlaced}; },
         [](SaveParams& p, int v) { p.png.interlaced = v != 0; }},
        {F::PNG,
         "level",
         "ComboBox12",
         "deflate level, 0 (none) to 9 (most)",
         Kind::Number,
         0,
         9,
         {},
         5,
         [](const SaveParams& p) { return p.png.compressionLevel; },
         [](SaveParams& p, int v) { p.png.compressionLevel = v; }},
        // TGA
        {F::TGA, "colors", "ComboBox14", "number of colours", Kind::Choice, 0, 0, kPngColours, 2,
         [](const SaveParams& p) { return ColourIndex(kPngColourList, p.depth); },
         [](SaveParams& p, int v) { p.depth = ColourDepthAt(kPngColourList, v); }},
        {F::TGA,
         "background",
         "Panel5",
         "background (key) colour",
         Kind::Colour,
         0,
         0,
         {},
         0,
         [](const SaveParams& p) { return PackColour(p.tga.background); },
         [](SaveParams& p, int v) { p.tga.background = UnpackColour(v); }},
        {F::TGA, "compression", "CheckBox1", "run-length coding", Kind::Choice, 0, 0, kRunLength, 1,
         [](const SaveParams& p) { return int{p.tga.compressed}; },
         [](SaveParams& p, int v) { p.tga.compressed = v != 0; }},
        {F::TGA,
         "name",
         "Edit13",
         "the image name",
         Kind::Text,
         0,
         0,
         {},
         0,
         nullptr,
         nullptr,
         [](const SaveParams& p) { return p.tga.imageName; },
         [](SaveParams& p, const std::string& v) { p.tga.imageName = v; }},
        {F::TGA,
         "description",
         "Edit14",
         "the image description",
         Kind::Text,
         0,
         0,
         {},
         0,
         nullptr,
         nullptr,
         [](const SaveParams& p) { return p.tga.description; },
         [](SaveParams& p, const std::string& v) { p.tga.description = v; }},
    };
    return table;
}

// Text parameters are emptied and every other row gets its defaultValue through its setter, in
// table order, so for TIFF the photometric default is set before the colours default.
void ApplyDefaults(OutputFormat format, SaveParams& params) {
    for (const FormatParameter* parameter : ParametersOf(format)) {
        if (parameter->kind == Kind::Text) {
            parameter->setText(params, {});
        } else {
            parameter->set(params, parameter->defaultValue);
        }
    }
}

}  // namespace

std::span<const FormatParameter> FormatParameters() {
    return Table();
}

// A linear scan of the table; the result keeps table order and points into the static table, so
// the pointers stay valid for the program's lifetime.
std::vector<const FormatParameter*> ParametersOf(OutputFormat format) {
    std::vector<const FormatParameter*> found;
    for (const FormatParameter& parameter : Table()) {
        if (parameter.format == format) {
            found.push_back(&parameter);
        }
    }
    return found;
}

// Option names repeat across formats ("compression", "colors"), so the format has to match as
// well; an unknown pair gives null.
const FormatParameter* FindParameter(OutputFormat format, std::string_view option) {
    for (const FormatParameter& parameter : Table()) {
        if (parameter.format == format && parameter.option == option) {
            return &parameter;
        }
    }
    return nullptr;
}

SaveParams DefaultSaveParams() {
    // The shared depth is the 24-bit colour every tab but PCX starts with.
    SaveParams params;
    // PCX goes first so that its 256-colour depth is overwritten by the colours rows of the
    // formats after it; TIFF comes last, and its default index 4 (16M) settles the shared depth.
    for (const OutputFormat format :
         {OutputFormat::PCX, OutputFormat::JPG, OutputFormat::GIF, OutputFormat::BMP,
          OutputFormat::PNG, OutputFormat::TGA, OutputFormat::TIF}) {
        ApplyDefaults(format, params);
    }
    return params;
}

SaveParams DefaultSaveParams(OutputFormat format) {
    SaveParams params = DefaultSaveParams();
    // Applies the format's own rows again on top, so for PCX the colours row's index 2 brings back
    // the 256-colour depth that the shared pass overwrote.
    ApplyDefaults(format, params);
    return params;
}

SaveParams WriterDefaults(OutputFormat format) {
    SaveParams params = DefaultSaveParams(format);
    if (format == OutputFormat::JPG) {
        // Set after the defaults so that they win over the dialog's starting values; every other
        // JPEG field keeps its dialog default.
        params.jpeg.quality = 75;
        params.jpeg.colourSpace = JpegColourSpace::YCbCr;
    }
    return params;
}

void CheckSaveParams(OutputFormat format, const SaveParams& params) {
    // Only Number ranges and Choice indices are checked; Switch, Colour and Text rows pass
    // unchecked. A PNG level of 12, for example, throws a message naming the PNG list text, the
    // option "level" and the range 0 to 9.
    for (const FormatParameter* parameter : ParametersOf(format)) {
        const std::string_view name = DescribeOutputFormat(format).listText;
        if (parameter->kind == Kind::Number) {
            const int value = parameter->get(params);
            if (value < parameter->minimum || value > parameter->maximum) {
                throw Error("The " + std::string(name) + " " + std::string(parameter->option) +
                            " must lie between " + std::to_string(parameter->minimum) + " and " +
                            std::to_string(parameter->maximum) + ", not " + std::to_string(value) +
                            ".");
            }
        } else if (parameter->kind == Kind::Choice) {
            // A Choice is checked through its getter, so a derived index is checked too: a GIF
            // bitsPerSample of 9 gives index 8, past the eight entries, and throws.
            const int value = parameter->get(params);
            if (value < 0 || static_cast<std::size_t>(value) >= parameter->choices.size()) {
                throw Error("The " + std::string(name) + " " + std::string(parameter->option) +
                            " has no entry " + std::to_string(value) + ".");
            }
        }
    }
}

}  // namespace rw
