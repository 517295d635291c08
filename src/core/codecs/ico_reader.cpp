// Windows icons and cursors: a directory of pictures, each a PNG file or a
// bitmap without its file header. The largest picture is read, the one with
// the most colours among equals.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/codecs/picture_decoders.h"

namespace rw::readers {
namespace {

constexpr std::uint64_t kDirectoryHeaderSize = 6;
constexpr std::uint64_t kEntrySize = 16;
constexpr std::uint16_t kIcon = 1;
constexpr std::uint16_t kCursor = 2;
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct Entry {
    ByteSpan data;
    bool png = false;
    std::uint64_t area = 0;
    unsigned bits = 0;
};

// Size and depth as the picture itself declares them: the directory's bytes
// cannot tell 256 from 512 pixels, and a cursor's hold its hot spot instead.
Entry Describe(ByteSpan data) {
    Entry e;
    e.data = data;
    e.png = data.size() >= sizeof kPngSignature &&
            std::equal(std::begin(kPngSignature), std::end(kPngSignature), data.begin());
    if (e.png) {
        const ByteSpan ihdr = BytesAt(data, 16, 10);
        static constexpr unsigned kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
        e.area = std::uint64_t{Be32At(ihdr, 0)} * Be32At(ihdr, 4);
        e.bits = ihdr[8] * (ihdr[9] < 7 ? kChannels[ihdr[9]] : 0);
        return e;
    }
    if (Le32At(data, 0) == 12) {
        e.area = std::uint64_t{Le16At(data, 4)} * (Le16At(data, 6) / 2);
        e.bits = Le16At(data, 10);
    } else {
        const std::int64_t width = static_cast<std::int32_t>(Le32At(data, 4));
        const std::int64_t height = static_cast<std::int32_t>(Le32At(data, 8));
        e.area = static_cast<std::uint64_t>(std::abs(width)) *
                 static_cast<std::uint64_t>(std::abs(height) / 2);
        e.bits = Le16At(data, 14);
    }
    return e;
}

}  // namespace

Image DecodeIco(ByteSpan data) {
    const ByteSpan header = BytesAt(data, 0, kDirectoryHeaderSize);
    const std::uint16_t type = Le16At(header, 2);
    if (Le16At(header, 0) != 0 || (type != kIcon && type != kCursor)) {
        Refuse("it is not an icon or cursor file");
    }
    const unsigned count = Le16At(header, 4);
    if (count == 0) {
        Refuse("the file holds no picture");
    }
    Entry best;
    for (unsigned i = 0; i < count; ++i) {
        const ByteSpan entry = BytesAt(data, kDirectoryHeaderSize + i * kEntrySize, kEntrySize);
        const Entry e = Describe(BytesAt(data, Le32At(entry, 12), Le32At(entry, 8)));
        if (i == 0 || e.area > best.area || (e.area == best.area && e.bits > best.bits)) {
            best = e;
        }
    }
    return best.png ? DecodePng(best.data) : DecodeIconBitmap(best.data);
}

}  // namespace rw::readers
