/*
 * Size checks and pixel storage for Image. The constructor and ForOverwrite both go through
 * allocate, which checks the size and sizes the padded buffer before it records width, height and
 * stride. A throw therefore leaves the object empty. The constructor zero-fills the bytes;
 * ForOverwrite leaves the pixel bytes unwritten and clears only the padding at the end of each
 * row.
 */
#include "core/image/image.h"

#include <cstring>
#include <new>
#include <string>

#include "core/base/error.h"

namespace rw {

void Image::checkSize(int width, int height) {
    if (width < 0 || height < 0) {
        throw Error("Invalid image size");
    }
    if (width > kMaxSide || height > kMaxSide ||
        static_cast<std::int64_t>(width) * height > kMaxPixels) {
        throw Error("The image is too large (" + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels)");
    }
}

Image::Image(int width, int height) {
    allocate(width, height, true);
}

Image Image::ForOverwrite(int width, int height) {
    Image image;
    image.allocate(width, height, false);
    // The bytes of a row that hold pixels; the rest up to stride is padding, for example 15 of 16
    // at width 5.
    const std::size_t used = static_cast<std::size_t>(image.width_) * 3;
    // When 3 * width is already a multiple of 4, there is no padding to clear.
    if (image.stride_ > used) {
        for (int y = 0; y < image.height_; ++y) {
            std::memset(image.row(y) + used, 0, image.stride_ - used);
        }
    }
    return image;
}

void Image::allocate(int width, int height, bool zeroed) {
    checkSize(width, height);
    if (width == 0 || height == 0) {
        return;
    }
    const std::size_t stride = strideFor(width);
    const std::size_t size = stride * static_cast<std::size_t>(height);
    try {
        if (zeroed) {
            pixels_.assign(size, 0);
        } else {
            // With the vector's UnwrittenAllocator, resize default-initialises the new bytes and
            // so leaves them unwritten.
            pixels_.resize(size);
        }
    } catch (const std::bad_alloc&) {
        throw Error("Not enough memory for a picture of " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels");
    }
    // These are set only after the allocation succeeded, so an Error leaves the picture empty.
    width_ = width;
    height_ = height;
    stride_ = stride;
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
