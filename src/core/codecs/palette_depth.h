#pragma once

#include "core/codecs/save_params.h"

namespace rw {

// Bits per pixel a file gets for a chosen depth: 1 or 4 bits per sample as
// asked, 8 bits when there is one sample, and 24-bit colour for anything else
// (three samples, or 5 bits per sample for 65536 colours, which the palette
// formats cannot hold). 1, 4 and 8 bits are a palette of 2, 16 or 256 colours.
inline int StoredBitsPerPixel(const ColourDepth& depth) {
    if (depth.bitsPerSample == 1 || depth.bitsPerSample == 4) {
        return depth.bitsPerSample;
    }
    if (depth.bitsPerSample == 8 && depth.samplesPerPixel == 1) {
        return 8;
    }
    return 24;
}

}  // namespace rw
