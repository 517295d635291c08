#pragma once

// The images of a GIF file decoded one after another with giflib, each into
// its colour indices where it lies on the logical screen, with what drawing
// and disposing of it needs. Composing them is gif_animation.cpp's job, so
// decoding the next image can run on another thread. Used by the animation
// reader only.

#include <gif_lib.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/codecs/reader_support.h"

namespace rw::readers {

// Throws BadImage with the reason for giflib's error `code`.
[[noreturn]] void RefuseGif(int code);
// RefuseGif(gif->Error) when `result` is GIF_ERROR.
void CheckGif(GifFileType* gif, int result);

// The part of an image that lies on the screen.
struct ScreenArea {
    int left = 0;
    int top = 0;
    int right = 0;  // exclusive
    int bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// A colour table as 256 entries, indices past the file's table black.
using ColourLookup = std::array<Colour, 256>;

// One image of the file, decoded.
struct DecodedGifImage {
    ScreenArea area;
    ColourLookup colours{};
    int transparent = NO_TRANSPARENT_COLOR;  // the index left undrawn, or -1
    int disposal = DISPOSAL_UNSPECIFIED;
    int delayHundredths = 0;  // 0 without a graphic control block
    // The indices of `area`, row by row, area.width() a row. Kept between
    // images so its memory is taken once.
    std::vector<GifPixelType> indices;
};

struct GifClose {
    void operator()(GifFileType* gif) const;
};
using GifHandle = std::unique_ptr<GifFileType, GifClose>;

class GifImageReader {
public:
    // Opens the GIF that `read` takes from `source` (`fileBytes` long) and
    // checks the logical screen it declares. Throws BadImage.
    GifImageReader(void* source, InputFunc read, std::uint64_t fileBytes);

    int width() const { return gif_->SWidth; }
    int height() const { return gif_->SHeight; }
    // The global table's entry at the background index; white without one.
    Colour background() const;

    // Reads the records up to the next image and decodes it into `image`.
    // Returns false at the file's end, or when `stop` is set: before the
    // image, or between its rows when they are decoded one at a time.
    // Throws BadImage for a damaged file.
    bool next(DecodedGifImage& image, const std::atomic<bool>& stop);

private:
    GifHandle gif_;
    std::vector<GifPixelType> line_;  // a row that is not wholly on the screen
};

}  // namespace rw::readers
