#include "core/codecs/animated_gif_encoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/base/error.h"
#include "core/base/little_endian.h"
#include "core/codecs/colour_reduction.h"
#include "core/codecs/gif_writer.h"

namespace rw {
namespace {

constexpr std::array<Rgb, 20> kSystemPalette = {{
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
    {0xC0, 0xDC, 0xC0}, {0xA6, 0xCA, 0xF0}, {0xFF, 0xFB, 0xF0}, {0xA0, 0xA0, 0xA4},
    {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
}};

// libimagequant's speed setting. On 640x480 frames of natural video, 8 takes a
// fifth of the time of the library's default (4) and loses about 2 dB of PSNR;
// 9 and 10 are no faster. See bench/README.md.
constexpr int kQuantiseSpeed = 8;

// The pixels of the frames in flight at most (unless one frame is larger):
// each costs its picture and its indices, and libimagequant's work besides.
constexpr std::uint64_t kInFlightPixels = std::uint64_t{32} << 20;

// Optimised frames leave index 255 out of their palette for transparency.
constexpr int kTransparentIndex = 255;

// A pixel of an optimised frame keeps what is shown when that is within this
// (a squared distance in RGB) of being as close to the frame's colour as the
// newly quantised colour is. Larger saves more bytes and loses more PSNR.
constexpr int kKeepTolerance = 100;

// The palette of a quantised frame rearranged so the system colours come
// first, in their order, and the frame's own colours after them.
void PutSystemColoursFirst(IndexedImage& indexed, int colours) {
    std::vector<Rgb> palette(kSystemPalette.begin(), kSystemPalette.end());
    std::array<bool, kSystemPalette.size()> placed{};
    std::array<std::uint8_t, 256> newIndex{};
    for (std::size_t i = 0; i < indexed.palette.size(); ++i) {
        const Rgb colour = indexed.palette[i];
        std::size_t slot = 0;
        while (slot < kSystemPalette.size() && (placed[slot] || kSystemPalette[slot] != colour)) {
            ++slot;
        }
        if (slot < kSystemPalette.size()) {
            placed[slot] = true;
            newIndex[i] = static_cast<std::uint8_t>(slot);
        } else {
            newIndex[i] = static_cast<std::uint8_t>(palette.size());
            palette.push_back(colour);
        }
    }
    if (palette.size() > static_cast<std::size_t>(colours)) {
        throw Error(
            "The animation frame cannot be given its palette: the colour "
            "quantisation did not keep the system colours.");
    }
    for (std::uint8_t& index : indexed.indices) {
        index = newIndex[index];
    }
    indexed.palette = std::move(palette);
}

IndexedImage QuantiseFrame(const Image& frame, int colours) {
    IndexedImage indexed = ReduceColoursKeeping(frame, colours, kSystemPalette, kQuantiseSpeed);
    PutSystemColoursFirst(indexed, colours);
    return indexed;
}

int SquaredDistance(const std::uint8_t* bgr, const std::uint8_t* otherBgr) {
    const int db = int{bgr[0]} - otherBgr[0];
    const int dg = int{bgr[1]} - otherBgr[1];
    const int dr = int{bgr[2]} - otherBgr[2];
    return db * db + dg * dg + dr * dr;
}

struct FramePart {
    IndexedImage indexed;
    int left = 0;
    int top = 0;
};

// The part of an optimised frame to draw over what is shown: each pixel of
// `quantised` that shows `source` clearly better than the pixel on `shown`
// is drawn there; the others become transparent. Returns the rectangle
// around the drawn pixels (one transparent pixel when there are none).
FramePart ChangedPart(const Image& source, IndexedImage& quantised, Image& shown) {
    const int width = source.width();
    int left = width;
    int right = -1;
    int top = source.height();
    int bottom = -1;
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* want = source.row(y);
        std::uint8_t* have = shown.row(y);
        std::uint8_t* index = quantised.indices.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x, want += 3, have += 3) {
            const Rgb colour = quantised.palette[index[x]];
            const std::uint8_t drawn[3] = {colour.blue, colour.green, colour.red};
            if (SquaredDistance(want, have) <= SquaredDistance(want, drawn) + kKeepTolerance) {
                index[x] = kTransparentIndex;
                continue;
            }
            std::copy_n(drawn, 3, have);
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    FramePart part;
    part.indexed.palette = std::move(quantised.palette);
    if (right < 0) {
        part.indexed.width = part.indexed.height = 1;
        part.indexed.indices.assign(1, kTransparentIndex);
        return part;
    }
    part.left = left;
    part.top = top;
    part.indexed.width = right - left + 1;
    part.indexed.height = bottom - top + 1;
    part.indexed.indices.reserve(static_cast<std::size_t>(part.indexed.width) *
                                 part.indexed.height);
    for (int y = top; y <= bottom; ++y) {
        const auto* row = quantised.indices.data() + static_cast<std::size_t>(y) * width + left;
        part.indexed.indices.insert(part.indexed.indices.end(), row, row + part.indexed.width);
    }
    return part;
}

// What an optimised animation shows after the frames drawn so far. Frames are
// quantised side by side, but each is compared with what the one before it
// left, so they take turns here in order.
class Screen {
public:
    // Waits until the frames before `index` are drawn, then runs draw(shown).
    // Throws rw::Error when a frame before it has failed.
    template <typename Draw>
    void drawInTurn(int index, Draw&& draw) {
        std::unique_lock lock(mutex_);
        turn_.wait(lock, [&] { return drawn_ == index || failed_; });
        if (failed_) {
            throw Error("An earlier frame of the animation failed.");
        }
        draw(shown_);
        ++drawn_;
        turn_.notify_all();
    }
    // Lets the frames waiting for a failed one give up.
    void fail() {
        const std::lock_guard lock(mutex_);
        failed_ = true;
        turn_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable turn_;
    int drawn_ = 0;
    bool failed_ = false;
    Image shown_;
};

Bytes EncodePlainFrame(const Image& frame, int delay) {
    return EncodeGifFrameBlocks(QuantiseFrame(frame, 256), 0, 0,
                                {delay, DISPOSAL_UNSPECIFIED, NO_TRANSPARENT_COLOR});
}

Bytes EncodeOptimisedFrame(const Image& frame, int index, int delay, Screen& screen) {
    try {
        IndexedImage quantised = QuantiseFrame(frame, index == 0 ? 256 : kTransparentIndex);
        FramePart part;
        screen.drawInTurn(index, [&](Image& shown) {
            if (index == 0) {
                shown = ExpandIndexed(quantised);
                part.indexed = std::move(quantised);
            } else {
                part = ChangedPart(frame, quantised, shown);
            }
        });
        const int transparent = index == 0 ? NO_TRANSPARENT_COLOR : kTransparentIndex;
        return EncodeGifFrameBlocks(part.indexed, part.left, part.top,
                                    {delay, DISPOSE_DO_NOT, transparent});
    } catch (...) {
        screen.fail();
        throw;
    }
}

// GIF89a, the logical screen descriptor without a global colour table, and
// the application extension that makes viewers repeat the animation forever.
Bytes FileStart(int width, int height) {
    Bytes bytes = {'G', 'I', 'F', '8', '9', 'a'};
    AppendLe16(bytes, static_cast<std::uint16_t>(width));
    AppendLe16(bytes, static_cast<std::uint16_t>(height));
    bytes.insert(bytes.end(), {0x70, 0, 0});  // 8-bit colour resolution, background 0, aspect 0
    const char application[] = "NETSCAPE2.0";
    bytes.insert(bytes.end(), {0x21, 0xFF, 11});
    bytes.insert(bytes.end(), application, application + 11);
    bytes.insert(bytes.end(), {3, 1, 0, 0, 0});  // sub-block 1: loop count 0
    return bytes;
}

constexpr std::uint8_t kTrailer = 0x3B;

}  // namespace

struct AnimatedGifEncoder::State {
    int width = 0;
    int height = 0;
    bool optimise = false;
    std::size_t inFlight = 1;
    int added = 0;
    bool finished = false;
    std::optional<std::string> failure;
    Bytes bytes;
    // Declared before the frames in flight, which refer to it until they end.
    Screen screen;
    std::deque<std::future<Bytes>> pending;

    // Appends the oldest frame in flight; a failure ends the animation.
    void collectOldest() {
        std::future<Bytes> oldest = std::move(pending.front());
        pending.pop_front();
        try {
            const Bytes blocks = oldest.get();
            bytes.insert(bytes.end(), blocks.begin(), blocks.end());
        } catch (const Error& error) {
            failure = error.what();
            throw;
        } catch (const std::exception& error) {
            failure = std::string("The animation cannot be made: ") + error.what();
            throw Error(*failure);
        }
    }
    void checkUsable() const {
        if (failure) {
            throw Error(*failure);
        }
        if (finished) {
            throw Error("The animation is already finished.");
        }
    }
};

AnimatedGifEncoder::AnimatedGifEncoder(int width, int height, AnimatedGifOptions options)
    : state_(std::make_unique<State>()) {
    if (width < 1 || width > 0xFFFF || height < 1 || height > 0xFFFF) {
        throw Error("An animated GIF is 1 to 65535 pixels on each side, not " +
                    std::to_string(width) + " x " + std::to_string(height) + ".");
    }
    if (options.threads < 0) {
        throw Error("The number of threads for an animation cannot be negative.");
    }
    state_->width = width;
    state_->height = height;
    state_->optimise = options.optimise;
    const unsigned threads = options.threads > 0
                                 ? static_cast<unsigned>(options.threads)
                                 : std::max(1u, std::thread::hardware_concurrency());
    const std::uint64_t framePixels = static_cast<std::uint64_t>(width) * height;
    state_->inFlight = static_cast<std::size_t>(
        std::clamp<std::uint64_t>(kInFlightPixels / framePixels, 1, threads));
    state_->bytes = FileStart(width, height);
}

AnimatedGifEncoder::~AnimatedGifEncoder() {
    // Frames still in flight finish before the screen they draw on goes.
    state_->pending.clear();
}

void AnimatedGifEncoder::add(const Image& frame, int delayHundredths) {
    add(Image(frame), delayHundredths);
}

void AnimatedGifEncoder::add(Image&& frame, int delayHundredths) {
    State& s = *state_;
    s.checkUsable();
    if (frame.width() != s.width || frame.height() != s.height) {
        throw Error("Frame " + std::to_string(s.added + 1) + " is " +
                    std::to_string(frame.width()) + " x " + std::to_string(frame.height()) +
                    ", but the animation is " + std::to_string(s.width) + " x " +
                    std::to_string(s.height) + ".");
    }
    if (delayHundredths < 0 || delayHundredths > 0xFFFF) {
        throw Error("A GIF frame is shown 0 to 65535 hundredths of a second, not " +
                    std::to_string(delayHundredths) + ".");
    }
    while (s.pending.size() >= s.inFlight) {
        s.collectOldest();
    }
    const int index = s.added;
    try {
        if (s.optimise) {
            s.pending.push_back(
                std::async(std::launch::async,
                           [frame = std::move(frame), index, delayHundredths, screen = &s.screen] {
                               return EncodeOptimisedFrame(frame, index, delayHundredths, *screen);
                           }));
        } else {
            s.pending.push_back(
                std::async(std::launch::async, [frame = std::move(frame), delayHundredths] {
                    return EncodePlainFrame(frame, delayHundredths);
                }));
        }
    } catch (const std::system_error& error) {
        throw Error(std::string("Cannot start a thread for the animation: ") + error.what());
    }
    ++s.added;
}

int AnimatedGifEncoder::frameCount() const {
    return state_->added;
}

Bytes AnimatedGifEncoder::finish() {
    State& s = *state_;
    s.checkUsable();
    if (s.added == 0) {
        throw Error("The animation has no frames.");
    }
    while (!s.pending.empty()) {
        s.collectOldest();
    }
    s.finished = true;
    s.bytes.push_back(kTrailer);
    return std::move(s.bytes);
}

const std::array<Rgb, 20>& SystemPalette20() {
    return kSystemPalette;
}

}  // namespace rw
