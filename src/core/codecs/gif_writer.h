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

// How a frame of an animation is shown: its graphic control extension.
struct GifFrameControl {
    int delayHundredths = 0;    // 0 to 65535
    int disposal = 0;           // DISPOSAL_UNSPECIFIED, DISPOSE_DO_NOT, ...
    int transparentIndex = -1;  // -1 for none
};

// One frame of an animation as the blocks that follow the file's header and
// screen descriptor: the graphic control extension, the image descriptor at
// (left, top) with a local colour table of 256 entries (the palette, then
// black) and the image data. Throws rw::Error as EncodeIndexedGif does.
Bytes EncodeGifFrameBlocks(const IndexedImage& indexed, int left, int top,
                           const GifFrameControl& control);

}  // namespace rw
