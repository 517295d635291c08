/*
 * Turns the save dialog's control values into encoder settings and a preview picture without any
 * window. WriteTabParams copies one tab's values into SaveParams, and EncodeTabPreview fills
 * default params that way and encodes with the first output format mapped to the tab.
 * PreviewResult decides what the result view shows: grey levels for one-sample 8-bit TIFF grey, a
 * colour reduction to PreviewColours, or the source unchanged. PaletteColours allows a reduction
 * only for depths of 1 to 8 bits per pixel, so deeper choices keep every colour.
 */
#include "core/rules/save_dialog_rules.h"

#include <array>

#include "core/base/error.h"
#include "core/codecs/colour_reduction.h"
#include "core/codecs/output_writer.h"

namespace rw {
namespace {

using enum ColourChoice;

// Colours a depth holds, (2^bits)^samples, when that is at most 256.
std::optional<int> PaletteColours(const ColourDepth& depth) {
    // Bits per pixel: one 4-bit sample gives 4, hence 16 colours; three 8-bit samples give 24,
    // which is beyond 8, so none.
    const int bits = depth.bitsPerSample * depth.samplesPerPixel;
    if (bits <= 0 || bits > 8) {
        return std::nullopt;
    }
    return 1 << bits;
}

}  // namespace

std::optional<SaveTab> TabForFormat(OutputFormat format) {
    switch (format) {
        case OutputFormat::BMP:
            return SaveTab::BMP;
        case OutputFormat::JPG:
            return SaveTab::JPEG;
        case OutputFormat::GIF:
            return SaveTab::GIF;
        case OutputFormat::TIF:
            return SaveTab::TIFF;
        case OutputFormat::PCX:
            return SaveTab::PCX;
        case OutputFormat::PNG:
            return SaveTab::PNG;
        case OutputFormat::TGA:
            return SaveTab::TGA;
        case OutputFormat::WBMP:
        case OutputFormat::PS:
        case OutputFormat::PDF:
            break;
    }
    // Also reached by a value outside the listed enumerators, since the switch has no default.
    return std::nullopt;
}

std::span<const ColourChoice> ColourList(SaveTab tab) {
    switch (tab) {
        case SaveTab::TIFF:
            return kTiffColourList;
        case SaveTab::BMP:
            return kBmpColourList;
        case SaveTab::PCX:
            return kPcxColourList;
        case SaveTab::PNG:
        case SaveTab::TGA:
            return kPngColourList;
        case SaveTab::JPEG:
        case SaveTab::GIF:
        case SaveTab::JPEG2000:
            break;
    }
    return {};
}

std::int64_t OriginalSize(int width, int height, int bitsPerPixel) {
    // Row length in bits is rounded up to whole 32-bit words, then turned into bytes: 24 bpp at
    // width 10 is 240 bits, (240 + 31) / 32 = 8 words, 32 bytes. It is computed in 64 bits so the
    // product and height x rowBytes do not overflow int.
    const std::int64_t rowBytes = (std::int64_t{bitsPerPixel} * width + 31) / 32 * 4;
    return std::int64_t{height} * rowBytes;
}

void WriteTabParams(SaveTab tab, const DialogValues& values, SaveParams& params) {
    switch (tab) {
        case SaveTab::JPEG:
            // JPEG copies its whole group and leaves the shared depth alone.
            params.jpeg = values.jpeg;
            break;
        case SaveTab::TIFF:
            params.tiff.compression = values.tiffCompression;
            params.tiff.photometric = values.tiffPhotometric;
            params.depth = values.tiffDepth;
            break;
        case SaveTab::GIF:
            params.gif.transparent = values.gifTransparent;
            params.gif.transparentColour = values.gifTransparentColour;
            params.gif.interlaced = values.gifInterlaced;
            params.gif.background = values.gifBackground;
            // Only bitsPerSample changes; samplesPerPixel keeps whatever params already held.
            params.depth.bitsPerSample = values.gifColourBits;
            break;
        case SaveTab::BMP:
            params.bmp.runLength = values.bmpCompressed;
            params.depth = DepthForColours(values.bmpColours);
            break;
        case SaveTab::PCX:
            params.pcx.runLength = values.pcxCompressed;
            params.depth = DepthForColours(values.pcxColours);
            break;
        case SaveTab::PNG:
            params.depth = DepthForColours(values.pngColours);
            params.png.background = values.pngBackground;
            params.png.interlaced = values.pngInterlaced;
            params.png.filter = values.pngFilter;
            params.png.compressionLevel = values.pngCompressionLevel;
            break;
        case SaveTab::TGA:
            params.depth = DepthForColours(values.tgaColours);
            params.tga.background = values.tgaBackground;
            params.tga.compressed = values.tgaCompressed;
            params.tga.imageName = values.tgaName;
            params.tga.description = values.tgaDescription;
            break;
        case SaveTab::JPEG2000:
            break;
    }
}

Bytes EncodeTabPreview(SaveTab tab, const DialogValues& values, const Image& source, int dpi) {
    // Starts from a default-constructed SaveParams, so the groups of other tabs hold their
    // defaults rather than any stored settings.
    SaveParams params;
    WriteTabParams(tab, values, params);
    // Formats are scanned in enum order and the first whose tab matches is encoded; a tab that no
    // format maps to, such as JPEG2000, reaches the throw.
    for (int i = 0; i < kOutputFormatCount; ++i) {
        const auto format = static_cast<OutputFormat>(i);
        if (TabForFormat(format) == tab) {
            return EncodeOutputImage(source, format, dpi, params);
        }
    }
    throw Error("JPEG 2000 files cannot be written.");
}

std::optional<int> PreviewColours(SaveTab tab, const DialogValues& values) {
    switch (tab) {
        case SaveTab::TIFF:
            // The >= follows the enum order: CMYK and any photometric after it, like 8-bit grey,
            // show every colour; other depths go through PaletteColours.
            if (PreviewInGrey(tab, values) || values.tiffPhotometric >= TiffPhotometric::CMYK) {
                return std::nullopt;
            }
            return PaletteColours(values.tiffDepth);
        case SaveTab::GIF:
            // GIF always reduces: 1 to 8 bits give 2 to 256 colours.
            return 1 << values.gifColourBits;
        case SaveTab::BMP:
            // The depth OK would store decides: a choice past 8 bits per pixel gives none.
            return PaletteColours(DepthForColours(values.bmpColours));
        case SaveTab::PCX:
            return PaletteColours(DepthForColours(values.pcxColours));
        case SaveTab::PNG:
            return PaletteColours(DepthForColours(values.pngColours));
        case SaveTab::TGA:
            return PaletteColours(DepthForColours(values.tgaColours));
        case SaveTab::JPEG:
        case SaveTab::JPEG2000:
            break;
    }
    return std::nullopt;
}

bool PreviewInGrey(SaveTab tab, const DialogValues& values) {
    return tab == SaveTab::TIFF && IsGreyPhotometric(values.tiffPhotometric) &&
           values.tiffDepth.bitsPerSample == 8 && values.tiffDepth.samplesPerPixel == 1;
}

Image PreviewResult(SaveTab tab, const DialogValues& values, const Image& source,
                    std::vector<Rgb>* keptPalette) {
    // Emptied first so every early return leaves it empty.
    if (keptPalette != nullptr) {
        keptPalette->clear();
    }
    if (source.isEmpty()) {
        return source;
    }
    if (PreviewInGrey(tab, values)) {
        return GreyLevels(source);
    }
    const std::optional<int> colours = PreviewColours(tab, values);
    if (!colours) {
        return source;
    }
    const IndexedImage reduced = ReduceColours(source, *colours);
    // BMP and PCX are reduced as well, but their palette is not handed back.
    if (keptPalette != nullptr && tab != SaveTab::BMP && tab != SaveTab::PCX) {
        *keptPalette = reduced.palette;
    }
    return ExpandIndexed(reduced);
}

// Works on a copy with three bytes per pixel. The weights 29, 150 and 77 sum to 256, and adding
// 128 before the shift by 8 rounds the result: white 255, 255, 255 gives (65280 + 128) >> 8 = 255.
Image GreyLevels(const Image& source) {
    Image grey = source;
    for (int y = 0; y < grey.height(); ++y) {
        std::uint8_t* p = grey.row(y);
        for (int x = 0; x < grey.width(); ++x, p += 3) {
            const auto v =
                static_cast<std::uint8_t>((29 * p[0] + 150 * p[1] + 77 * p[2] + 128) >> 8);
            p[0] = p[1] = p[2] = v;
        }
    }
    return grey;
}

}  // namespace rw
