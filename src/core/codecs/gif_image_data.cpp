#include "core/codecs/gif_image_data.h"

#include <algorithm>
#include <array>

namespace rw::readers {
namespace {

constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImage = 0x2C;
constexpr std::uint8_t kColourTableFlag = 0x80;

class Walk {
public:
    explicit Walk(const GifByteReader& read) : read_(read) {}

    // False when the file ends first.
    bool take(std::size_t count) { return read_(buffer_.data(), count) == count; }
    bool skip(std::size_t count) {
        while (count > 0) {
            const std::size_t n = std::min(count, buffer_.size());
            if (!take(n)) {
                return false;
            }
            count -= n;
        }
        return true;
    }
    std::uint8_t at(std::size_t i) const { return buffer_[i]; }
    // The colour table a flags byte announces, if any.
    bool skipColourTable(std::uint8_t flags) {
        return (flags & kColourTableFlag) == 0 || skip(std::size_t{3} << ((flags & 7) + 1));
    }
    // Sub-blocks up to the empty one; adds their bytes to `total` if given.
    bool skipBlocks(std::uint64_t* total) {
        for (;;) {
            if (!take(1)) {
                return false;
            }
            const std::uint8_t length = at(0);
            if (length == 0) {
                return true;
            }
            if (!skip(length)) {
                return false;
            }
            if (total != nullptr) {
                *total += length;
            }
        }
    }

private:
    const GifByteReader& read_;
    std::array<std::uint8_t, 256> buffer_{};
};

}  // namespace

std::uint64_t GifImageDataBytes(const GifByteReader& read) {
    Walk walk(read);
    std::uint64_t total = 0;
    // The signature and the logical screen descriptor.
    if (!walk.take(13) || !walk.skipColourTable(walk.at(10))) {
        return total;
    }
    while (walk.take(1)) {
        const std::uint8_t record = walk.at(0);
        if (record == kExtension) {
            if (!walk.take(1) || !walk.skipBlocks(nullptr)) {
                break;
            }
        } else if (record == kImage) {
            // The descriptor, its colour table and the LZW code size.
            if (!walk.take(9) || !walk.skipColourTable(walk.at(8)) || !walk.take(1) ||
                !walk.skipBlocks(&total)) {
                break;
            }
        } else {
            break;  // the trailer, or damage
        }
    }
    return total;
}

}  // namespace rw::readers
