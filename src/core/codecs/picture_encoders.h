#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/base/bytes.h"
#include "core/codecs/save_params.h"
#include "core/image/image.h"

namespace rw {

// One encoder per output format. Each turns a 24-bit picture into the bytes of
// a complete file, in memory, so a preview can show the real file size; `dpi`
// is clamped with ClampDpi and written where the format holds a resolution.
// Depths follow ColourDepth: 1 bit is black and white, up to 8 bits with one
// sample is a palette of 2^bits colours from ReduceColours, three samples of
// 8 bits is 24-bit colour. Each throws rw::Error with a sentence on failure.

// 1, 4, 8 or 24 bits (bits 1 or 4 give 1 or 4; 8 bits with one sample gives 8;
// anything else 24); run-length (RLE4/RLE8) for 4 and 8 bits when asked.
Bytes EncodeBmp(const Image& image, int dpi, const ColourDepth& depth, const BmpParams& params);
Bytes EncodeJpeg(const Image& image, int dpi, const JpegParams& params);
// A palette of 2^bitsPerSample colours (1 to 8).
Bytes EncodeGif(const Image& image, const ColourDepth& depth, const GifParams& params);
Bytes EncodeTiff(const Image& image, int dpi, const ColourDepth& depth, const TiffParams& params);
// Version 5: 1, 4, 8 or 24 bits.
Bytes EncodePcx(const Image& image, int dpi, const ColourDepth& depth, const PcxParams& params);
// 1, 8 (palette) or 24 bits.
Bytes EncodePng(const Image& image, int dpi, const ColourDepth& depth, const PngParams& params);
// 1, 8 (palette) or 24 bits; image name as the image ID, description in the
// TGA 2.0 extension area, background as its key colour.
Bytes EncodeTga(const Image& image, const ColourDepth& depth, const TgaParams& params);
// Wireless bitmap, 1 bit per pixel.
Bytes EncodeWbmp(const Image& image);
// One page of 595 x 842 points holding the picture: PostScript Level 2, PDF.
Bytes EncodePostScript(const Image& image, int dpi);
Bytes EncodePdf(const Image& image, int dpi);

}  // namespace rw
