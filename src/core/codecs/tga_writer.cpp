#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/base/little_endian.h"
#include "core/codecs/colour_reduction.h"
#include "core/codecs/palette_depth.h"
#include "core/codecs/picture_encoders.h"

namespace rw {
namespace {

constexpr std::size_t kHeaderSize = 18;
constexpr std::size_t kMaxIdSize = 255;
constexpr int kMaxPacket = 128;

constexpr std::uint8_t kColourMapped = 1;
constexpr std::uint8_t kTrueColour = 2;
constexpr std::uint8_t kRunLengthFlag = 8;  // added to the type: 9 and 10

// The TGA 2.0 extension area and where its fields lie.
constexpr std::size_t kExtensionSize = 495;
constexpr std::size_t kCommentsAt = 43;
constexpr std::size_t kCommentLines = 4;
constexpr std::size_t kCommentLineSize = 81;  // 80 characters and a NUL
constexpr std::size_t kKeyColourAt = 470;
constexpr char kSignature[] = "TRUEVISION-XFILE.";  // the NUL after it is part of the footer

// Packets of at most 128 pixels that never run past the end of the row: a
// run packet (0x80 | count - 1, one pixel) for two or more equal pixels, a
// raw packet (count - 1, the pixels) for the rest.
void AppendRunLengthRow(const std::uint8_t* row, int width, std::size_t pixelSize, Bytes& out) {
    const auto same = [&](int a, int b) {
        return std::memcmp(row + a * pixelSize, row + b * pixelSize, pixelSize) == 0;
    };
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < kMaxPacket && same(x, x + run)) {
            ++run;
        }
        if (run >= 2) {
            out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), row + x * pixelSize, row + (x + 1) * pixelSize);
            x += run;
            continue;
        }
        int end = x + 1;
        while (end < width && end - x < kMaxPacket && !(end + 1 < width && same(end, end + 1))) {
            ++end;
        }
        out.push_back(static_cast<std::uint8_t>(end - x - 1));
        out.insert(out.end(), row + x * pixelSize, row + end * pixelSize);
        x = end;
    }
}

void AppendRow(const std::uint8_t* row, int width, std::size_t pixelSize, bool runLength,
               Bytes& out) {
    if (runLength) {
        AppendRunLengthRow(row, width, pixelSize, out);
    } else {
        out.insert(out.end(), row, row + width * pixelSize);
    }
}

// The description goes into the four comment lines, 80 characters each; a
// line break in it starts the next line, and what does not fit is left out.
void PutComments(const std::string& description, std::uint8_t* comments) {
    std::size_t line = 0;
    std::size_t column = 0;
    for (const char c : description) {
        if (c == '\r') {
            continue;
        }
        if (c == '\n' || column == kCommentLineSize - 1) {
            ++line;
            column = 0;
            if (line == kCommentLines) {
                return;
            }
            if (c == '\n') {
                continue;
            }
        }
        comments[line * kCommentLineSize + column++] = static_cast<std::uint8_t>(c);
    }
}

void AppendExtensionAndFooter(const TgaParams& params, Bytes& out) {
    const std::size_t at = out.size();
    out.resize(at + kExtensionSize, 0);
    std::uint8_t* extension = &out[at];
    PutLe16(extension, static_cast<std::uint16_t>(kExtensionSize));
    // The author name stays empty; date, job, software, aspect ratio and gamma
    // are left unset (zero), and attribute type 0 says there is no alpha.
    PutComments(params.description, extension + kCommentsAt);
    // Stored as the 32-bit value A:R:G:B, so blue comes first in the file. The
    // alpha is zero as the picture has none.
    const Rgb& key = params.background;
    PutLe32(extension + kKeyColourAt,
            std::uint32_t{key.red} << 16 | std::uint32_t{key.green} << 8 | key.blue);

    AppendLe32(out, static_cast<std::uint32_t>(at));
    AppendLe32(out, 0);  // no developer directory
    out.insert(out.end(), kSignature, kSignature + sizeof kSignature);
}

}  // namespace

Bytes EncodeTga(const Image& image, const ColourDepth& depth, const TgaParams& params) {
    if (image.isEmpty()) {
        throw Error("Cannot save an empty picture as Targa.");
    }
    // TGA has no 1- or 4-bit types: such pictures are written colour-mapped
    // with 8-bit indices into a palette of 2 (black and white) or 16 colours.
    const int bits = StoredBitsPerPixel(depth);
    const bool mapped = bits != 24;
    IndexedImage indexed;
    if (mapped) {
        indexed = ReduceColours(image, 1 << bits);
    }
    const std::size_t idSize = std::min(params.imageName.size(), kMaxIdSize);

    Bytes out(kHeaderSize, 0);
    out[0] = static_cast<std::uint8_t>(idSize);
    out[1] = mapped ? 1 : 0;
    out[2] = static_cast<std::uint8_t>((mapped ? kColourMapped : kTrueColour) +
                                       (params.compressed ? kRunLengthFlag : 0));
    if (mapped) {
        PutLe16(&out[5], static_cast<std::uint16_t>(indexed.palette.size()));
        out[7] = 24;  // bits per palette entry
    }
    PutLe16(&out[12], static_cast<std::uint16_t>(image.width()));
    PutLe16(&out[14], static_cast<std::uint16_t>(image.height()));
    out[16] = mapped ? 8 : 24;
    out[17] = 0;  // origin at the lower left: rows go bottom-up; no alpha bits
    out.resize(kHeaderSize + idSize);
    std::copy_n(params.imageName.begin(), idSize, out.begin() + kHeaderSize);
    for (const Rgb& c : indexed.palette) {
        out.insert(out.end(), {c.blue, c.green, c.red});
    }

    for (int y = image.height() - 1; y >= 0; --y) {
        if (mapped) {
            AppendRow(&indexed.indices[static_cast<std::size_t>(y) * image.width()], image.width(),
                      1, params.compressed, out);
        } else {
            AppendRow(image.row(y), image.width(), 3, params.compressed, out);
        }
    }
    AppendExtensionAndFooter(params, out);
    return out;
}

}  // namespace rw
