/*
 * Checks image sizes and allocates pixel storage. The constructor refuses bad sizes, leaves a
 * zero-sized picture empty and otherwise allocates zeroed, row-padded bytes, turning a failed
 * allocation into an rw::Error.
 */
#include "core/image.h"

#include <new>
#include <string>

#include "core/error.h"

namespace rw {

void Image::checkSize(int width, int height) {
    if (width < 0 || height < 0) {
        throw Error("Invalid image size");
    }
    // The pixel count is compared in 64 bits against kMaxPixels.
    if (width > kMaxSide || height > kMaxSide ||
        static_cast<std::int64_t>(width) * height > kMaxPixels) {
        throw Error("The image is too large (" + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels)");
    }
}

Image::Image(int width, int height) {
    checkSize(width, height);
    // A zero width or height leaves every field at zero, so isEmpty is true and no memory is held.
    if (width == 0 || height == 0) {
        return;
    }
    width_ = width;
    height_ = height;
    // For example, width 5 needs 15 bytes, rounded up to a stride of 16.
    stride_ = strideFor(width);
    try {
        pixels_.assign(stride_ * static_cast<std::size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        throw Error("Not enough memory for a picture of " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels");
    }
}

void Image::fill(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* p = row(y);
        for (int x = 0; x < width_; ++x, p += 3) {
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    }
}

}  // namespace rw
