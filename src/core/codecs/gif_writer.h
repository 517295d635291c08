#pragma once

#include <algorithm>

#include "core/codecs/colour_reduction.h"
#include "core/codecs/picture_encoders.h"
#include "core/codecs/save_params.h"

namespace rw {

// GIF holds 1 to 8 bits per pixel; a depth outside is brought into that range
// (an unset depth of 0 gives black and white).
inline int GifBitsPerPixel(const ColourDepth& depth) {
    return std::clamp(depth.bitsPerSample, 1, 8);
}

// A single-image GIF89a of an already reduced picture. The global colour table
// has 2^bits entries (bits 1 to 8): the palette, then black. The transparent
// colour and the background become the indices of the palette entries nearest
// to them. Throws rw::Error when the picture is empty or lacks indices, bits is out of range or
// the palette has more than 2^bits entries.
Bytes EncodeIndexedGif(const IndexedImage& indexed, int bits, const GifParams& params);

}  // namespace rw
