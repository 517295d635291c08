#pragma once

#include <cstdint>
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

// The reduced picture back as 24 bits, as a viewer shows it.
Image ExpandIndexed(const IndexedImage& indexed);

}  // namespace rw
