#pragma once

#include <cstdint>

#include "core/image/image.h"

namespace rw::bench {

// A 1920 x 1080 picture with smooth areas, edges and noise, like a video frame.
inline Image TestPicture() {
    Image image(1920, 1080);
    unsigned noise = 12345;
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* p = image.row(y);
        for (int x = 0; x < image.width(); ++x, p += 3) {
            noise = noise * 1103515245u + 12345u;
            const int n = static_cast<int>((noise >> 16) & 15);
            p[0] = static_cast<std::uint8_t>((x / 8 + n) & 255);
            p[1] = static_cast<std::uint8_t>((y / 5 + (x / 240) * 30 + n) & 255);
            p[2] = static_cast<std::uint8_t>(((x + y) / 12 + n) & 255);
        }
    }
    return image;
}

}  // namespace rw::bench
