// Windows and OS/2 bitmaps, and the bitmaps inside icons: 1, 2, 4 and 8 bits
// with a palette, 16 and 32 bits with bit masks, 24 bits, RLE8 and RLE4.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "core/codecs/picture_decoders.h"

namespace rw::readers {
namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiJpeg = 4;
constexpr std::uint32_t kBiPng = 5;
constexpr std::uint32_t kBiAlphaBitfields = 6;

constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;  // OS/2 1.x and Windows 2
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kOs2InfoHeaderSize = 64;  // OS/2 2.x: the first 40 bytes as above

// One channel of a 16- or 32-bit pixel, scaled from its mask's width to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    explicit Channel(std::uint32_t m = 0)
        : mask(m), shift(m == 0 ? 0 : std::countr_zero(m)), max(m == 0 ? 0 : m >> shift) {}

    std::uint8_t from(std::uint32_t pixel) const {
        if (max == 0) {
            return 0;
        }
        const std::uint64_t v = (pixel & mask) >> shift;
        return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
    }
};

// What the information header says, sizes already checked.
struct Dib {
    int width = 0;
    int height = 0;  // rows of the picture (half the declared height in an icon)
    bool topDown = false;
    unsigned bits = 0;
    std::uint32_t compression = kBiRgb;
    Channel red;
    Channel green;
    Channel blue;
    Channel alpha;
    std::uint64_t paletteAt = 0;         // from the start of the header
    std::uint64_t paletteEntrySize = 4;  // 3 in a core header
    std::uint64_t paletteEntries = 0;    // as declared: what comes before the pixels

    bool indexed() const { return bits <= 8; }
    std::uint64_t rowBytes() const { return (std::uint64_t{bits} * width + 31) / 32 * 4; }
    // The image row that the `n`th stored row goes to.
    int imageRow(std::int64_t n) const { return static_cast<int>(topDown ? n : height - 1 - n); }
};

Dib ParseDib(ByteSpan dib, bool icon) {
    Dib d;
    const std::uint32_t headerSize = Le32At(dib, 0);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t coloursUsed = 0;
    if (headerSize == kCoreHeaderSize) {
        width = Le16At(dib, 4);
        height = Le16At(dib, 6);
        d.bits = Le16At(dib, 10);
        d.paletteEntrySize = 3;
    } else if (headerSize == kInfoHeaderSize || headerSize == 52 || headerSize == 56 ||
               headerSize == kOs2InfoHeaderSize || headerSize == 108 || headerSize == 124) {
        BytesAt(dib, 0, headerSize);
        width = static_cast<std::int32_t>(Le32At(dib, 4));
        height = static_cast<std::int32_t>(Le32At(dib, 8));
        d.bits = Le16At(dib, 14);
        d.compression = Le32At(dib, 16);
        coloursUsed = Le32At(dib, 32);
    } else {
        Refuse("a bitmap header of " + std::to_string(headerSize) + " bytes is not supported");
    }
    d.paletteAt = headerSize;

    if (headerSize == kOs2InfoHeaderSize && (d.compression == 3 || d.compression == 4)) {
        Refuse("OS/2 bitmaps with Huffman or 24-bit run-length compression are not supported");
    }
    switch (d.compression) {
        case kBiRgb:
            break;
        case kBiRle8:
        case kBiRle4:
            if (d.bits != (d.compression == kBiRle8 ? 8u : 4u)) {
                Refuse("the run-length compression does not fit the bitmap");
            }
            break;
        case kBiBitfields:
        case kBiAlphaBitfields:
            if (d.bits != 16 && d.bits != 32) {
                Refuse("bit masks are given for a bitmap of " + std::to_string(d.bits) + " bits");
            }
            break;
        case kBiJpeg:
        case kBiPng:
            Refuse("bitmaps holding JPEG or PNG data are not supported");
        default:
            Refuse("the bitmap compression " + std::to_string(d.compression) + " is not supported");
    }
    if (d.bits != 1 && d.bits != 2 && d.bits != 4 && d.bits != 8 && d.bits != 16 && d.bits != 24 &&
        d.bits != 32) {
        Refuse("bitmaps of " + std::to_string(d.bits) + " bits per pixel are not supported");
    }

    if (d.compression == kBiBitfields || d.compression == kBiAlphaBitfields) {
        // The masks are in the larger headers, or follow the 40-byte one.
        const std::uint64_t masksAt = kInfoHeaderSize;
        const bool alphaMask = d.compression == kBiAlphaBitfields || headerSize >= 56;
        if (headerSize == kInfoHeaderSize) {
            d.paletteAt += alphaMask ? 16 : 12;
        }
        d.red = Channel(Le32At(dib, masksAt));
        d.green = Channel(Le32At(dib, masksAt + 4));
        d.blue = Channel(Le32At(dib, masksAt + 8));
        if (alphaMask) {
            d.alpha = Channel(Le32At(dib, masksAt + 12));
        }
    } else if (d.bits == 16) {
        d.red = Channel(0x7C00);
        d.green = Channel(0x03E0);
        d.blue = Channel(0x001F);
    } else if (d.bits == 32) {
        d.red = Channel(0x00FF0000);
        d.green = Channel(0x0000FF00);
        d.blue = Channel(0x000000FF);
        d.alpha = Channel(0xFF000000);  // used by icons only
    }
    if (d.indexed()) {
        d.paletteEntries =
            coloursUsed != 0 && headerSize != kCoreHeaderSize ? coloursUsed : 1u << d.bits;
    } else {
        d.paletteEntries = headerSize == kCoreHeaderSize ? 0 : coloursUsed;
    }

    if (icon) {
        height /= 2;  // the AND mask's rows are counted too
    }
    if (width < 0) {
        Refuse("the bitmap size is invalid");
    }
    if (height < 0) {
        d.topDown = true;
        height = -height;
    }
    CheckDeclaredSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
    d.width = static_cast<int>(width);
    d.height = static_cast<int>(height);
    return d;
}

// The colour table as far as `table` holds it, 2^bits entries at most; the
// colours of a shorter table than declared are left to PutIndexed's black.
Palette ReadPalette(const Dib& d, ByteSpan table) {
    Palette palette;
    if (!d.indexed()) {
        return palette;
    }
    const std::uint64_t count =
        std::min({d.paletteEntries, std::uint64_t{1} << d.bits, table.size() / d.paletteEntrySize});
    palette.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const std::uint8_t* e = table.data() + i * d.paletteEntrySize;
        palette[i] = {e[0], e[1], e[2]};
    }
    return palette;
}

// Uncompressed rows; `alpha`, when given, receives the 32-bit alpha per pixel.
void DecodeRows(const Dib& d, ByteSpan pixels, const Palette& palette, Image& image,
                std::vector<std::uint8_t>* alpha) {
    const std::uint64_t rowBytes = d.rowBytes();
    if (rowBytes * static_cast<std::uint64_t>(d.height) > pixels.size()) {
        RefuseTruncated();
    }
    const unsigned indexMask = (1u << (d.bits < 8 ? d.bits : 8)) - 1;
    for (int n = 0; n < d.height; ++n) {
        const std::uint8_t* s = pixels.data() + static_cast<std::size_t>(rowBytes) * n;
        const int y = d.imageRow(n);
        std::uint8_t* out = image.row(y);
        std::uint8_t* a =
            alpha != nullptr ? alpha->data() + static_cast<std::size_t>(y) * d.width : nullptr;
        for (int x = 0; x < d.width; ++x, out += 3) {
            switch (d.bits) {
                case 1:
                case 2:
                case 4:
                case 8: {
                    const unsigned bit = static_cast<unsigned>(x) * d.bits;
                    const unsigned shift = 8 - d.bits - bit % 8;
                    PutIndexed(out, palette, (s[bit / 8] >> shift) & indexMask);
                    break;
                }
                case 24:
                    out[0] = s[3 * x];
                    out[1] = s[3 * x + 1];
                    out[2] = s[3 * x + 2];
                    break;
                default: {
                    const std::uint8_t* p = s + static_cast<std::size_t>(x) * (d.bits / 8);
                    const std::uint32_t v =
                        d.bits == 16 ? std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8
                                     : std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                           std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
                    out[0] = d.blue.from(v);
                    out[1] = d.green.from(v);
                    out[2] = d.red.from(v);
                    if (a != nullptr) {
                        a[x] = d.alpha.from(v);
                    }
                }
            }
        }
    }
}

// RLE8 and RLE4. Pixels the data never reaches (skipped by a delta or by an
// early end of line or bitmap) keep the colour of palette index 0, as if the
// picture were decoded into indices that start at zero. Pixels past the right
// edge are dropped, as some writers pad the last run of a row; drawing past
// the last row means the data is damaged.
void DecodeRunLength(const Dib& d, ByteSpan data, const Palette& palette, Image& image) {
    std::uint8_t background[3] = {};
    PutIndexed(background, palette, 0);
    image.fill(background[0], background[1], background[2]);

    const bool four = d.compression == kBiRle4;
    ByteCursor in(data);
    std::int64_t x = 0;
    std::int64_t n = 0;  // stored row
    // `count` pixels from x on, the index of the ith from `indexAt`.
    const auto draw = [&](unsigned count, auto indexAt) {
        if (n >= d.height) {
            Refuse("the run-length data runs past the end of the picture");
        }
        std::uint8_t* row = image.row(d.imageRow(n));
        const std::int64_t visible = std::clamp<std::int64_t>(d.width - x, 0, count);
        for (std::int64_t i = 0; i < visible; ++i) {
            PutIndexed(row + 3 * (x + i), palette, indexAt(static_cast<unsigned>(i)));
        }
        x += count;
    };
    for (;;) {
        if (in.atEnd()) {
            // Some writers stop after the last row without an end-of-bitmap mark.
            if (n >= d.height || (n == d.height - 1 && x >= d.width)) {
                return;
            }
            RefuseTruncated();
        }
        const unsigned count = in.byte();
        const unsigned value = in.byte();
        if (count > 0) {  // encoded run: one index, or two alternating in RLE4
            draw(count,
                 [&](unsigned i) { return four ? (i % 2 == 0 ? value >> 4 : value & 15) : value; });
            continue;
        }
        switch (value) {
            case 0:  // end of line
                x = 0;
                ++n;
                break;
            case 1:  // end of bitmap
                return;
            case 2: {  // delta: right and on by whole stored rows
                x += in.byte();
                n += in.byte();
                if (n > d.height || x > d.width) {
                    Refuse("the run-length data moves past the end of the picture");
                }
                break;
            }
            default: {  // absolute run of `value` indices, padded to 16 bits
                const std::uint64_t bytes = four ? (value + 1) / 2 : value;
                const ByteSpan run = in.take(bytes);
                draw(value, [&](unsigned i) {
                    return four ? (i % 2 == 0 ? run[i / 2] >> 4 : run[i / 2] & 15) : run[i];
                });
                if (bytes % 2 != 0) {
                    in.take(1);
                }
            }
        }
    }
}

}  // namespace

Image DecodeBmp(ByteSpan data) {
    if (data.size() < 2 || data[0] != 'B' || data[1] != 'M') {
        Refuse("it is not a Windows bitmap");
    }
    const std::uint32_t offset = Le32At(data, 10);
    const ByteSpan dib = data.subspan(std::min<std::size_t>(data.size(), kFileHeaderSize));
    const Dib d = ParseDib(dib, false);
    // The colour table lies between the header and the pixels; when the
    // offset points into the header the table is taken as declared.
    const std::uint64_t tableAt = kFileHeaderSize + d.paletteAt;
    const std::uint64_t declaredEnd = tableAt + d.paletteEntries * d.paletteEntrySize;
    const std::uint64_t pixelsAt = offset >= tableAt ? offset : declaredEnd;
    const Palette palette = ReadPalette(d, BytesAt(data, tableAt, pixelsAt - tableAt));
    if (pixelsAt > data.size()) {
        RefuseTruncated();
    }
    const ByteSpan pixels = data.subspan(static_cast<std::size_t>(pixelsAt));

    if (d.compression == kBiRle8 || d.compression == kBiRle4) {
        // Two bytes draw at most 255 pixels. Ends of lines, deltas and the end
        // of the bitmap leave the rest to index 0, which a small picture may do
        // at any size of its data but a large one not.
        const std::uint64_t area =
            std::uint64_t{static_cast<unsigned>(d.width)} * static_cast<unsigned>(d.height);
        if (area > kPixelsAnyFileMayDeclare) {
            CheckDataCanHold(d.width, d.height, area * 2, 255, data.size());
        }
        Image image = Image::ForOverwrite(d.width, d.height);
        DecodeRunLength(d, pixels, palette, image);
        return image;
    }
    if (d.rowBytes() * static_cast<std::uint64_t>(d.height) > pixels.size()) {
        RefuseTruncated();  // before the picture is allocated
    }
    Image image = Image::ForOverwrite(d.width, d.height);
    DecodeRows(d, pixels, palette, image, nullptr);
    return image;
}

Image DecodeIconBitmap(ByteSpan data) {
    const Dib d = ParseDib(data, true);
    if (d.compression == kBiRle8 || d.compression == kBiRle4) {
        Refuse("icons with run-length compressed bitmaps are not supported");
    }
    const std::uint64_t pixelsAt = d.paletteAt + d.paletteEntries * d.paletteEntrySize;
    const Palette palette = ReadPalette(d, BytesAt(data, d.paletteAt, pixelsAt - d.paletteAt));
    const std::uint64_t colourSize = d.rowBytes() * static_cast<std::uint64_t>(d.height);
    const std::uint64_t maskRowBytes = (static_cast<std::uint64_t>(d.width) + 31) / 32 * 4;
    const ByteSpan colour = BytesAt(data, pixelsAt, colourSize);
    const ByteSpan mask = BytesAt(data, pixelsAt + colourSize, maskRowBytes * d.height);

    Image image = Image::ForOverwrite(d.width, d.height);
    std::vector<std::uint8_t> alpha;
    if (d.bits == 32) {
        alpha.resize(static_cast<std::size_t>(d.width) * d.height);
    }
    DecodeRows(d, colour, palette, image, d.bits == 32 ? &alpha : nullptr);

    // An icon with any alpha is drawn by it and its mask is ignored; older
    // icons show the screen, here white, where the mask bit is set.
    if (std::any_of(alpha.begin(), alpha.end(), [](std::uint8_t a) { return a != 0; })) {
        for (int y = 0; y < d.height; ++y) {
            std::uint8_t* out = image.row(y);
            const std::uint8_t* a = alpha.data() + static_cast<std::size_t>(y) * d.width;
            for (int x = 0; x < d.width; ++x, out += 3) {
                for (int c = 0; c < 3; ++c) {
                    out[c] = OverWhite(out[c], a[x]);
                }
            }
        }
        return image;
    }
    for (int n = 0; n < d.height; ++n) {
        const std::uint8_t* m = mask.data() + static_cast<std::size_t>(maskRowBytes) * n;
        std::uint8_t* out = image.row(d.imageRow(n));
        for (int x = 0; x < d.width; ++x, out += 3) {
            if ((m[x / 8] >> (7 - x % 8)) & 1) {
                out[0] = out[1] = out[2] = 255;
            }
        }
    }
    return image;
}

}  // namespace rw::readers
