// Animated GIF, one image at a time: each is decoded into colour indices
// (gif_images.h), drawn onto the logical screen, handed on, then disposed of,
// so only the screen and the indices of a few images are ever held. Reading a
// file, the next images are decoded on another thread meanwhile.
#include "core/codecs/gif_animation.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/base/error.h"
#include "core/codecs/gif_image_data.h"
#include "core/codecs/gif_images.h"
#include "core/codecs/gif_read_ahead.h"
#include "core/codecs/reader_support.h"

namespace rw {
namespace readers {
namespace {

// The stdio buffer of a file read: fewer, larger reads than the default.
constexpr std::size_t kReadBufferBytes = 256 * 1024;

struct MemorySource {
    ByteSpan data;
    std::size_t pos = 0;
};

int readMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* s = static_cast<MemorySource*>(gif->UserData);
    if (length <= 0 || s->pos >= s->data.size()) {
        return 0;
    }
    const std::size_t n = std::min(static_cast<std::size_t>(length), s->data.size() - s->pos);
    std::memcpy(out, s->data.data() + s->pos, n);
    s->pos += n;
    return static_cast<int>(n);
}

struct FileSource {
    std::FILE* file = nullptr;
    int error = 0;  // errno of a failed read; giflib only learns that bytes are missing
};

int readFile(GifFileType* gif, GifByteType* out, int length) {
    auto* s = static_cast<FileSource*>(gif->UserData);
    if (length <= 0) {
        return 0;
    }
    const std::size_t n = std::fread(out, 1, static_cast<std::size_t>(length), s->file);
    if (n < static_cast<std::size_t>(length) && std::ferror(s->file) && s->error == 0) {
        s->error = errno != 0 ? errno : EIO;
    }
    return static_cast<int>(n);
}

// The logical screen: each image drawn onto it, handed on, then disposed of.
class Screen {
public:
    explicit Screen(const GifImageReader& reader) : background_(reader.background()) {
        try {
            frame_.image = Image::ForOverwrite(reader.width(), reader.height());
        } catch (const Error& e) {
            Refuse(e.what());
        }
        fill({0, 0, frame_.image.width(), frame_.image.height()});
    }

    // Draws `image` over the screen, leaving its transparent pixels.
    GifAnimationFrame& draw(const DecodedGifImage& image) {
        if (image.disposal == DISPOSE_PREVIOUS) {
            save(image.area);
        }
        // Each colour as four bytes, so a pixel is one load and one store: the
        // fourth byte lands on the next pixel, which is drawn after it. Only
        // where every pixel is drawn; the last of a row takes its three bytes.
        std::array<std::array<std::uint8_t, 4>, 256> wide{};
        for (std::size_t i = 0; i < wide.size(); ++i) {
            const Colour& c = image.colours[i];
            wide[i] = {c.blue, c.green, c.red, 0};
        }
        const ScreenArea& area = image.area;
        const auto areaWidth = static_cast<std::size_t>(area.width());
        for (int y = area.top; y < area.bottom && areaWidth > 0; ++y) {
            const GifPixelType* in =
                image.indices.data() + static_cast<std::size_t>(y - area.top) * areaWidth;
            // Fewer where the image's data ended early.
            const auto width = static_cast<std::size_t>(image.pixelsIn(y - area.top));
            if (width == 0) {
                continue;
            }
            std::uint8_t* out = frame_.image.row(y) + static_cast<std::size_t>(area.left) * 3;
            if (image.transparent == NO_TRANSPARENT_COLOR) {
                for (std::size_t x = 0; x + 1 < width; ++x, out += 3) {
                    std::memcpy(out, wide[in[x]].data(), 4);
                }
                std::memcpy(out, wide[in[width - 1]].data(), 3);
                continue;
            }
            for (std::size_t x = 0; x < width; ++x, out += 3) {
                if (in[x] != image.transparent) {
                    PutColour(out, image.colours[in[x]]);
                }
            }
        }
        frame_.delayHundredths = image.delayHundredths;
        return frame_;
    }

    void dispose(const DecodedGifImage& image) {
        if (image.disposal == DISPOSE_BACKGROUND) {
            fill(image.area);
        } else if (image.disposal == DISPOSE_PREVIOUS) {
            restore(image.area);
        }
    }

private:
    void fill(const ScreenArea& s) {
        for (int y = s.top; y < s.bottom; ++y) {
            std::uint8_t* p = frame_.image.row(y) + static_cast<std::size_t>(s.left) * 3;
            for (int x = s.left; x < s.right; ++x, p += 3) {
                PutColour(p, background_);
            }
        }
    }

    // An image wholly off the screen has nothing to save or restore (and the
    // empty buffer no memory to copy from or to).
    void save(const ScreenArea& s) {
        if (s.empty()) {
            return;
        }
        const std::size_t rowBytes = static_cast<std::size_t>(s.width()) * 3;
        try {
            saved_.resize(rowBytes * static_cast<std::size_t>(s.height()));
        } catch (const std::bad_alloc&) {
            Refuse("there is not enough memory");
        }
        std::uint8_t* out = saved_.data();
        for (int y = s.top; y < s.bottom; ++y, out += rowBytes) {
            std::memcpy(out, frame_.image.row(y) + static_cast<std::size_t>(s.left) * 3, rowBytes);
        }
    }

    void restore(const ScreenArea& s) {
        if (s.empty()) {
            return;
        }
        const std::size_t rowBytes = static_cast<std::size_t>(s.width()) * 3;
        const std::uint8_t* in = saved_.data();
        for (int y = s.top; y < s.bottom; ++y, in += rowBytes) {
            std::memcpy(frame_.image.row(y) + static_cast<std::size_t>(s.left) * 3, in, rowBytes);
        }
    }

    GifAnimationFrame frame_;
    Colour background_;
    std::vector<std::uint8_t> saved_;  // the area under an image disposed of by restoring it
};

// Hands on every image of `reader`, composed, decoding on the calling thread.
int composeFrames(GifImageReader& reader,
                  const std::function<bool(GifAnimationFrame& frame)>& onFrame) {
    Screen screen(reader);
    static const std::atomic<bool> kNeverStop{false};
    DecodedGifImage image;
    int frames = 0;
    while (reader.next(image, kNeverStop)) {
        ++frames;
        if (!onFrame(screen.draw(image))) {
            return frames;
        }
        screen.dispose(image);
    }
    if (frames == 0) {
        Refuse("the file holds no picture");
    }
    return frames;
}

// The same with the next images decoded on another thread meanwhile.
int composeFramesReadingAhead(GifImageReader& reader,
                              const std::function<void(const GifAnimationFrame& frame)>& onFrame) {
    Screen screen(reader);
    GifReadAhead ahead(reader);
    int frames = 0;
    while (const DecodedGifImage* image = ahead.next()) {
        ++frames;
        onFrame(screen.draw(*image));
        screen.dispose(*image);
    }
    if (frames == 0) {
        Refuse("the file holds no picture");
    }
    return frames;
}

}  // namespace

int DecodeGifFrames(std::span<const std::uint8_t> data,
                    const std::function<bool(GifAnimationFrame& frame)>& onFrame) {
    MemorySource source{data};
    GifImageReader reader(&source, readMemory, [data] {
        MemorySource walked{data};
        return GifImageDataBytes([&walked](std::uint8_t* out, std::size_t count) {
            const std::size_t n = std::min(count, walked.data.size() - walked.pos);
            std::memcpy(out, walked.data.data() + walked.pos, n);
            walked.pos += n;
            return n;
        });
    });
    return composeFrames(reader, onFrame);
}

}  // namespace readers

int ReadGifAnimation(const std::filesystem::path& path,
                     const std::function<void(const GifAnimationFrame& frame)>& onFrame) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
    if (!file) {
        throw Error(readers::CannotReadText(path, std::strerror(errno)));
    }
    // giflib asks for a data block (at most 255 bytes) at a time.
    std::setvbuf(file.get(), nullptr, _IOFBF, readers::kReadBufferBytes);
    readers::FileSource source{file.get()};
    try {
        readers::GifImageReader reader(&source, readers::readFile, [&path] {
            // The file again from its start, on a handle of its own.
            const std::unique_ptr<std::FILE, int (*)(std::FILE*)> walked(
                std::fopen(path.c_str(), "rb"), &std::fclose);
            if (!walked) {
                return std::uint64_t{0};
            }
            std::setvbuf(walked.get(), nullptr, _IOFBF, readers::kReadBufferBytes);
            return readers::GifImageDataBytes([&walked](std::uint8_t* out, std::size_t count) {
                return std::fread(out, 1, count, walked.get());
            });
        });
        return readers::composeFramesReadingAhead(reader, onFrame);
    } catch (const readers::BadImage& e) {
        throw Error(readers::CannotReadText(
            path, source.error != 0 ? std::strerror(source.error) : e.what()));
    }
}

}  // namespace rw
