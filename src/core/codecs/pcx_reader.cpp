// ZSoft PCX, versions 0 to 5: up to 4 bits of palette index in 1 to 4 planes,
// 8-bit indices, and 24-bit colour as three planes of bytes; run-length
// encoded or not.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/codecs/picture_decoders.h"

namespace rw::readers {
namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kHeaderPaletteAt = 16;
constexpr std::size_t kVgaPaletteSize = 1 + 256 * 3;  // the marker and the colours
constexpr std::uint8_t kVgaPaletteMarker = 0x0C;
constexpr int kVersionWithoutPalette = 3;

constexpr Colour Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {b, g, r};
}

// What a version 3 file means by its 16 colours: the EGA card's own.
constexpr Colour kEgaPalette[16] = {
    Rgb(0, 0, 0),     Rgb(0, 0, 170),    Rgb(0, 170, 0),    Rgb(0, 170, 170),
    Rgb(170, 0, 0),   Rgb(170, 0, 170),  Rgb(170, 85, 0),   Rgb(170, 170, 170),
    Rgb(85, 85, 85),  Rgb(85, 85, 255),  Rgb(85, 255, 85),  Rgb(85, 255, 255),
    Rgb(255, 85, 85), Rgb(255, 85, 255), Rgb(255, 255, 85), Rgb(255, 255, 255),
};

// The scan lines one after another. Runs may go on from one line into the next.
class LineReader {
public:
    LineReader(ByteSpan data, bool runLength) : in_(data), runLength_(runLength) {}

    void read(std::uint8_t* out, std::size_t size) {
        if (!runLength_) {
            const ByteSpan line = in_.take(size);
            std::copy(line.begin(), line.end(), out);
            return;
        }
        for (std::size_t i = 0; i < size; ++i) {
            while (runLeft_ == 0) {
                const std::uint8_t c = in_.byte();
                if ((c & 0xC0) == 0xC0) {
                    runLeft_ = c & 0x3F;
                    runValue_ = in_.byte();
                } else {
                    runLeft_ = 1;
                    runValue_ = c;
                }
            }
            out[i] = runValue_;
            --runLeft_;
        }
    }

    // A run left over after the last line reaches past the picture.
    bool runPending() const { return runLeft_ > 0; }
    // Where the pixel data ends.
    std::size_t end() const { return in_.pos(); }

private:
    ByteCursor in_;
    bool runLength_;
    unsigned runLeft_ = 0;
    std::uint8_t runValue_ = 0;
};

Palette HeaderPalette(ByteSpan data, int version, int colours) {
    Palette palette(static_cast<std::size_t>(colours));
    if (version == kVersionWithoutPalette) {
        std::copy_n(kEgaPalette, std::min(colours, 16), palette.begin());
    } else {
        for (int i = 0; i < colours && i < 16; ++i) {
            const std::uint8_t* e = data.data() + kHeaderPaletteAt + 3 * i;
            palette[static_cast<std::size_t>(i)] = Rgb(e[0], e[1], e[2]);
        }
    }
    // Many writers of black-and-white files leave the palette zeroed.
    if (colours == 2 &&
        (version == kVersionWithoutPalette ||
         (palette[0].red == palette[1].red && palette[0].green == palette[1].green &&
          palette[0].blue == palette[1].blue))) {
        palette = {Rgb(0, 0, 0), Rgb(255, 255, 255)};
    }
    return palette;
}

}  // namespace

Image DecodePcx(ByteSpan data) {
    if (data.empty() || data[0] != 10) {
        Refuse("it is not a PCX file");
    }
    if (data.size() < kHeaderSize) {
        RefuseTruncated();
    }
    const int version = data[1];
    const int encoding = data[2];
    const int bits = data[3];
    const int planes = data[65];
    if (version > 5 || encoding > 1) {
        Refuse("it is not a PCX file");
    }
    const int xMin = Le16At(data, 4);
    const int yMin = Le16At(data, 6);
    const int xMax = Le16At(data, 8);
    const int yMax = Le16At(data, 10);
    if (xMax < xMin || yMax < yMin) {
        Refuse("the image has no pixels");
    }
    const int width = xMax - xMin + 1;
    const int height = yMax - yMin + 1;
    CheckDeclaredSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));

    const bool indexed =
        (bits == 1 || bits == 2 || bits == 4 || bits == 8) && planes >= 1 && bits * planes <= 8;
    // Red, green and blue planes; a fourth, alpha, is ignored.
    const bool trueColour = bits == 8 && (planes == 3 || planes == 4);
    if (!indexed && !trueColour) {
        Refuse("PCX pictures of " + std::to_string(bits) + " bits per plane in " +
               std::to_string(planes) + (planes == 1 ? " plane" : " planes") +
               " are not supported");
    }
    const std::size_t bytesPerLine = Le16At(data, 66);
    if (bytesPerLine * 8 < static_cast<std::size_t>(width) * bits) {
        Refuse("the PCX line length is too short for the picture's width");
    }

    ByteSpan pixels = data.subspan(kHeaderSize);
    Palette palette;
    bool hasVgaPalette = false;
    if (indexed && bits * planes == 8) {
        // 256 colours follow the pixels after a marker byte; without them the
        // indices are shades of grey.
        if (pixels.size() >= kVgaPaletteSize &&
            pixels[pixels.size() - kVgaPaletteSize] == kVgaPaletteMarker) {
            const std::uint8_t* e = pixels.data() + pixels.size() - kVgaPaletteSize + 1;
            for (int i = 0; i < 256; ++i, e += 3) {
                palette.push_back(Rgb(e[0], e[1], e[2]));
            }
            pixels = pixels.first(pixels.size() - kVgaPaletteSize);
            hasVgaPalette = true;
        } else {
            for (int i = 0; i < 256; ++i) {
                const auto v = static_cast<std::uint8_t>(i);
                palette.push_back(Rgb(v, v, v));
            }
        }
    } else if (indexed) {
        palette = HeaderPalette(data, version, 1 << (bits * planes));
    }

    // A run of two bytes gives at most 63: a shorter file cannot hold the picture.
    const std::uint64_t lineSize = static_cast<std::uint64_t>(bytesPerLine) * planes;
    const std::uint64_t total = lineSize * static_cast<std::uint64_t>(height);
    if (pixels.size() < (encoding == 1 ? total / 63 * 2 : total)) {
        RefuseTruncated();
    }

    Image image = Image::ForOverwrite(width, height);
    LineReader lines(pixels, encoding == 1);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineSize));
    const unsigned sampleMask = (1u << bits) - 1;
    for (int y = 0; y < height; ++y) {
        lines.read(line.data(), line.size());
        std::uint8_t* out = image.row(y);
        for (int x = 0; x < width; ++x, out += 3) {
            if (trueColour) {
                out[2] = line[static_cast<std::size_t>(x)];
                out[1] = line[bytesPerLine + x];
                out[0] = line[2 * bytesPerLine + x];
                continue;
            }
            const unsigned bit = static_cast<unsigned>(x) * bits;
            const unsigned shift = 8 - bits - bit % 8;
            unsigned index = 0;
            for (int p = 0; p < planes; ++p) {
                const unsigned sample = (line[p * bytesPerLine + bit / 8] >> shift) & sampleMask;
                index |= sample << (p * bits);
            }
            PutIndexed(out, palette, index);
        }
    }
    if (lines.runPending()) {
        Refuse("the run-length data runs past the end of the picture");
    }
    // A marker after the pixels with less than a palette behind it: the
    // palette was cut off, and the grey shown would be wrong.
    if (indexed && bits * planes == 8 && !hasVgaPalette && lines.end() < pixels.size() &&
        pixels[lines.end()] == kVgaPaletteMarker) {
        RefuseTruncated();
    }
    return image;
}

}  // namespace rw::readers
