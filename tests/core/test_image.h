#pragma once

#include <cstdint>
#include <ostream>

#include "core/image/image.h"

namespace rw::test {

// A picture in which every pixel and every channel differs from its
// neighbours, so swapped channels, flipped rows or shifted columns show.
inline Image PatternImage(int width, int height, int seed = 0) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = image.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            p[0] = static_cast<std::uint8_t>(x * 7 + y * 13 + seed);
            p[1] = static_cast<std::uint8_t>(x * 31 + y * 3 + 85 + seed);
            p[2] = static_cast<std::uint8_t>(x * 11 + y * 29 + 170 + seed);
        }
    }
    return image;
}

struct Bgr {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    friend bool operator==(const Bgr&, const Bgr&) = default;
};

inline void PrintTo(const Bgr& c, std::ostream* os) {
    *os << "(b " << int{c.blue} << ", g " << int{c.green} << ", r " << int{c.red} << ")";
}

inline Bgr PixelAt(const Image& image, int x, int y) {
    const std::uint8_t* p = image.row(y) + x * 3;
    return {p[0], p[1], p[2]};
}

inline void SetPixel(Image& image, int x, int y, Bgr c) {
    std::uint8_t* p = image.row(y) + x * 3;
    p[0] = c.blue;
    p[1] = c.green;
    p[2] = c.red;
}

}  // namespace rw::test
