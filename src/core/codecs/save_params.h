#pragma once

#include <cstdint>
#include <string>

#include "core/image/rgb.h"

namespace rw {

// The per-format encoding values the save-parameters dialog sets and the image
// writers read. All zero or empty until the dialog fills them.

enum class JpegColourSpace : std::uint8_t { RGB = 0, GrayScale, YCbCr, CMYK, YCbCrK };
enum class JpegDctMethod : std::uint8_t { ISLOW = 0, IFAST, FLOAT };
struct JpegParams {
    int quality = 0;  // 0 to 100
    JpegColourSpace colourSpace = JpegColourSpace::RGB;
    JpegDctMethod dctMethod = JpegDctMethod::ISLOW;
    bool optimalHuffman = false;
    int smoothing = 0;  // 0 to 100
    bool progressive = false;
};

// In the order of the dialog's lists.
enum class TiffCompression : std::uint8_t {
    UNCOMPRESSED = 0,
    CCITT1D,
    G3FAX1D,
    G3FAX2D,
    G4FAX,
    LZW,
    OLDJPEG,  // written as new-style JPEG: no maintained encoder writes the old kind
    JPEG,
    PACKBITS
};
enum class TiffPhotometric : std::uint8_t {
    WHITEISZERO = 0,
    BLACKISZERO,
    RGB,
    RGBPALETTE,
    TRANSPMASK,
    CMYK,
    YCBCR,
    CIELAB
};
struct TiffParams {
    TiffCompression compression = TiffCompression::UNCOMPRESSED;
    TiffPhotometric photometric = TiffPhotometric::WHITEISZERO;
};

// Samples per pixel and bits per sample, shared by BMP, TIFF, GIF (bits only),
// PCX, PNG and TGA.
struct ColourDepth {
    int samplesPerPixel = 0;
    int bitsPerSample = 0;
};

struct GifParams {
    bool transparent = false;
    Rgb transparentColour;
    bool interlaced = false;
    Rgb background;
};

struct BmpParams {
    bool runLength = false;  // applies to 4- and 8-bit pictures only
};

struct PcxParams {
    bool runLength = false;
};

enum class PngFilter : std::uint8_t { NONE = 0, SUB, PAETH };
struct PngParams {
    Rgb background;
    bool interlaced = false;
    PngFilter filter = PngFilter::NONE;
    int compressionLevel = 0;  // deflate level 0 to 9
};

struct TgaParams {
    Rgb background;
    bool compressed = false;
    std::string imageName;
    std::string description;
};

struct SaveParams {
    JpegParams jpeg;
    TiffParams tiff;
    ColourDepth depth;
    GifParams gif;
    BmpParams bmp;
    PcxParams pcx;
    PngParams png;
    TgaParams tga;
};

}  // namespace rw
