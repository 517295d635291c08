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
#include <functional>
#include <memory>
#include <vector>

#include "core/codecs/gif_errors.h"
#include "core/codecs/reader_support.h"

namespace rw::readers {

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
    // When the image's data ended early: for each row of `area`, how many of
    // its pixels from the left were decoded (the others are not drawn, as if
    // transparent). Empty when every pixel was.
    std::vector<int> rowPixels;
    int pixelsIn(int areaRow) const {
        return rowPixels.empty() ? area.width() : rowPixels[static_cast<std::size_t>(areaRow)];
    }
};

struct GifClose {
    void operator()(GifFileType* gif) const;
};
using GifHandle = std::unique_ptr<GifFileType, GifClose>;

class GifImageReader {
public:
    // Opens the GIF that `read` takes from `source` and checks the logical
    // screen it declares: one above kPixelsAnyFileMayDeclare must be one the
    // file's image data can draw, `imageDataBytes` telling how many bytes of
    // it there are (GifImageDataBytes; asked only then). Throws BadImage.
    GifImageReader(void* source, InputFunc read,
                   const std::function<std::uint64_t()>& imageDataBytes);

    int width() const { return gif_->SWidth; }
    int height() const { return gif_->SHeight; }
    // The global table's entry at the background index; white without one.
    Colour background() const;

    // Reads the records up to the next image and decodes it into `image`.
    // Returns false at the file's end, or when `stop` is set: before the
    // image, or between its rows when they are decoded one at a time.
    // Throws BadImage for a damaged file. An image whose data end early
    // comes with the pixels they hold (DecodedGifImage::rowPixels), and is
    // refused only when they hold none.
    bool next(DecodedGifImage& image, const std::atomic<bool>& stop);

    // The caller's source and reader, which giflib reaches through this, so
    // the last byte it read is known: the LZW code size, when giflib refuses
    // one above 8 that GifLzwDecoder reads.
    struct ReadThrough {
        void* source = nullptr;
        InputFunc read = nullptr;
        int wanted = 0;  // of the last read
        int got = 0;
        GifByteType lastByte = 0;
    };

private:
    // The code size giflib refused in the image header, as it is above 8;
    // 0 when giflib failed for another reason.
    int codeSizeGiflibRefused() const;

    std::unique_ptr<ReadThrough> through_;
    GifHandle gif_;
    std::vector<GifPixelType> line_;  // a row that is not wholly on the screen
};

}  // namespace rw::readers
