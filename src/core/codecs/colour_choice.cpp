/*
 * Translates between the colour choices offered for saving and the sample layout that gets
 * written, and keeps a TIFF photometric setting and a colour choice consistent with each other.
 * TiffListsAfterChange moves whichever setting was not just changed and reports the resulting
 * depth through TiffDepth, which falls back to DepthForColours. TiffColoursFor goes the other way,
 * from a stored depth and photometric to the choice to show.
 */
#include "core/codecs/colour_choice.h"

namespace rw {

using enum ColourChoice;

bool IsGreyPhotometric(TiffPhotometric photometric) {
    return photometric == TiffPhotometric::WHITEISZERO ||
           photometric == TiffPhotometric::BLACKISZERO;
}

ColourDepth DepthForColours(ColourChoice colours) {
    switch (colours) {
        case BlackWhite:
            return {.samplesPerPixel = 1, .bitsPerSample = 1};
        case Colours16:
            return {.samplesPerPixel = 1, .bitsPerSample = 4};
        case Colours256:
            return {.samplesPerPixel = 1, .bitsPerSample = 8};
        case Colours65536:
            return {.samplesPerPixel = 3, .bitsPerSample = 5};
        case Colours16M:
        case Colours16M32:
            break;
    }
    return {.samplesPerPixel = 3, .bitsPerSample = 8};
}

// CMYK is tested first, so it is stored as four 8-bit samples whatever colour choice comes with
// it.
ColourDepth TiffDepth(TiffPhotometric photometric, ColourChoice colours) {
    if (photometric == TiffPhotometric::CMYK) {
        return {.samplesPerPixel = 4, .bitsPerSample = 8};
    }
    // TIFF keeps 65536 colours as 16-bit grey; the other choices as everywhere.
    if (colours == Colours65536) {
        return {.samplesPerPixel = 1, .bitsPerSample = 16};
    }
    return DepthForColours(colours);
}

// Only the list named by `changed` is taken as given and the other is moved to fit: picking RGB
// forces Colours16M, while a transparency mask leaves the colours unchanged.
TiffChoice TiffListsAfterChange(TiffList changed, TiffPhotometric photometric,
                                ColourChoice colours) {
    using P = TiffPhotometric;
    if (changed == TiffList::Photometric) {
        switch (photometric) {
            case P::WHITEISZERO:
            case P::BLACKISZERO:
                if (colours != BlackWhite) {
                    colours = Colours256;
                }
                break;
            case P::RGB:
            case P::CMYK:
            case P::YCBCR:
            case P::CIELAB:
                colours = Colours16M;
                break;
            case P::RGBPALETTE:
                colours = Colours256;
                break;
            case P::TRANSPMASK:
                break;
        }
    } else if (changed == TiffList::Colours) {
        switch (colours) {
            case BlackWhite:
                // This relies on enum order: every photometric declared after BLACKISZERO falls
                // back to grey.
                if (photometric > P::BLACKISZERO) {
                    photometric = P::BLACKISZERO;
                }
                break;
            case Colours16:
                photometric = P::RGBPALETTE;
                break;
            case Colours256:
                // Grey photometrics are left alone here, so 256 colours can stay as 8-bit grey.
                if (photometric == P::RGB || photometric > P::RGBPALETTE) {
                    photometric = P::RGBPALETTE;
                }
                break;
            case Colours65536:
            case Colours16M:
            case Colours16M32:
                break;
        }
    }
    return {photometric, colours, TiffDepth(photometric, colours)};
}

ColourChoice TiffColoursFor(const ColourDepth& depth, TiffPhotometric photometric) {
    using P = TiffPhotometric;
    ColourChoice colours = Colours16M;
    if (depth.samplesPerPixel == 1) {
        const int bits = depth.bitsPerSample;
        colours = bits == 1                ? BlackWhite
                  : bits >= 2 && bits <= 4 ? Colours16
                  : bits >= 5 && bits <= 8 ? Colours256
                  : bits == 16             ? Colours65536
                                           : Colours16M;
    }
    // The photometric outweighs the depth: a grey one reports 256 unless its samples are 1 bit,
    // even at 16 bits.
    if (photometric == P::CMYK || photometric == P::YCBCR || photometric == P::CIELAB) {
        return Colours16M;
    }
    if (IsGreyPhotometric(photometric)) {
        return depth.bitsPerSample == 1 ? BlackWhite : Colours256;
    }
    // A 1-bit depth under a non-grey photometric, such as a palette, is shown as 16M rather than
    // black and white.
    return colours == BlackWhite ? Colours16M : colours;
}

}  // namespace rw
