#include "core/codecs/gif_writer.h"

#include <gif_lib.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/base/error.h"

namespace rw {
namespace {

// Closing writes the trailer and frees the file; the owner reports how the
// close went through `error`, which must outlive it.
struct GifCloser {
    int* error;
    void operator()(GifFileType* gif) const { EGifCloseFile(gif, error); }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;
using ColourMapPtr = std::unique_ptr<ColorMapObject, decltype(&GifFreeMapObject)>;

[[noreturn]] void ThrowGifError(int code) {
    const char* reason = GifErrorString(code);
    throw Error(std::string("The GIF picture cannot be made: ") +
                (reason != nullptr ? reason : "unknown error") + ".");
}

// giflib's output function: appends to the Bytes given to EGifOpen. Returns the
// count written, less when memory runs out, which giflib reports as a write error.
int AppendToBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* bytes = static_cast<Bytes*>(gif->UserData);
    try {
        bytes->insert(bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return length;
}

// The palette entry closest to `colour` (squared distance in RGB), the first
// of equals; 0 for an empty palette.
int NearestIndex(const std::vector<Rgb>& palette, Rgb colour) {
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const long dr = long{palette[i].red} - colour.red;
        const long dg = long{palette[i].green} - colour.green;
        const long db = long{palette[i].blue} - colour.blue;
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

// Rows in the order they are stored: top-down, or the four interlace passes
// (every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1).
std::vector<int> RowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) {
            rows.push_back(y);
        }
        return rows;
    }
    constexpr int kFirst[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = kFirst[pass]; y < height; y += kStep[pass]) {
            rows.push_back(y);
        }
    }
    return rows;
}

ColourMapPtr MakeColourMap(const std::vector<Rgb>& palette, int size) {
    std::vector<GifColorType> colours(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.size(); ++i) {
        colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
    }
    ColourMapPtr map(GifMakeMapObject(size, colours.data()), &GifFreeMapObject);
    if (!map) {
        ThrowGifError(E_GIF_ERR_NOT_ENOUGH_MEM);
    }
    return map;
}

void CheckIndexed(const IndexedImage& indexed, int bits) {
    if (indexed.width <= 0 || indexed.height <= 0) {
        throw Error("There is no picture to save as GIF.");
    }
    if (bits < 1 || bits > 8) {
        throw Error("A GIF picture holds 1 to 8 bits per pixel, not " + std::to_string(bits) + ".");
    }
    if (indexed.indices.size() !=
        static_cast<std::size_t>(indexed.width) * static_cast<std::size_t>(indexed.height)) {
        throw Error("The palette picture does not hold one index per pixel.");
    }
    if (indexed.palette.size() > (std::size_t{1} << bits)) {
        throw Error("A palette of " + std::to_string(indexed.palette.size()) +
                    " colours does not fit in " + std::to_string(bits) + " bits per pixel.");
    }
}

// A GIF89a file written into `bytes` with giflib. Closing it writes the
// trailer into `bytes` and reports into `closeError`, so both are declared
// before it.
GifPtr OpenGifBytes(Bytes& bytes, int& closeError) {
    int openError = E_GIF_SUCCEEDED;
    GifPtr gif(EGifOpen(&bytes, &AppendToBytes, &openError), GifCloser{&closeError});
    if (!gif) {
        ThrowGifError(openError);
    }
    EGifSetGifVersion(gif.get(), true);
    return gif;
}

void PutControl(GifFileType* gif, const GraphicsControlBlock& control) {
    GifByteType extension[4];
    const auto length = static_cast<int>(EGifGCBToExtension(&control, extension));
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, length, extension) == GIF_ERROR) {
        ThrowGifError(gif->Error);
    }
}

// EGifPutLine masks the pixels in place, so each row goes through a copy.
void PutRows(GifFileType* gif, const IndexedImage& indexed, const std::vector<int>& rows) {
    const auto width = static_cast<std::size_t>(indexed.width);
    std::vector<GifPixelType> line(width);
    for (const int y : rows) {
        const auto* row = indexed.indices.data() + static_cast<std::size_t>(y) * width;
        line.assign(row, row + width);
        if (EGifPutLine(gif, line.data(), indexed.width) == GIF_ERROR) {
            ThrowGifError(gif->Error);
        }
    }
}

void Close(GifPtr& gif, const int& closeError) {
    gif.reset();
    if (closeError != E_GIF_SUCCEEDED) {
        ThrowGifError(closeError);
    }
}

}  // namespace

Bytes EncodeIndexedGif(const IndexedImage& indexed, int bits, const GifParams& params) {
    CheckIndexed(indexed, bits);
    const ColourMapPtr colourMap = MakeColourMap(indexed.palette, 1 << bits);
    Bytes bytes;
    int closeError = E_GIF_SUCCEEDED;
    GifPtr gif = OpenGifBytes(bytes, closeError);

    const int background = NearestIndex(indexed.palette, params.background);
    if (EGifPutScreenDesc(gif.get(), indexed.width, indexed.height, bits, background,
                          colourMap.get()) == GIF_ERROR) {
        ThrowGifError(gif->Error);
    }
    if (params.transparent) {
        GraphicsControlBlock control{};  // no disposal, no delay, no waiting for input
        control.TransparentColor = NearestIndex(indexed.palette, params.transparentColour);
        PutControl(gif.get(), control);
    }
    if (EGifPutImageDesc(gif.get(), 0, 0, indexed.width, indexed.height, params.interlaced,
                         nullptr) == GIF_ERROR) {
        ThrowGifError(gif->Error);
    }
    PutRows(gif.get(), indexed, RowOrder(indexed.height, params.interlaced));
    Close(gif, closeError);
    return bytes;
}

Bytes EncodeGifFrameBlocks(const IndexedImage& indexed, int left, int top,
                           const GifFrameControl& control) {
    CheckIndexed(indexed, 8);
    if (control.delayHundredths < 0 || control.delayHundredths > 0xFFFF) {
        throw Error("A GIF frame is shown 0 to 65535 hundredths of a second, not " +
                    std::to_string(control.delayHundredths) + ".");
    }
    const ColourMapPtr colourMap = MakeColourMap(indexed.palette, 256);
    // giflib writes whole files: the frame is written as a file of its own
    // whose screen holds it, and its blocks are cut out from between the
    // header with its screen descriptor (no global colour table) and the trailer.
    constexpr std::size_t kHeaderBytes = 6 + 7;
    Bytes bytes;
    int closeError = E_GIF_SUCCEEDED;
    GifPtr gif = OpenGifBytes(bytes, closeError);
    if (EGifPutScreenDesc(gif.get(), left + indexed.width, top + indexed.height, 8, 0, nullptr) ==
        GIF_ERROR) {
        ThrowGifError(gif->Error);
    }
    GraphicsControlBlock block{};
    block.DisposalMode = control.disposal;
    block.DelayTime = control.delayHundredths;
    block.TransparentColor =
        control.transparentIndex < 0 ? NO_TRANSPARENT_COLOR : control.transparentIndex;
    PutControl(gif.get(), block);
    if (EGifPutImageDesc(gif.get(), left, top, indexed.width, indexed.height, false,
                         colourMap.get()) == GIF_ERROR) {
        ThrowGifError(gif->Error);
    }
    PutRows(gif.get(), indexed, RowOrder(indexed.height, false));
    Close(gif, closeError);
    if (bytes.size() <= kHeaderBytes + 1 || (bytes[10] & 0x80) != 0 || bytes.back() != ';') {
        throw Error("The GIF frame cannot be made: giflib wrote an unexpected layout.");
    }
    return Bytes(bytes.begin() + kHeaderBytes, bytes.end() - 1);
}

Bytes EncodeGif(const Image& image, const ColourDepth& depth, const GifParams& params) {
    if (image.isEmpty()) {
        throw Error("There is no picture to save as GIF.");
    }
    const int bits = GifBitsPerPixel(depth);
    return EncodeIndexedGif(ReduceColours(image, 1 << bits), bits, params);
}

}  // namespace rw
