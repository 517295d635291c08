#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/image.h"
#include "core/image_writers.h"
#include "core/output_format.h"
#include "core/rgb.h"
#include "core/save_params.h"

namespace rw {

// The rules of the save-parameters dialog that need no window: what each tab
// holds, how the TIFF lists keep each other consistent, what OK writes into
// SaveParams, what the preview encodes and what its result view shows.

// The dialog's tabs, in their order.
enum class SaveTab : std::uint8_t { JPEG = 0, TIFF, GIF, BMP, PCX, PNG, TGA, JPEG2000 };
inline constexpr int kSaveTabCount = 8;

// The tab that sets the values of `format`; none for WBMP, PostScript and PDF.
std::optional<SaveTab> TabForFormat(OutputFormat format);

// An entry of a "Colors:" list. Each list holds some of them, in this order.
enum class ColourChoice : std::uint8_t {
    BlackWhite = 0,  // "B/W"
    Colours16,       // "16"
    Colours256,      // "256"
    Colours65536,    // "65536"
    Colours16M,      // "16M"
    Colours16M32,    // "16M (32bit)"
};

constexpr std::string_view ColourChoiceText(ColourChoice choice) {
    switch (choice) {
        case ColourChoice::BlackWhite:
            return "B/W";
        case ColourChoice::Colours16:
            return "16";
        case ColourChoice::Colours256:
            return "256";
        case ColourChoice::Colours65536:
            return "65536";
        case ColourChoice::Colours16M:
            return "16M";
        case ColourChoice::Colours16M32:
            return "16M (32bit)";
    }
    return {};
}

// The "Colors:" lists of the tabs that have one.
inline constexpr std::array kTiffColourList{ColourChoice::BlackWhite, ColourChoice::Colours16,
                                            ColourChoice::Colours256, ColourChoice::Colours65536,
                                            ColourChoice::Colours16M};
inline constexpr std::array kBmpColourList{ColourChoice::BlackWhite, ColourChoice::Colours16,
                                           ColourChoice::Colours256, ColourChoice::Colours65536,
                                           ColourChoice::Colours16M, ColourChoice::Colours16M32};
inline constexpr std::array kPcxColourList{ColourChoice::BlackWhite, ColourChoice::Colours16,
                                           ColourChoice::Colours256, ColourChoice::Colours16M};
// PNG and TGA.
inline constexpr std::array kPngColourList{ColourChoice::BlackWhite, ColourChoice::Colours256,
                                           ColourChoice::Colours16M};

// The "Colors:" list of a tab (TIFF, BMP, PCX, PNG, TGA); empty for the others.
std::span<const ColourChoice> ColourList(SaveTab tab);

// What the dialog's controls hold, reset at every showing.
struct DialogValues {
    JpegParams jpeg{.quality = 50, .colourSpace = JpegColourSpace::YCbCrK};

    double jpeg2000Rate = 0.5;
    int jpeg2000ColourSpace = 2;  // "GrayScale", "RGB", "YCbCr"

    TiffCompression tiffCompression = TiffCompression::UNCOMPRESSED;
    TiffPhotometric tiffPhotometric = TiffPhotometric::RGB;
    ColourDepth tiffDepth{.samplesPerPixel = 3, .bitsPerSample = 8};

    bool gifTransparent = false;
    bool gifInterlaced = false;
    Rgb gifTransparentColour;
    Rgb gifBackground;
    int gifColourBits = 8;  // 1 ("B/W") to 8 ("256")

    bool bmpCompressed = false;
    ColourChoice bmpColours = ColourChoice::Colours16M;

    bool pcxCompressed = true;
    ColourChoice pcxColours = ColourChoice::Colours256;

    ColourChoice pngColours = ColourChoice::Colours16M;
    bool pngInterlaced = false;
    Rgb pngBackground;
    PngFilter pngFilter = PngFilter::NONE;
    int pngCompressionLevel = 5;  // 0 ("NONE") to 9 ("MAX")

    ColourChoice tgaColours = ColourChoice::Colours16M;
    Rgb tgaBackground;
    bool tgaCompressed = true;
    std::string tgaName;
    std::string tgaDescription;
};

// Bytes of the uncompressed pixels: height rows of `bitsPerPixel` x width
// bits, each row padded to 32 bits.
std::int64_t OriginalSize(int width, int height, int bitsPerPixel);

// The depth OK stores for a BMP, PCX, PNG or TGA "Colors:" choice.
ColourDepth DepthForColours(ColourChoice colours);

// The TIFF lists: which one the user changed, and what the three of them lead to.
enum class TiffList : std::uint8_t { Compression, Photometric, Colours };
struct TiffChoice {
    TiffPhotometric photometric;
    ColourChoice colours;
    ColourDepth depth;
};

// The TIFF depth: 4 samples of 8 bits for CMYK, otherwise from the colours
// (one sample of 1, 4, 8 or 16 bits, or three of 8 for "16M").
ColourDepth TiffDepth(TiffPhotometric photometric, ColourChoice colours);
// The photometric and colours lists after the user changed `changed` to the
// value it now shows: the other list follows so the two fit, then the depth.
TiffChoice TiffListsAfterChange(TiffList changed, TiffPhotometric photometric,
                                ColourChoice colours);
// The "Colors:" entry a stored TIFF depth and photometric show.
ColourChoice TiffColoursFor(const ColourDepth& depth, TiffPhotometric photometric);

// Writes the values of `tab` into their group of `params` (and the shared
// depth where the tab has colours), as OK does; every other group is left as
// it is. JPEG2000 writes nothing.
void WriteTabParams(SaveTab tab, const DialogValues& values, SaveParams& params);

// The file `tab` would write for `source`, built from the values as OK would
// store them. Throws rw::Error when the encoder fails or the tab has none (JPEG2000).
Bytes EncodeTabPreview(SaveTab tab, const DialogValues& values, const Image& source, int dpi);

// The colours the result view reduces the picture to for `tab`, none when it
// shows every colour the file can hold (and for JPEG, whose file is decoded).
std::optional<int> PreviewColours(SaveTab tab, const DialogValues& values);
// Whether the result view shows grey levels (TIFF grey of one 8-bit sample).
bool PreviewInGrey(SaveTab tab, const DialogValues& values);
// The picture the result view shows for every tab but JPEG: the source in
// grey levels or reduced to PreviewColours, or an unchanged copy.
// When the reduction's palette is what the file keeps (TIFF, GIF, PNG and
// TGA), `keptPalette` receives it; otherwise it is emptied.
Image PreviewResult(SaveTab tab, const DialogValues& values, const Image& source,
                    std::vector<Rgb>* keptPalette = nullptr);

// The picture in grey levels, as an 8-bit grey file holds it.
Image GreyLevels(const Image& source);

}  // namespace rw
