// Reading a GIF's images, one record at a time: giflib reads the records and
// their data blocks, GifLzwDecoder the pixels. Only the rows of an image that
// lie on the screen are kept, so an image far larger than the screen costs
// one row of memory.
#include "core/codecs/gif_images.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "core/codecs/gif_lzw.h"

namespace rw::readers {
namespace {

// The largest LZW minimum code size read: codes of 13 bits.
constexpr int kLargestCodeSize = 12;

template <class Vector>
void resizeOrRefuse(Vector& v, std::size_t size) {
    try {
        v.resize(size);
    } catch (const std::bad_alloc&) {
        Refuse("there is not enough memory");
    }
}

ColourLookup lookupFor(const ColorMapObject& map) {
    ColourLookup lookup{};
    const int count = std::clamp(map.ColorCount, 0, 256);
    for (int i = 0; i < count; ++i) {
        lookup[static_cast<std::size_t>(i)] = {map.Colors[i].Blue, map.Colors[i].Green,
                                               map.Colors[i].Red};
    }
    return lookup;
}

GraphicsControlBlock noControl() {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    return control;
}

// Reads an extension to its end; a graphic control block replaces `control`.
// One of another length is ignored, as viewers do.
void readExtension(GifFileType* gif, GraphicsControlBlock& control) {
    int code = 0;
    GifByteType* block = nullptr;
    CheckGif(gif, DGifGetExtension(gif, &code, &block));
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] == 4) {
        DGifExtensionToGCB(block[0], block + 1, &control);
    }
    while (block != nullptr) {
        CheckGif(gif, DGifGetExtensionNext(gif, &block));
    }
}

ScreenArea clipToScreen(const GifImageDesc& desc, const GifFileType& gif) {
    ScreenArea s;
    s.left = std::min(desc.Left, gif.SWidth);
    s.top = std::min(desc.Top, gif.SHeight);
    s.right = std::clamp(desc.Left + desc.Width, s.left, gif.SWidth);
    s.bottom = std::clamp(desc.Top + desc.Height, s.top, gif.SHeight);
    return s;
}

// Calls rowFn(y) for the rows of an image in the order they are stored:
// interlaced images in four passes (every 8th row from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1). Stops when rowFn returns false.
template <class RowFn>
bool forEachStoredRow(const GifImageDesc& desc, RowFn&& rowFn) {
    if (!desc.Interlace) {
        for (int y = 0; y < desc.Height; ++y) {
            if (!rowFn(y)) {
                return false;
            }
        }
        return true;
    }
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = kStart[pass]; y < desc.Height; y += kStep[pass]) {
            if (!rowFn(y)) {
                return false;
            }
        }
    }
    return true;
}

int readThrough(GifFileType* gif, GifByteType* out, int length) {
    auto* through = static_cast<GifImageReader::ReadThrough*>(gif->UserData);
    gif->UserData = through->source;
    const int got = through->read(gif, out, length);
    gif->UserData = through;
    through->wanted = length;
    through->got = got;
    if (got == 1) {
        through->lastByte = out[0];
    }
    return got;
}

// Where the data ended after `decoded` pixels of an image decoded in one go:
// the whole rows before, part of the next.
void keepDecodedRows(DecodedGifImage& image, std::size_t decoded) {
    const auto width = static_cast<std::size_t>(image.area.width());
    image.rowPixels.assign(static_cast<std::size_t>(image.area.height()), 0);
    for (std::size_t y = 0; y < image.rowPixels.size() && decoded > 0; ++y) {
        const std::size_t n = std::min(decoded, width);
        image.rowPixels[y] = static_cast<int>(n);
        decoded -= n;
    }
}

// Decodes the current image's data, keeping the indices of `image.area`.
// Returns false when stopped.
bool decodeIndices(GifFileType* gif, int codeSize, DecodedGifImage& image,
                   std::vector<GifPixelType>& line, const std::atomic<bool>& stop) {
    const GifImageDesc& desc = gif->Image;
    image.rowPixels.clear();
    if (desc.Width <= 0 || desc.Height <= 0) {
        // Nothing to decode, but the image's data blocks still follow.
        GifByteType* block = nullptr;
        do {
            CheckGif(gif, DGifGetCodeNext(gif, &block));
        } while (block != nullptr);
        return true;
    }
    resizeOrRefuse(line, static_cast<std::size_t>(desc.Width));
    const ScreenArea& area = image.area;
    const auto areaWidth = static_cast<std::size_t>(std::max(area.width(), 0));
    resizeOrRefuse(image.indices, areaWidth * static_cast<std::size_t>(std::max(area.height(), 0)));
    const int firstColumn = area.left - desc.Left;
    // Rows wholly on the screen are decoded where they are kept.
    const bool wholeRows = firstColumn == 0 && areaWidth == static_cast<std::size_t>(desc.Width);
    GifLzwDecoder lzw(gif, codeSize);
    // Data that end early leave the rest of the image undrawn; with no pixel
    // at all, the image is refused for the reason they ended.
    const auto ended = [&lzw](bool anyPixel) {
        if (lzw.endedEarly() && !anyPixel) {
            RefuseGif(lzw.endReason());
        }
        lzw.finish();
        return true;
    };
    if (wholeRows && !desc.Interlace && area.top == desc.Top && area.height() == desc.Height &&
        image.indices.size() <= static_cast<std::size_t>(INT_MAX)) {
        // The image wholly on the screen, its rows in order: in one go.
        if (stop.load(std::memory_order_relaxed)) {
            return false;
        }
        const int decoded = lzw.image(image.indices.data(), static_cast<int>(image.indices.size()));
        if (lzw.endedEarly()) {
            keepDecodedRows(image, static_cast<std::size_t>(decoded));
        }
        return ended(decoded > 0);
    }
    std::vector<int> rowPixels(static_cast<std::size_t>(std::max(area.height(), 0)), 0);
    bool anyPixel = false;
    const bool finished = forEachStoredRow(desc, [&](int row) {
        if (stop.load(std::memory_order_relaxed)) {
            return false;
        }
        const int y = desc.Top + row;
        const bool onScreen = y >= area.top && y < area.bottom;
        GifPixelType* kept =
            onScreen ? image.indices.data() + static_cast<std::size_t>(y - area.top) * areaWidth
                     : nullptr;
        GifPixelType* out = onScreen && wholeRows ? kept : line.data();
        const int decoded = lzw.line(out, desc.Width);
        anyPixel = anyPixel || decoded > 0;
        if (onScreen) {
            rowPixels[static_cast<std::size_t>(y - area.top)] =
                std::clamp(decoded - firstColumn, 0, static_cast<int>(areaWidth));
        }
        if (onScreen && !wholeRows && areaWidth > 0) {
            std::memcpy(kept, line.data() + firstColumn, areaWidth);
        }
        return !lzw.endedEarly();  // no pixel comes after
    });
    if (lzw.endedEarly()) {
        image.rowPixels = std::move(rowPixels);
        return ended(anyPixel);
    }
    if (finished) {
        lzw.finish();
    }
    return finished;
}

}  // namespace

void GifClose::operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
}

GifImageReader::GifImageReader(void* source, InputFunc read,
                               const std::function<std::uint64_t()>& imageDataBytes)
    : through_(std::make_unique<ReadThrough>(ReadThrough{source, read})) {
    int error = 0;
    gif_.reset(DGifOpen(through_.get(), readThrough, &error));
    if (!gif_) {
        RefuseGif(error);
    }
    const auto width = static_cast<std::uint64_t>(std::max(gif_->SWidth, 0));
    const auto height = static_cast<std::uint64_t>(std::max(gif_->SHeight, 0));
    CheckDeclaredSize(width, height);
    // The screen is drawn by the images. A code of their data gives at most as
    // many pixels as its table has entries, and a table of 2^n entries takes
    // codes of n bits: at most 4096 pixels in 12 bits, under 4096 a byte. Only
    // the images' data counts: a comment can pad a file to any length.
    if (width * height > kPixelsAnyFileMayDeclare) {
        CheckDataCanHold(width, height, width * height, 4096, imageDataBytes());
    }
}

Colour GifImageReader::background() const {
    const ColorMapObject* map = gif_->SColorMap;
    if (map == nullptr || gif_->SBackGroundColor < 0 || gif_->SBackGroundColor >= map->ColorCount) {
        return {255, 255, 255};
    }
    const GifColorType& c = map->Colors[gif_->SBackGroundColor];
    return {c.Blue, c.Green, c.Red};
}

bool GifImageReader::next(DecodedGifImage& image, const std::atomic<bool>& stop) {
    GifFileType* gif = gif_.get();
    GraphicsControlBlock control = noControl();
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        CheckGif(gif, DGifGetRecordType(gif, &record));
        if (record == TERMINATE_RECORD_TYPE) {
            return false;
        }
        if (record == IMAGE_DESC_RECORD_TYPE) {
            break;
        }
        if (record != EXTENSION_RECORD_TYPE) {
            Refuse("the file is damaged");
        }
        readExtension(gif, control);
    }
    // The header alone: DGifGetImageDesc would also keep every image's
    // description for the whole file.
    int codeSize = 0;
    if (DGifGetImageHeader(gif) == GIF_ERROR) {
        codeSize = codeSizeGiflibRefused();
        if (codeSize == 0) {
            RefuseGif(gif->Error);
        }
    }
    if (codeSize > kLargestCodeSize) {
        Refuse("the file is damaged");  // codes of more bits than any table needs
    }
    const ColorMapObject* map =
        gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;
    if (map == nullptr) {
        Refuse("the file has no colour table");
    }
    image.area = clipToScreen(gif->Image, *gif);
    image.colours = lookupFor(*map);
    image.transparent = control.TransparentColor;
    image.disposal = control.DisposalMode;
    image.delayHundredths = control.DelayTime;
    return decodeIndices(gif, codeSize, image, line_, stop);
}

int GifImageReader::codeSizeGiflibRefused() const {
    // giflib reads the code size, a byte alone, last in the header, and
    // refuses one above 8 as a failed read; the image's description is
    // complete then and its data blocks are next.
    if (gif_->Error == D_GIF_ERR_READ_FAILED && through_->wanted == 1 && through_->got == 1 &&
        through_->lastByte > 8) {
        return through_->lastByte;
    }
    return 0;
}

}  // namespace rw::readers
