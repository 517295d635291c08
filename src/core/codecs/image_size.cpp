#include "core/codecs/image_size.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/base/file_extension.h"
#include "core/codecs/reader_support.h"
#include "core/image/image.h"

namespace rw {
namespace {

using Bytes = std::vector<std::uint8_t>;

// At most the first `limit` bytes of the file: the headers that tell a size lie there.
Bytes ReadStart(const std::filesystem::path& path, std::size_t limit) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
    Bytes bytes;
    if (file) {
        bytes.resize(limit);
        bytes.resize(std::fread(bytes.data(), 1, limit, file.get()));
    }
    return bytes;
}

unsigned Be16(const Bytes& b, std::size_t at) {
    return static_cast<unsigned>(b[at]) << 8 | b[at + 1];
}
std::uint32_t Be32(const Bytes& b, std::size_t at) {
    return std::uint32_t{Be16(b, at)} << 16 | Be16(b, at + 2);
}
unsigned Le16(const Bytes& b, std::size_t at) {
    return static_cast<unsigned>(b[at + 1]) << 8 | b[at];
}
std::uint32_t Le32(const Bytes& b, std::size_t at) {
    return std::uint32_t{Le16(b, at + 2)} << 16 | Le16(b, at);
}

std::optional<ImageSize> Checked(std::int64_t width, std::int64_t height) {
    if (width < 1 || height < 1 || width > Image::kMaxSide || height > Image::kMaxSide ||
        width * height > Image::kMaxPixels) {
        return std::nullopt;
    }
    return ImageSize{static_cast<int>(width), static_cast<int>(height)};
}

std::optional<ImageSize> PngSize(const Bytes& b) {
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), b.begin()) ||
        std::string(b.begin() + 12, b.begin() + 16) != "IHDR") {
        return std::nullopt;
    }
    return Checked(Be32(b, 16), Be32(b, 20));
}

std::optional<ImageSize> GifSize(const Bytes& b) {
    if (b.size() < 10 || std::string(b.begin(), b.begin() + 3) != "GIF") {
        return std::nullopt;
    }
    return Checked(Le16(b, 6), Le16(b, 8));  // the logical screen
}

std::optional<ImageSize> BmpSize(const Bytes& b) {
    constexpr std::size_t kDib = 14;
    if (b.size() < kDib + 16 || b[0] != 'B' || b[1] != 'M') {
        return std::nullopt;
    }
    const std::uint32_t header = Le32(b, kDib);
    if (header == 12) {
        return Checked(Le16(b, kDib + 4), Le16(b, kDib + 6));
    }
    if (header != 40 && header != 52 && header != 56 && header != 64 && header != 108 &&
        header != 124) {
        return std::nullopt;
    }
    const auto height = static_cast<std::int64_t>(static_cast<std::int32_t>(Le32(b, kDib + 8)));
    // A negative height is a top-down bitmap.
    return Checked(static_cast<std::int32_t>(Le32(b, kDib + 4)), height < 0 ? -height : height);
}

// The frame header (SOF0 to SOF15 but for DHT, JPG and DAC) after the segments before it.
std::optional<ImageSize> JpegSize(const Bytes& b) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) {
        return std::nullopt;
    }
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) {
            return std::nullopt;
        }
        const std::uint8_t marker = b[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        // The end, or the data, before a frame; or a stuffed zero, which is no
        // marker: libjpeg skips it as stray data, and so does not take the
        // bytes after it for a segment's length.
        if (marker == 0xD9 || marker == 0xDA || marker == 0x00) {
            return std::nullopt;
        }
        const unsigned length = Be16(b, at + 2);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || at + 9 > b.size()) {
                return std::nullopt;
            }
            return Checked(Be16(b, at + 7), Be16(b, at + 5));
        }
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ImageSize> ReadImageSize(const std::filesystem::path& path) {
    const std::string extension = LowerCaseExtension(path);
    if (extension == ".png") {
        return PngSize(ReadStart(path, 24));
    }
    if (extension == ".gif") {
        return GifSize(ReadStart(path, 10));
    }
    if (extension == ".bmp" || extension == ".dib" || extension == ".rle") {
        return BmpSize(ReadStart(path, 30));
    }
    if (extension == ".jpg" || extension == ".jpeg" || extension == ".jpe") {
        // Metadata segments come first and may be long: the first 64 KB hold
        // the frame header of nearly every file, else the whole file is read.
        constexpr std::size_t kUsual = 64 * 1024;
        const Bytes start = ReadStart(path, kUsual);
        std::optional<ImageSize> size = JpegSize(start);
        if (!size && start.size() == kUsual) {
            try {
                size = JpegSize(readers::ReadWholeFile(path));
            } catch (const readers::BadImage&) {
                // unreadable now: the reader will say why
            }
        }
        return size;
    }
    return std::nullopt;
}

}  // namespace rw
