#pragma once

// What the picture readers share: the whole file in memory, bounded reading
// of header fields, the check of a declared size, colour helpers, and the
// user's error text. Used by image_readers.cpp and the *_reader.cpp files only.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/image/image.h"

namespace rw::readers {

using ByteSpan = std::span<const std::uint8_t>;

// Why the bytes of a picture cannot be read. The format readers work on bytes
// without knowing the file, so they say only why; ReadImageFile turns this
// into the rw::Error naming the file.
class BadImage : public std::runtime_error {
public:
    explicit BadImage(const std::string& reason) : std::runtime_error(reason) {}
};

[[noreturn]] inline void Refuse(const std::string& reason) {
    throw BadImage(reason);
}

[[noreturn]] inline void RefuseTruncated() {
    Refuse("the file is truncated");
}

// The text the user sees: "Cannot read the image <path>: <reason>".
std::string CannotReadText(const std::filesystem::path& path, const std::string& reason);

// The whole file. Throws BadImage with the system's reason.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path);

// Checks a size as the file declares it, before anything of that size exists:
// refuses zero and whatever Image::checkSize refuses, in its words.
void CheckDeclaredSize(std::uint64_t width, std::uint64_t height);

// Refuses a declared width x height that a file of `fileBytes` bytes cannot
// hold: the picture needs `needed` units of decoded data (bytes, pixels, rows,
// as the format's bound counts them) and the format's best case gives at most
// `perByte` of them for each byte of the file. Call after CheckDeclaredSize,
// which keeps `needed` small enough to compute. So a few bytes declaring a huge
// picture are refused before its memory is taken and filled.
void CheckDataCanHold(std::uint64_t width, std::uint64_t height, std::uint64_t needed,
                      std::uint64_t perByte, std::uint64_t fileBytes);

// Pictures of at most this many pixels (48 MiB at 3 bytes a pixel) are read
// whatever little data describes them, where a format can leave most of the
// picture to a background (run-length bitmaps, a GIF's logical screen); above
// it such formats must hold data for the picture as CheckDataCanHold says.
inline constexpr std::uint64_t kPixelsAnyFileMayDeclare = 4096 * 4096;

// `count` bytes from `at`, refusing the file as truncated when they are not all there.
inline ByteSpan BytesAt(ByteSpan data, std::uint64_t at, std::uint64_t count) {
    if (at > data.size() || count > data.size() - at) {
        RefuseTruncated();
    }
    return data.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(count));
}

inline std::uint16_t Le16At(ByteSpan data, std::uint64_t at) {
    const ByteSpan b = BytesAt(data, at, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

inline std::uint32_t Le32At(ByteSpan data, std::uint64_t at) {
    const ByteSpan b = BytesAt(data, at, 4);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

inline std::uint32_t Be32At(ByteSpan data, std::uint64_t at) {
    const ByteSpan b = BytesAt(data, at, 4);
    return (static_cast<std::uint32_t>(b[0]) << 24) | (static_cast<std::uint32_t>(b[1]) << 16) |
           (static_cast<std::uint32_t>(b[2]) << 8) | static_cast<std::uint32_t>(b[3]);
}

// Reads bytes one after another, refusing the file as truncated at its end.
class ByteCursor {
public:
    explicit ByteCursor(ByteSpan data, std::size_t pos = 0) : data_(data), pos_(pos) {}

    bool atEnd() const { return pos_ >= data_.size(); }
    std::size_t pos() const { return pos_; }
    std::uint8_t byte() {
        if (atEnd()) {
            RefuseTruncated();
        }
        return data_[pos_++];
    }
    ByteSpan take(std::uint64_t count) {
        const ByteSpan b = BytesAt(data_, pos_, count);
        pos_ += b.size();
        return b;
    }

private:
    ByteSpan data_;
    std::size_t pos_;
};

struct Colour {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
};
using Palette = std::vector<Colour>;

inline void PutColour(std::uint8_t* bgr, const Colour& c) {
    bgr[0] = c.blue;
    bgr[1] = c.green;
    bgr[2] = c.red;
}

// Damaged files carry indices past their palette; those pixels are black, as
// most viewers show them, and nothing is read beyond the table.
inline void PutIndexed(std::uint8_t* bgr, const Palette& palette, unsigned index) {
    PutColour(bgr, index < palette.size() ? palette[index] : Colour{});
}

// A colour sample composed over white: `value` covered by `alpha` of 255.
inline std::uint8_t OverWhite(unsigned value, unsigned alpha) {
    return static_cast<std::uint8_t>((value * alpha + 255u * (255u - alpha) + 127u) / 255u);
}

inline std::uint8_t Mul255(unsigned a, unsigned b) {
    return static_cast<std::uint8_t>((a * b + 127u) / 255u);
}

// A 5-bit sample scaled to 8 bits, rounded, so 31 gives 255.
inline std::uint8_t Widen5(unsigned v) {
    return static_cast<std::uint8_t>((v * 255 + 15) / 31);
}

}  // namespace rw::readers
