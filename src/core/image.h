#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rw {

// A 24-bit picture: blue, green, red bytes per pixel, rows top-down, each row
// padded to a multiple of 4 bytes (the layout of QImage::Format_BGR888 and of
// a bitmap row, so both wrap it without a copy).
class Image {
public:
    // Largest picture any reader or producer accepts.
    static constexpr int kMaxSide = 32768;
    static constexpr std::int64_t kMaxPixels = 512LL * 1000 * 1000;

    Image() = default;
    // A black picture. Throws rw::Error when the size is out of bounds or memory runs out.
    Image(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool isEmpty() const { return width_ == 0 || height_ == 0; }
    std::size_t stride() const { return stride_; }
    std::size_t byteCount() const { return pixels_.size(); }

    std::uint8_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * stride_; }
    const std::uint8_t* row(int y) const {
        return pixels_.data() + static_cast<std::size_t>(y) * stride_;
    }
    std::uint8_t* bits() { return pixels_.data(); }
    const std::uint8_t* bits() const { return pixels_.data(); }

    void fill(std::uint8_t blue, std::uint8_t green, std::uint8_t red);

    static std::size_t strideFor(int width) {
        return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    }
    // Throws rw::Error with a user-visible text when a picture of this size is refused.
    static void checkSize(int width, int height);

    friend bool operator==(const Image&, const Image&) = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::size_t stride_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace rw
