// Truevision Targa: colour-mapped, true-colour and grey pictures (types 1, 2
// and 3) and their run-length forms (9, 10 and 11).
#include <cstdint>
#include <string>

#include "core/codecs/picture_decoders.h"

namespace rw::readers {
namespace {

constexpr std::size_t kHeaderSize = 18;
constexpr int kColourMapped = 1;
constexpr int kTrueColour = 2;
constexpr int kGrey = 3;
// Types 9, 10 and 11 are types 1, 2 and 3 with this bit set, so masking it off gives the kind.
constexpr int kRunLengthFlag = 8;
constexpr unsigned kRightToLeft = 0x10;
constexpr unsigned kTopToBottom = 0x20;
// A packet header's low 7 bits hold the count minus one, so one packet covers 1 to 128 pixels.
constexpr unsigned kMaxPacket = 128;

// Attribute (alpha) bits are ignored: many writers leave them zero or fill
// them with whatever the picture had, and a Targa picture is shown opaque.
Colour TrueColour(const std::uint8_t* p, unsigned bytes) {
    // Two bytes, little-endian, hold 5 bits each of blue, green and red from the low end; the top
    // bit is an attribute and is dropped, so 0x7C00 gives red 255, green 0, blue 0.
    if (bytes == 2) {
        const unsigned v = p[0] | (p[1] << 8);
        return {Widen5(v & 31), Widen5((v >> 5) & 31), Widen5((v >> 10) & 31)};
    }
    // Three or four bytes are stored blue, green, red; a fourth byte is the attribute and is
    // ignored.
    return {p[0], p[1], p[2]};
}

// Whole bytes for a bit count, so 15 bits take 2 bytes.
unsigned BytesFor(unsigned bits) {
    return (bits + 7) / 8;
}

}  // namespace

Image DecodeTga(ByteSpan data) {
    const ByteSpan header = BytesAt(data, 0, kHeaderSize);
    const unsigned idSize = header[0];
    const unsigned mapType = header[1];
    const int type = header[2];
    const unsigned firstEntry = Le16At(header, 3);
    const unsigned mapLength = Le16At(header, 5);
    const unsigned entryBits = header[7];
    const unsigned width = Le16At(header, 12);
    const unsigned height = Le16At(header, 14);
    const unsigned depth = header[16];
    const unsigned descriptor = header[17];

    const int kind = type & ~kRunLengthFlag;
    if (type == 0) {
        Refuse("the file holds no picture");
    }
    if (mapType > 1 || (kind != kColourMapped && kind != kTrueColour && kind != kGrey)) {
        Refuse("it is not a Targa file, or its image type " + std::to_string(type) +
               " is not supported");
    }
    if (mapType == 1 && entryBits != 15 && entryBits != 16 && entryBits != 24 && entryBits != 32) {
        Refuse("colour map entries of " + std::to_string(entryBits) + " bits are not supported");
    }
    // A colour-mapped picture needs a map and indices of 8 or 16 bits, a grey one 8 or 16 bits, a
    // true-colour one 15, 16, 24 or 32 bits.
    const bool depthFits = kind == kColourMapped ? mapType == 1 && (depth == 8 || depth == 16)
                           : kind == kGrey
                               ? depth == 8 || depth == 16
                               : depth == 15 || depth == 16 || depth == 24 || depth == 32;
    if (!depthFits) {
        Refuse("Targa pictures of type " + std::to_string(type) + " with " + std::to_string(depth) +
               " bits per pixel are not supported");
    }
    CheckDeclaredSize(width, height);

    // The colour map is skipped unless the picture uses it.
    const unsigned entryBytes = BytesFor(entryBits);
    const std::uint64_t mapAt = kHeaderSize + idSize;
    // Even with no map this checks that the image ID ends inside the file; with a map it checks
    // that every entry is present, so the palette loop reads only within the file.
    const ByteSpan map =
        BytesAt(data, mapAt, mapType == 1 ? std::uint64_t{mapLength} * entryBytes : 0);
    Palette palette;
    if (kind == kColourMapped) {
        palette.resize(mapLength);
        for (unsigned i = 0; i < mapLength; ++i) {
            palette[i] = TrueColour(map.data() + std::size_t{i} * entryBytes, entryBytes);
        }
    }

    const unsigned pixelBytes = BytesFor(depth);
    const std::uint64_t count = std::uint64_t{width} * height;
    // BytesAt has already checked that mapAt plus the map size lies within the file, so this
    // subspan is in range.
    const ByteSpan pixels = data.subspan(static_cast<std::size_t>(mapAt + map.size()));
    const bool runLength = (type & kRunLengthFlag) != 0;
    // A packet of 1 + pixelBytes bytes holds at most 128 pixels: a shorter
    // file cannot hold the picture.
    const std::uint64_t least =
        runLength ? (count + kMaxPacket - 1) / kMaxPacket * (1 + pixelBytes) : count * pixelBytes;
    if (pixels.size() < least) {
        RefuseTruncated();
    }

    Image image = Image::ForOverwrite(static_cast<int>(width), static_cast<int>(height));
    const bool topToBottom = (descriptor & kTopToBottom) != 0;
    const bool rightToLeft = (descriptor & kRightToLeft) != 0;
    unsigned column = 0;
    unsigned storedRow = 0;
    std::uint8_t* out = nullptr;
    // Points `out` at the first pixel of the next stored row: bottom-up files put stored row 0 at
    // the last image row, and right-to-left files start at a row's last pixel.
    const auto startRow = [&] {
        const unsigned y = topToBottom ? storedRow : height - 1 - storedRow;
        out = image.row(static_cast<int>(y)) + (rightToLeft ? 3 * (width - 1) : 0);
    };
    // Stores the next pixel in file order; rows end where they end, whatever
    // packet they are in.
    const auto store = [&](const std::uint8_t* p) {
        if (kind == kColourMapped) {
            // Only the first byte of a 16-bit grey pixel is used below; a 16-bit index is
            // little-endian.
            const unsigned index = depth == 8 ? p[0] : p[0] | (p[1] << 8);
            // An index below the first entry wraps to far past the map: black.
            PutIndexed(out, palette, index - firstEntry);
        } else if (kind == kGrey) {
            out[0] = out[1] = out[2] = p[0];
        } else {
            PutColour(out, TrueColour(p, pixelBytes));
        }
        if (++column == width) {
            column = 0;
            // After the last row `out` is left alone; the loops stop at `count` pixels, so store
            // is not called again.
            if (++storedRow < height) {
                startRow();
            }
        } else {
            out = rightToLeft ? out - 3 : out + 3;
        }
    };
    startRow();

    // The length check above ensures that every raw pixel lies within `pixels`.
    if (!runLength) {
        for (std::uint64_t i = 0; i < count; ++i) {
            store(pixels.data() + i * pixelBytes);
        }
        return image;
    }
    ByteCursor in(pixels);
    std::uint64_t done = 0;
    while (done < count) {
        const unsigned packet = in.byte();
        const unsigned n = (packet & 0x7F) + 1;
        // A packet that would go past the last pixel is refused rather than clipped; packets may
        // cross row ends, which store handles.
        if (done + n > count) {
            Refuse("the run-length data runs past the end of the picture");
        }
        // The high bit marks a run: one pixel value stored n times; otherwise n pixels follow one
        // after another.
        if ((packet & 0x80) != 0) {
            const std::uint8_t* p = in.take(pixelBytes).data();
            for (unsigned i = 0; i < n; ++i) {
                store(p);
            }
        } else {
            const std::uint8_t* p = in.take(std::uint64_t{n} * pixelBytes).data();
            for (unsigned i = 0; i < n; ++i) {
                store(p + std::size_t{i} * pixelBytes);
            }
        }
        done += n;
    }
    return image;
}

}  // namespace rw::readers
