#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/image/image.h"
#include "core/image/rgb.h"

namespace rw {

// A picture of palette indices, one byte per pixel, rows top-down without padding.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> palette;           // at most 256 entries
    std::vector<std::uint8_t> indices;  // width * height
    std::uint8_t at(int x, int y) const { return indices[static_cast<std::size_t>(y) * width + x]; }
};

// Reduces the picture to at most `colours` colours (2 to 256) with a palette of
// that many entries at most: black and white for 2, libimagequant with
// Floyd-Steinberg dithering otherwise. Throws rw::Error when the library fails.
IndexedImage ReduceColours(const Image& image, int colours);

// Reduces the picture with libimagequant to at most `colours` colours (3 to
// 256), every colour of `fixed` kept exactly in the palette and counted among
// them, pixels mapped with Floyd-Steinberg dithering. `speed` is the library's
// trade of time for quality, 1 (slowest, best) to 10. The library's own worker
// threads are not used: the result is the same whatever the machine and
// whichever thread calls, and callers quantise several pictures side by side.
// Throws rw::Error when the library fails.
IndexedImage ReduceColoursKeeping(const Image& image, int colours, std::span<const Rgb> fixed,
                                  int speed);

// The reduced picture back as 24 bits, as a viewer shows it.
Image ExpandIndexed(const IndexedImage& indexed);

}  // namespace rw
