/*
 * Copies a clipped rectangle out of a picture, tests whether a crop rectangle would keep any
 * pixel, and mirrors a picture along either axis, each returning a new Image and leaving the
 * source as it is. CropOverlapsPicture applies the same test that decides whether CropImage
 * returns a real crop or the whole source, so a caller can check a rectangle before cropping.
 */
#include "core/ops/crop_flip.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace rw {

Image CropImage(const Image& source, int left, int top, int width, int height) {
    if (width <= 0 || height <= 0) {
        return source;
    }
    // Work in 64 bits so that left + width cannot overflow.
    const auto clip = [](std::int64_t start, std::int64_t length, int size, int& first, int& end) {
        first = static_cast<int>(std::clamp<std::int64_t>(start, 0, size));
        end = static_cast<int>(std::clamp<std::int64_t>(start + length, 0, size));
    };
    int x0 = 0;
    int x1 = 0;
    int y0 = 0;
    int y1 = 0;
    clip(left, width, source.width(), x0, x1);
    clip(top, height, source.height(), y0, y1);
    if (x0 >= x1 || y0 >= y1) {
        return source;
    }
    Image result(x1 - x0, y1 - y0);
    const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * 3;
    for (int y = y0; y < y1; ++y) {
        std::memcpy(result.row(y - y0), source.row(y) + static_cast<std::size_t>(x0) * 3, bytes);
    }
    return result;
}

bool CropOverlapsPicture(int pictureWidth, int pictureHeight, int left, int top, int width,
                         int height) {
    const auto overlaps = [](std::int64_t start, std::int64_t length, int size) {
        // These three conditions hold exactly when CropImage's clipped first and end differ, so
        // both functions agree on every rectangle.
        return length > 0 && start < size && start + length > 0;
    };
    return overlaps(left, width, pictureWidth) && overlaps(top, height, pictureHeight);
}

Image FlipImage(const Image& source, FlipDirection direction) {
    const int width = source.width();
    const int height = source.height();
    Image result(width, height);
    const std::size_t bytes = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        if (direction == FlipDirection::Vertical) {
            std::memcpy(result.row(height - 1 - y), source.row(y), bytes);
            continue;
        }
        const std::uint8_t* s = source.row(y);
        // d starts one pixel past the end of the destination row and steps back before each write,
        // so source pixel 0 lands in the last slot.
        std::uint8_t* d = result.row(y) + bytes;
        for (int x = 0; x < width; ++x, s += 3) {
            d -= 3;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
    return result;
}

}  // namespace rw
