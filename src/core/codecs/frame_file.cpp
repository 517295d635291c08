/*
 * Writes and reads frame files as uncompressed 24-bit Windows bitmaps. BmpHeader builds the 54
 * header bytes from an Image and a dpi. WriteFrameFile sends that header and then the image rows,
 * last row first, to the file with batched writev calls. ReadFrameFile checks the header and the
 * real file size, then reads the rows into a new Image, flipping bottom-up files and zeroing row
 * padding. The small helpers encode and decode the little-endian header fields.
 */
#include "core/codecs/frame_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/base/error.h"
#include "core/base/unique_fd.h"

namespace rw {
namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Stores the low byte first, as bitmap headers require: put16(p, 0x1234) writes 0x34 and then
// 0x12.
void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

std::uint16_t get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::string describe(const std::filesystem::path& path) {
    return path.string();
}

[[noreturn]] void failWrite(const std::filesystem::path& path, int err) {
    throw Error("Cannot write the file " + describe(path) + ": " + std::strerror(err));
}

[[noreturn]] void notABitmap(const std::filesystem::path& path, const std::string& why) {
    throw Error("Cannot read the bitmap " + describe(path) + ": " + why);
}

}  // namespace

std::vector<std::uint8_t> BmpHeader(const Image& image, int dpi) {
    // Computed in 64 bits so stride times height cannot overflow; the header fields keep only its
    // low 32 bits.
    const std::uint64_t dataSize = image.stride() * static_cast<std::uint64_t>(image.height());
    const std::uint32_t offset = kBmpFileHeaderSize + kBmpInfoHeaderSize;
    // Zero-filled, so every field not set below, such as the colour counts, stays 0.
    std::vector<std::uint8_t> h(offset, 0);
    h[0] = 'B';
    h[1] = 'M';
    put32(&h[2], static_cast<std::uint32_t>(offset + dataSize));
    put32(&h[10], offset);
    std::uint8_t* info = &h[kBmpFileHeaderSize];
    put32(info + 0, kBmpInfoHeaderSize);
    put32(info + 4, static_cast<std::uint32_t>(image.width()));
    // A positive height marks the rows as bottom-up, which is the order WriteFrameFile sends them
    // in.
    put32(info + 8, static_cast<std::uint32_t>(image.height()));
    put16(info + 12, 1);
    put16(info + 14, 24);
    put32(info + 16, 0);  // no compression
    put32(info + 20, static_cast<std::uint32_t>(dataSize));
    const std::int32_t ppm = PixelsPerMetre(dpi);
    put32(info + 24, static_cast<std::uint32_t>(ppm));
    put32(info + 28, static_cast<std::uint32_t>(ppm));
    return h;
}

void WriteFrameFile(const std::filesystem::path& path, const Image& image, int dpi) {
    if (image.isEmpty()) {
        throw Error("Cannot write an empty image to " + describe(path));
    }
    // O_TRUNC replaces an existing file, and O_CLOEXEC keeps the descriptor from passing to exec'd
    // programs.
    UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file) {
        failWrite(path, errno);
    }

    // Image rows are already padded like bitmap rows; only their order differs,
    // so the rows go to the kernel straight from the image, a batch per call.
    const auto header = BmpHeader(image, dpi);
    std::vector<iovec> pieces;
    // One piece for the header plus one per row.
    pieces.reserve(static_cast<std::size_t>(image.height()) + 1);
    pieces.push_back({const_cast<std::uint8_t*>(header.data()), header.size()});
    for (int y = image.height() - 1; y >= 0; --y) {
        pieces.push_back({const_cast<std::uint8_t*>(image.row(y)), image.stride()});
    }
    std::size_t next = 0;
    while (next < pieces.size()) {
        // writev takes at most IOV_MAX pieces per call. For example, 3000 rows make 3001 pieces;
        // with IOV_MAX 1024 they go out as 1024, 1024 and then 953.
        const int count = static_cast<int>(std::min<std::size_t>(pieces.size() - next, IOV_MAX));
        ssize_t written = ::writev(file.get(), &pieces[next], count);
        if (written < 0) {
            // An interrupted call wrote nothing, so it is retried with the same pieces.
            if (errno == EINTR) {
                continue;
            }
            failWrite(path, errno);
        }
        // Skip what went out; a short write leaves part of one piece to retry.
        while (next < pieces.size() && written >= static_cast<ssize_t>(pieces[next].iov_len)) {
            written -= static_cast<ssize_t>(pieces[next].iov_len);
            ++next;
        }
        if (written > 0) {
            pieces[next].iov_base = static_cast<std::uint8_t*>(pieces[next].iov_base) + written;
            pieces[next].iov_len -= static_cast<std::size_t>(written);
        }
    }
    // A failing close is reported like a failing write.
    if (!file.close()) {
        failWrite(path, errno);
    }
}

FrameFileData ReadFrameFile(const std::filesystem::path& path) {
    FilePtr file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        throw Error("Cannot open the file " + describe(path) + ": " + std::strerror(errno));
    }
    std::uint8_t h[kBmpFileHeaderSize + kBmpInfoHeaderSize];
    // Both headers are read in one call.
    if (std::fread(h, 1, sizeof h, file.get()) != sizeof h) {
        notABitmap(path, "the file is too short");
    }
    if (h[0] != 'B' || h[1] != 'M') {
        notABitmap(path, "it is not a Windows bitmap");
    }
    const std::uint8_t* info = h + kBmpFileHeaderSize;
    const std::uint32_t offset = get32(h + 10);
    const std::uint32_t infoSize = get32(info);
    const auto width = static_cast<std::int32_t>(get32(info + 4));
    const auto rawHeight = static_cast<std::int32_t>(get32(info + 8));
    const std::uint16_t bits = get16(info + 14);
    const std::uint32_t compression = get32(info + 16);
    // A longer information header is accepted, because the pixels are found through `offset`, not
    // right after the header.
    if (infoSize < kBmpInfoHeaderSize || bits != 24 || compression != 0) {
        notABitmap(path, "only uncompressed 24-bit bitmaps are supported");
    }
    // INT32_MIN is refused because negating it below would overflow.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) {
        notABitmap(path, "invalid image size");
    }
    const bool bottomUp = rawHeight > 0;
    const int height = bottomUp ? rawHeight : -rawHeight;
    try {
        // A size Image refuses becomes a bitmap error with the same text.
        Image::checkSize(width, height);
    } catch (const Error& e) {
        notABitmap(path, e.what());
    }

    // Never trust the header beyond the bytes that are really there.
    if (std::fseek(file.get(), 0, SEEK_END) != 0) {
        notABitmap(path, std::strerror(errno));
    }
    const long fileSize = std::ftell(file.get());
    const std::size_t stride = Image::strideFor(width);
    // An offset inside the headers is refused, and the sum is done in 64 bits. The file must hold
    // at least offset + stride × height bytes.
    if (fileSize < 0 || offset < sizeof h ||
        static_cast<std::uint64_t>(fileSize) <
            offset + stride * static_cast<std::uint64_t>(height)) {
        notABitmap(path, "the file is truncated");
    }
    // This cast is in range because offset is no larger than fileSize, which is a long.
    if (std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0) {
        notABitmap(path, std::strerror(errno));
    }

    FrameFileData result;
    result.image = Image(width, height);
    for (int i = 0; i < height; ++i) {
        // In a bottom-up file, the first stored row is the last row of the image.
        std::uint8_t* row = result.image.row(bottomUp ? height - 1 - i : i);
        if (std::fread(row, 1, stride, file.get()) != stride) {
            notABitmap(path, "the file is truncated");
        }
        // Keep the padding bytes zero whatever the file holds there.
        std::memset(row + static_cast<std::size_t>(width) * 3, 0,
                    stride - static_cast<std::size_t>(width) * 3);
    }
    // Only the horizontal resolution is used; the vertical one is ignored.
    const std::int32_t ppm = static_cast<std::int32_t>(get32(info + 24));
    // A metre is 100/2.54 inches, so dpi = ppm × 2.54 / 100. For example, 2835 gives 72.009, which
    // rounds to 72. Zero or a negative value gives 0.
    result.dpi = ppm > 0 ? static_cast<int>(std::lround(ppm * 2.54 / 100.0)) : 0;
    return result;
}

}  // namespace rw
