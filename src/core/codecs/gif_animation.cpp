// Animated GIF through giflib, one record at a time: each image is drawn onto
// the logical screen line by line as it is decoded, handed on, then disposed
// of, so only the screen and one line of indices are ever held.
#include "core/codecs/gif_animation.h"

#include <gif_lib.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/base/error.h"
#include "core/codecs/reader_support.h"

namespace rw {
namespace readers {
namespace {

struct GifClose {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifClose>;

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

[[noreturn]] void refuseGif(int code) {
    switch (code) {
        case D_GIF_ERR_READ_FAILED:
        case D_GIF_ERR_EOF_TOO_SOON:
            RefuseTruncated();
        case D_GIF_ERR_NOT_GIF_FILE:
            Refuse("it is not a GIF file");
        case D_GIF_ERR_NOT_ENOUGH_MEM:
            Refuse("there is not enough memory");
        default:
            Refuse("the file is damaged");
    }
}

void check(GifFileType* gif, int result) {
    if (result == GIF_ERROR) {
        refuseGif(gif->Error);
    }
}

// A colour table as 256 entries, indices past the file's table black.
using ColourLookup = std::array<Colour, 256>;

ColourLookup lookupFor(const ColorMapObject& map) {
    ColourLookup lookup{};
    const int count = std::clamp(map.ColorCount, 0, 256);
    for (int i = 0; i < count; ++i) {
        lookup[static_cast<std::size_t>(i)] = {map.Colors[i].Blue, map.Colors[i].Green,
                                               map.Colors[i].Red};
    }
    return lookup;
}

Colour backgroundOf(const GifFileType& gif) {
    const ColorMapObject* map = gif.SColorMap;
    if (map == nullptr || gif.SBackGroundColor < 0 || gif.SBackGroundColor >= map->ColorCount) {
        return {255, 255, 255};
    }
    const GifColorType& c = map->Colors[gif.SBackGroundColor];
    return {c.Blue, c.Green, c.Red};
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
    check(gif, DGifGetExtension(gif, &code, &block));
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] == 4) {
        DGifExtensionToGCB(block[0], block + 1, &control);
    }
    while (block != nullptr) {
        check(gif, DGifGetExtensionNext(gif, &block));
    }
}

// The part of an image that lies on the screen.
struct Span {
    int left = 0;
    int top = 0;
    int right = 0;  // exclusive
    int bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    std::size_t rowBytes() const { return static_cast<std::size_t>(right - left) * 3; }
};

Span clipToScreen(const GifImageDesc& desc, const Image& screen) {
    Span s;
    s.left = std::min(desc.Left, screen.width());
    s.top = std::min(desc.Top, screen.height());
    s.right = std::clamp(desc.Left + desc.Width, s.left, screen.width());
    s.bottom = std::clamp(desc.Top + desc.Height, s.top, screen.height());
    return s;
}

template <class Vector>
void resizeOrRefuse(Vector& v, std::size_t size) {
    try {
        v.resize(size);
    } catch (const std::bad_alloc&) {
        Refuse("there is not enough memory");
    }
}

// An image wholly off the screen has nothing to save or restore (and the
// empty buffer no memory to copy from or to).
void saveArea(const Image& screen, const Span& s, std::vector<std::uint8_t>& saved) {
    if (s.empty()) {
        return;
    }
    resizeOrRefuse(saved, s.rowBytes() * static_cast<std::size_t>(s.bottom - s.top));
    std::uint8_t* out = saved.data();
    for (int y = s.top; y < s.bottom; ++y, out += s.rowBytes()) {
        std::memcpy(out, screen.row(y) + static_cast<std::size_t>(s.left) * 3, s.rowBytes());
    }
}

void restoreArea(Image& screen, const Span& s, const std::vector<std::uint8_t>& saved) {
    if (s.empty()) {
        return;
    }
    const std::uint8_t* in = saved.data();
    for (int y = s.top; y < s.bottom; ++y, in += s.rowBytes()) {
        std::memcpy(screen.row(y) + static_cast<std::size_t>(s.left) * 3, in, s.rowBytes());
    }
}

void fillArea(Image& screen, const Span& s, const Colour& colour) {
    for (int y = s.top; y < s.bottom; ++y) {
        std::uint8_t* p = screen.row(y) + static_cast<std::size_t>(s.left) * 3;
        for (int x = s.left; x < s.right; ++x, p += 3) {
            PutColour(p, colour);
        }
    }
}

// The rows of an image in the order they are stored: interlaced images in
// four passes (every 8th row from 0, every 8th from 4, every 4th from 2,
// every 2nd from 1).
template <class RowFn>
void forEachStoredRow(const GifImageDesc& desc, RowFn&& rowFn) {
    if (!desc.Interlace) {
        for (int y = 0; y < desc.Height; ++y) {
            rowFn(y);
        }
        return;
    }
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = kStart[pass]; y < desc.Height; y += kStep[pass]) {
            rowFn(y);
        }
    }
}

// Decodes the current image's pixels onto `screen`, leaving transparent ones.
void drawImage(GifFileType* gif, const ColourLookup& colours, int transparent, const Span& area,
               Image& screen, std::vector<GifPixelType>& line) {
    const GifImageDesc& desc = gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0) {
        // Nothing to decode, but the image's data blocks still follow.
        int codeSize = 0;
        GifByteType* block = nullptr;
        check(gif, DGifGetCode(gif, &codeSize, &block));
        while (block != nullptr) {
            check(gif, DGifGetCodeNext(gif, &block));
        }
        return;
    }
    resizeOrRefuse(line, static_cast<std::size_t>(desc.Width));
    const int firstColumn = area.left - desc.Left;
    forEachStoredRow(desc, [&](int row) {
        check(gif, DGifGetLine(gif, line.data(), desc.Width));
        const int y = desc.Top + row;
        if (y < area.top || y >= area.bottom) {
            return;
        }
        const GifPixelType* in = line.data() + firstColumn;
        std::uint8_t* out = screen.row(y) + static_cast<std::size_t>(area.left) * 3;
        for (int x = area.left; x < area.right; ++x, ++in, out += 3) {
            if (*in != transparent) {
                PutColour(out, colours[*in]);
            }
        }
    });
}

// Reads a GIF of `fileBytes` bytes from `source`.
int composeFrames(void* source, InputFunc read, std::uint64_t fileBytes,
                  const std::function<bool(GifAnimationFrame& frame)>& onFrame) {
    int error = 0;
    const GifHandle gif(DGifOpen(source, read, &error));
    if (!gif) {
        refuseGif(error);
    }
    const auto width = static_cast<std::uint64_t>(std::max(gif->SWidth, 0));
    const auto height = static_cast<std::uint64_t>(std::max(gif->SHeight, 0));
    CheckDeclaredSize(width, height);
    // The screen is drawn by the images. A code of their data gives at most as
    // many pixels as its table has entries, and a table of 2^n entries takes
    // codes of n bits: at most 4096 pixels in 12 bits, under 4096 a byte.
    if (width * height > kPixelsAnyFileMayDeclare) {
        CheckDataCanHold(width, height, width * height, 4096, fileBytes);
    }
    GifAnimationFrame frame;
    try {
        frame.image = Image::ForOverwrite(gif->SWidth, gif->SHeight);
    } catch (const Error& e) {
        Refuse(e.what());
    }
    const Colour background = backgroundOf(*gif);
    fillArea(frame.image, {0, 0, frame.image.width(), frame.image.height()}, background);

    GraphicsControlBlock control = noControl();
    std::vector<GifPixelType> line;
    std::vector<std::uint8_t> saved;  // the area under an image disposed of by restoring it
    int frames = 0;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        check(gif.get(), DGifGetRecordType(gif.get(), &record));
        if (record == TERMINATE_RECORD_TYPE) {
            break;
        }
        if (record == EXTENSION_RECORD_TYPE) {
            readExtension(gif.get(), control);
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) {
            Refuse("the file is damaged");
        }
        // The header alone: DGifGetImageDesc would also keep every image's
        // description for the whole file.
        check(gif.get(), DGifGetImageHeader(gif.get()));
        const ColorMapObject* map =
            gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;
        if (map == nullptr) {
            Refuse("the file has no colour table");
        }
        const Span area = clipToScreen(gif->Image, frame.image);
        if (control.DisposalMode == DISPOSE_PREVIOUS) {
            saveArea(frame.image, area, saved);
        }
        drawImage(gif.get(), lookupFor(*map), control.TransparentColor, area, frame.image, line);
        frame.delayHundredths = control.DelayTime;
        ++frames;
        if (!onFrame(frame)) {
            return frames;
        }
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            fillArea(frame.image, area, background);
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            restoreArea(frame.image, area, saved);
        }
        control = noControl();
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
    return composeFrames(&source, readMemory, data.size(), onFrame);
}

}  // namespace readers

int ReadGifAnimation(const std::filesystem::path& path,
                     const std::function<void(const GifAnimationFrame& frame)>& onFrame) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
    if (!file) {
        throw Error(readers::CannotReadText(path, std::strerror(errno)));
    }
    readers::FileSource source{file.get()};
    struct stat st {};
    const std::uint64_t fileBytes =
        ::fstat(::fileno(file.get()), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    try {
        return readers::composeFrames(&source, readers::readFile, fileBytes,
                                      [&onFrame](const GifAnimationFrame& frame) {
                                          onFrame(frame);
                                          return true;
                                      });
    } catch (const readers::BadImage& e) {
        throw Error(readers::CannotReadText(
            path, source.error != 0 ? std::strerror(source.error) : e.what()));
    }
}

}  // namespace rw
