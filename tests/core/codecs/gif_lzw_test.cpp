#include "core/codecs/gif_lzw.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/codecs/gif_images.h"
#include "core/codecs/reader_support.h"

namespace rw::readers {
namespace {

using Bytes = std::vector<std::uint8_t>;

// LZW data as a GIF encoder writes it, codes low bits first. An encoder may
// start afresh when its table is full, or go on with the full table; with
// `lastEntries`, the last entries of the full table are then written as
// codes of their own and their pixels added to `pixels`.
Bytes LzwCodes(Bytes& pixels, int codeSize, bool clearWhenFull, int lastEntries = 0) {
    const int clear = 1 << codeSize;
    int width = codeSize + 1;
    int next = clear + 2;
    std::map<int, int> table;      // (string code << 8 | pixel) -> code
    std::map<int, Bytes> strings;  // code -> its pixels
    for (int c = 0; c < clear; ++c) {
        strings[c] = {static_cast<std::uint8_t>(c)};
    }
    Bytes out;
    std::uint32_t bits = 0;
    int count = 0;
    const auto put = [&](int code) {
        bits |= static_cast<std::uint32_t>(code) << count;
        for (count += width; count >= 8; count -= 8, bits >>= 8) {
            out.push_back(static_cast<std::uint8_t>(bits));
        }
    };
    put(clear);
    int current = pixels[0];
    for (std::size_t k = 1; k < pixels.size(); ++k) {
        const int pixel = pixels[k];
        if (const auto found = table.find(current << 8 | pixel); found != table.end()) {
            current = found->second;
            continue;
        }
        put(current);
        if (next < 4096) {
            table[current << 8 | pixel] = next;
            strings[next] = strings[current];
            strings[next].push_back(static_cast<std::uint8_t>(pixel));
            if (++next > (1 << width) && width < 12) {
                ++width;
            }
        } else if (clearWhenFull) {
            put(clear);
            table.clear();
            next = clear + 2;
            width = codeSize + 1;
        }
        current = pixel;
    }
    put(current);
    for (int code = 4095; next == 4096 && code > 4095 - lastEntries; --code) {
        put(code);
        pixels.insert(pixels.end(), strings[code].begin(), strings[code].end());
    }
    put(clear + 1);
    if (count > 0) {
        out.push_back(static_cast<std::uint8_t>(bits));
    }
    return out;
}

struct Picture {
    int width = 0;
    int height = 0;
    int codeSize = 2;
    bool interlaced = false;
    Bytes pixels;         // rows in the order they are stored
    int lastEntries = 0;  // see LzwCodes; the picture is then one column
};

// A GIF of the pictures one after another, all at the top left of a screen
// that holds the largest, or one row less: then the tallest are clipped and
// decoded a row at a time.
Bytes GifOf(std::vector<Picture>& pictures, bool clearWhenFull, bool clipped = false) {
    std::vector<Bytes> codes;
    for (Picture& p : pictures) {
        codes.push_back(LzwCodes(p.pixels, p.codeSize, clearWhenFull, p.lastEntries));
        p.height = static_cast<int>(p.pixels.size()) / p.width;
    }
    int screenWidth = 0;
    int screenHeight = 0;
    for (const Picture& p : pictures) {
        screenWidth = std::max(screenWidth, p.width);
        screenHeight = std::max(screenHeight, p.height);
    }
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
    const auto word = [&gif](int v) {
        gif.push_back(static_cast<std::uint8_t>(v));
        gif.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    word(screenWidth);
    word(clipped ? screenHeight - 1 : screenHeight);
    gif.insert(gif.end(), {0xf7, 0, 0});  // a global table of 256 entries
    for (int i = 0; i < 256; ++i) {
        gif.insert(gif.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 0});
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const Picture& p = pictures[i];
        gif.push_back(0x2c);
        word(0);
        word(0);
        word(p.width);
        word(p.height);
        gif.push_back(p.interlaced ? 0x40 : 0);
        gif.push_back(static_cast<std::uint8_t>(p.codeSize));
        const Bytes& data = codes[i];
        for (std::size_t at = 0; at < data.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, data.size() - at);
            gif.push_back(static_cast<std::uint8_t>(n));
            gif.insert(gif.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        gif.push_back(0);
    }
    gif.push_back(0x3b);
    return gif;
}

struct Source {
    const Bytes* bytes;
    std::size_t pos = 0;
};

int ReadSource(GifFileType* gif, GifByteType* out, int length) {
    auto* s = static_cast<Source*>(gif->UserData);
    const std::size_t n =
        std::min(static_cast<std::size_t>(std::max(length, 0)), s->bytes->size() - s->pos);
    std::memcpy(out, s->bytes->data() + s->pos, n);
    s->pos += n;
    return static_cast<int>(n);
}

// An image's indices in screen order, -1 where no pixel was decoded.
using Pixels = std::vector<int>;

Pixels AsPixels(const Bytes& indices) {
    return Pixels(indices.begin(), indices.end());
}

// Each image's indices, and the reason reading stopped.
struct Decoded {
    std::vector<Pixels> images;
    std::string error;
    bool stoppedInImage = false;  // giflib's error came decoding the last image
    friend bool operator==(const Decoded&, const Decoded&) = default;
};

std::string ReasonFor(int giflibError) {
    try {
        RefuseGif(giflibError);
    } catch (const BadImage& e) {
        return e.what();
    }
    return {};
}

// giflib decoding every row with DGifGetLine, what it did not decode left
// `fill`. Where it fails in an image, what it decoded of that image comes last.
Decoded DecodedByGiflibFilled(const Bytes& bytes, std::uint8_t fill) {
    Decoded decoded;
    Source source{&bytes};
    int error = 0;
    GifHandle gif(DGifOpen(&source, ReadSource, &error));
    if (!gif) {
        decoded.error = ReasonFor(error);
        return decoded;
    }
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR ||
            (record == IMAGE_DESC_RECORD_TYPE && DGifGetImageHeader(gif.get()) == GIF_ERROR)) {
            decoded.error = ReasonFor(gif->Error);
            return decoded;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) {
            return decoded;
        }
        // Only what lies on the screen is kept, as the readers keep it.
        const GifImageDesc& desc = gif->Image;
        const int left = std::min(desc.Left, gif->SWidth);
        const int top = std::min(desc.Top, gif->SHeight);
        const int width = std::clamp(desc.Left + desc.Width, left, gif->SWidth) - left;
        const int height = std::clamp(desc.Top + desc.Height, top, gif->SHeight) - top;
        Bytes image(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
        Bytes line(static_cast<std::size_t>(std::max(desc.Width, 0)));
        std::vector<int> rows;
        for (int pass = 0; pass < (desc.Interlace ? 4 : 1); ++pass) {
            constexpr int kStart[] = {0, 4, 2, 1};
            constexpr int kStep[] = {8, 8, 4, 2};
            for (int y = desc.Interlace ? kStart[pass] : 0; y < desc.Height;
                 y += desc.Interlace ? kStep[pass] : 1) {
                rows.push_back(y);
            }
        }
        for (const int row : rows) {
            std::fill(line.begin(), line.end(), fill);
            const bool failed = DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR;
            const int y = desc.Top + row - top;
            if (y >= 0 && y < height && width > 0) {
                std::copy_n(line.begin() + (left - desc.Left), width,
                            image.begin() + static_cast<std::ptrdiff_t>(y) * width);
            }
            if (failed) {
                decoded.images.push_back(AsPixels(image));
                decoded.error = ReasonFor(gif->Error);
                decoded.stoppedInImage = true;
                return decoded;
            }
        }
        decoded.images.push_back(AsPixels(image));
    }
}

// The same, a pixel -1 where giflib did not decode it (it is then the fill of
// one run and not of the other).
Decoded DecodedByGiflib(const Bytes& bytes) {
    Decoded decoded = DecodedByGiflibFilled(bytes, 0);
    const Decoded other = DecodedByGiflibFilled(bytes, 255);
    for (std::size_t k = 0; k < decoded.images.size(); ++k) {
        for (std::size_t i = 0; i < decoded.images[k].size(); ++i) {
            if (decoded.images[k][i] != other.images[k][i]) {
                decoded.images[k][i] = -1;
            }
        }
    }
    return decoded;
}

// The LZW code size of image `k` in a file of GifOf's layout, damaged or not;
// -1 when the file ends first.
int CodeSizeOf(const Bytes& gif, int k) {
    std::size_t at = 13 + 768;
    for (;; --k) {
        if (at + 10 > gif.size()) {
            return -1;
        }
        const std::uint8_t flags = gif[at + 9];
        at += 10;  // the image descriptor, then its colour table if it has one
        if ((flags & 0x80) != 0) {
            at += std::size_t{3} << ((flags & 7) + 1);
        }
        if (at >= gif.size()) {
            return -1;
        }
        if (k == 0) {
            return gif[at];
        }
        for (++at; at < gif.size() && gif[at] != 0; at += gif[at] + 1u) {
        }
        ++at;
    }
}

Decoded DecodedByUs(const Bytes& bytes) {
    Decoded decoded;
    Source source{&bytes};
    const std::atomic<bool> never{false};
    try {
        GifImageReader reader(&source, ReadSource,
                              [&bytes] { return std::uint64_t{bytes.size()}; });
        DecodedGifImage image;
        while (reader.next(image, never)) {
            Pixels pixels = AsPixels(image.indices);
            const int width = image.area.width();
            for (int y = 0; y < image.area.height(); ++y) {
                for (int x = image.pixelsIn(y); x < width; ++x) {
                    pixels[static_cast<std::size_t>(y * width + x)] = -1;
                }
            }
            decoded.images.push_back(pixels);
        }
    } catch (const BadImage& e) {
        decoded.error = e.what();
    }
    return decoded;
}

// Indices below 2^bits: noise, or runs of repeated patterns (long strings);
// with `repeatEvery`, the first that many again and again.
Picture MakePicture(int width, int height, int bits, bool noise, bool interlaced,
                    std::uint32_t seed, int repeatEvery = 0) {
    Picture p{width, height, std::max(2, bits), interlaced, {}};
    std::mt19937 random(seed);
    const int colours = 1 << bits;
    for (int i = 0; i < width * height; ++i) {
        const int value = repeatEvery > 0 && i >= repeatEvery
                              ? p.pixels[static_cast<std::size_t>(i - repeatEvery)]
                          : noise ? static_cast<int>(random() % colours)
                                  : (i / 7 + i % 3) % colours;
        p.pixels.push_back(static_cast<std::uint8_t>(value));
    }
    return p;
}

Picture WithLastEntries(Picture p, int lastEntries) {
    p.lastEntries = lastEntries;
    return p;
}

// The first `rows` rows in screen order, as the readers keep them.
Bytes InScreenOrder(const Picture& p, int rows) {
    Bytes out = p.pixels;
    std::size_t stored = 0;
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; p.interlaced && pass < 4; ++pass) {
        for (int y = kStart[pass]; y < p.height; y += kStep[pass], stored += p.width) {
            std::copy_n(p.pixels.begin() + static_cast<std::ptrdiff_t>(stored), p.width,
                        out.begin() + static_cast<std::ptrdiff_t>(y) * p.width);
        }
    }
    out.resize(static_cast<std::size_t>(std::min(rows, p.height) * p.width));
    return out;
}

TEST(GifLzwDecoderTest, WholeStreamsGiveTheirPixelsAsGiflibDoes) {
    struct {
        const char* name;
        std::vector<Picture> pictures;
        bool clearWhenFull;
    } cases[] = {
        {"8-bit noise: the table fills up and starts afresh",
         {MakePicture(300, 200, 8, true, false, 1)},
         true},
        {"8-bit noise, the full table kept to the end",
         {MakePicture(300, 200, 8, true, false, 2)},
         false},
        {"2 colours, long strings across rows of 1, 3 and 640 pixels",
         {MakePicture(1, 900, 1, false, false, 3), MakePicture(3, 300, 1, false, false, 4),
          MakePicture(640, 20, 1, false, false, 5)},
         false},
        {"16 colours, interlaced, rows shorter than the strings",
         {MakePicture(5, 37, 4, false, true, 6), MakePicture(5, 37, 4, true, true, 7)},
         true},
        {"7-bit patterns", {MakePicture(200, 150, 7, false, false, 8)}, false},
        {"8-bit noise in one column, then the last entries of the full table",
         {WithLastEntries(MakePicture(1, 6000, 8, true, false, 9), 6)},
         false},
    };
    for (auto& c : cases) {
        for (const bool clipped : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (clipped ? ", clipped" : ""));
            const Bytes gif = GifOf(c.pictures, c.clearWhenFull, clipped);
            int screenHeight = 0;
            for (const Picture& p : c.pictures) {
                screenHeight = std::max(screenHeight, p.height);
            }
            Decoded expected;
            for (const Picture& p : c.pictures) {
                expected.images.push_back(
                    AsPixels(InScreenOrder(p, screenHeight - (clipped ? 1 : 0))));
            }
            EXPECT_EQ(DecodedByGiflib(gif), expected);
            EXPECT_EQ(DecodedByUs(gif), expected);
        }
    }
}

// Up to the damage, the pixels and errors are giflib's. Where giflib stops in
// an image having decoded some of it, the image comes with those pixels and
// the rest undrawn when its data ended early (the file cut, the end code or
// the closing block too soon), and is refused for giflib's reason when none
// lie on the screen or the data are damaged otherwise. Where giflib stops
// between images, so does ours, but past a code size of 9 to 12, which ours
// reads. What comes after is not giflib's to say.
void ExpectGiflibsUpToTheDamage(const Decoded& ours, const Decoded& giflib, const Bytes& bytes) {
    if (giflib.error.empty()) {
        EXPECT_EQ(ours, giflib);
        return;
    }
    const std::size_t whole = giflib.images.size() - (giflib.stoppedInImage ? 1 : 0);
    ASSERT_GE(ours.images.size(), std::min(whole, giflib.images.size())) << ours.error;
    for (std::size_t k = 0; k < whole; ++k) {
        ASSERT_EQ(ours.images[k], giflib.images[k]) << "image " << k;
    }
    if (!giflib.stoppedInImage) {
        if (CodeSizeOf(bytes, static_cast<int>(whole)) <= 8) {
            EXPECT_EQ(ours.images.size(), whole);
            EXPECT_EQ(ours.error, giflib.error);
        }
        return;
    }
    const Pixels& partial = giflib.images.back();
    if (ours.images.size() == whole) {
        EXPECT_EQ(ours.error, giflib.error);
        EXPECT_TRUE(std::count(partial.begin(), partial.end(), -1) ==
                        static_cast<std::ptrdiff_t>(partial.size()) ||
                    giflib.error == "the file is damaged")
            << giflib.error;
        return;
    }
    EXPECT_EQ(ours.images[whole], partial);
}

TEST(GifLzwDecoderTest, DamagedStreamsGiveGiflibsPixelsAndErrorsUpToTheDamage) {
    // Bytes of the data changed (codes out of the table, early ends, a clear
    // or end code anywhere, block lengths) and files cut short.
    std::vector<Picture> noise = {MakePicture(40, 30, 8, true, false, 11),
                                  MakePicture(40, 30, 8, false, false, 12)};
    std::vector<Picture> narrow = {MakePicture(3, 60, 2, false, false, 13),
                                   MakePicture(3, 60, 2, true, true, 14)};
    const Bytes sources[] = {GifOf(noise, true), GifOf(narrow, false), GifOf(noise, false, true),
                             GifOf(narrow, true, true)};
    std::mt19937 random(20261213);
    int damaged = 0;
    int kept = 0;
    for (const Bytes& source : sources) {
        const std::size_t dataStart = 13 + 768 + 10;  // the first image's code size
        for (int trial = 0; trial < 400; ++trial) {
            Bytes bytes = source;
            if (trial % 4 == 3) {
                bytes.resize(dataStart + random() % (bytes.size() - dataStart));
            } else {
                for (int n = 0; n <= trial % 3; ++n) {
                    bytes[dataStart + random() % (bytes.size() - dataStart)] ^=
                        static_cast<std::uint8_t>(1 + random() % 255);
                }
            }
            const Decoded giflib = DecodedByGiflib(bytes);
            const Decoded ours = DecodedByUs(bytes);
            damaged += giflib.error.empty() ? 0 : 1;
            kept += giflib.stoppedInImage && ours.images.size() == giflib.images.size() ? 1 : 0;
            SCOPED_TRACE(testing::Message() << "trial " << trial);
            ExpectGiflibsUpToTheDamage(ours, giflib, bytes);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
    // Many of the trials must reach an error, or the damage was too mild; and
    // in many of them ours must keep the image giflib stops in.
    EXPECT_GT(damaged, 600);
    EXPECT_GT(kept, 100);
}

// giflib refuses minimum code sizes above 8; they are read, their codes one
// bit wider and growing to 12 bits at most, so a size of 12 gives 13-bit
// codes and no table: a clear code after every pixel, or none at all.
TEST(GifLzwDecoderTest, CodeSizesOf9To12AreRead) {
    for (const int codeSize : {9, 10, 11, 12}) {
        for (const bool clearWhenFull : {true, false}) {
            SCOPED_TRACE(testing::Message() << "code size " << codeSize
                                            << (clearWhenFull ? ", cleared when full" : ""));
            std::vector<Picture> pictures = {
                MakePicture(120, 40, 8, true, false, static_cast<std::uint32_t>(codeSize)),
                MakePicture(7, 50, 3, false, true, 15),
            };
            for (Picture& p : pictures) {
                p.codeSize = codeSize;
            }
            const Bytes gif = GifOf(pictures, clearWhenFull);
            Decoded expected;
            for (const Picture& p : pictures) {
                expected.images.push_back(AsPixels(InScreenOrder(p, 50)));
            }
            EXPECT_EQ(DecodedByUs(gif), expected);
        }
    }
}

}  // namespace
}  // namespace rw::readers
