#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/codecs/save_params.h"

namespace rw {

// The colour depths a user picks from by name ("B/W" to "16M (32bit)"), the
// lists each format offers, and how the TIFF photometric and colour lists keep
// each other consistent. The save-parameters dialog and the table of format
// parameters both speak in these terms.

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

// Whether a TIFF photometric interpretation is grey (white or black is zero).
bool IsGreyPhotometric(TiffPhotometric photometric);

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

}  // namespace rw
