#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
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
    // A picture whose pixels hold whatever the memory held, for a producer that
    // writes every pixel: nothing is written, so memory the system has not handed
    // out yet is not touched until the producer gets there. Only the bytes that
    // pad each row are zeroed. Throws as the constructor does.
    static Image ForOverwrite(int width, int height);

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
    // Leaves new elements default-initialised (for bytes: unwritten) on resize.
    template <class T>
    struct UnwrittenAllocator : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = UnwrittenAllocator<U>;
        };
        UnwrittenAllocator() = default;
        template <class U>
        UnwrittenAllocator(const UnwrittenAllocator<U>&) noexcept {}
        template <class U>
        void construct(U* p) noexcept {
            ::new (static_cast<void*>(p)) U;
        }
        template <class U, class... Args>
        void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };

    void allocate(int width, int height, bool zeroed);

    int width_ = 0;
    int height_ = 0;
    std::size_t stride_ = 0;
    std::vector<std::uint8_t, UnwrittenAllocator<std::uint8_t>> pixels_;
};

}  // namespace rw
