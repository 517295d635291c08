#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/codecs/colour_choice.h"
#include "core/codecs/output_format.h"
#include "core/codecs/picture_encoders.h"
#include "core/codecs/save_params.h"
#include "core/image/image.h"
#include "core/image/rgb.h"

namespace rw {

// The rules of the save-parameters dialog that need no window: what each tab
// holds, how the TIFF lists keep each other consistent, what OK writes into
// SaveParams, what the preview encodes and what its result view shows.

// The dialog's tabs, in their order.
enum class SaveTab : std::uint8_t { JPEG = 0, TIFF, GIF, BMP, PCX, PNG, TGA, JPEG2000 };
inline constexpr int kSaveTabCount = 8;

// The tab that sets the values of `format`; none for WBMP, PostScript and PDF.
std::optional<SaveTab> TabForFormat(OutputFormat format);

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
