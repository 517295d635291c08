// GIF through giflib: the first frame drawn onto the logical screen.
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/format_readers.h"

namespace rw::readers {
namespace {

struct GifSource {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
};

int gifRead(GifFileType* gif, GifByteType* out, int length) {
    auto* s = static_cast<GifSource*>(gif->UserData);
    if (length <= 0 || s->pos >= s->size) {
        return 0;
    }
    const std::size_t n = std::min(static_cast<std::size_t>(length), s->size - s->pos);
    std::memcpy(out, s->data + s->pos, n);
    s->pos += n;
    return static_cast<int>(n);
}

struct GifClose {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};

}  // namespace

Image DecodeGif(ByteSpan data) {
    GifSource source;
    source.data = data.data();
    source.size = data.size();
    int error = 0;
    std::unique_ptr<GifFileType, GifClose> gif(DGifOpen(&source, gifRead, &error));
    if (!gif) {
        const char* text = GifErrorString(error);
        Refuse(text != nullptr ? text : "it is not a GIF file");
    }
    CheckDeclaredSize(static_cast<std::uint64_t>(std::max(gif->SWidth, 0)),
                      static_cast<std::uint64_t>(std::max(gif->SHeight, 0)));
    if (DGifSlurp(gif.get()) == GIF_ERROR) {
        const char* text = GifErrorString(gif->Error);
        Refuse(text != nullptr ? text : "the file is damaged");
    }
    if (gif->ImageCount < 1 || gif->SavedImages[0].RasterBits == nullptr) {
        Refuse("the file holds no picture");
    }
    const SavedImage& frame = gif->SavedImages[0];
    const GifImageDesc& desc = frame.ImageDesc;
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    if (map == nullptr) {
        Refuse("the file has no colour table");
    }

    Image image(gif->SWidth, gif->SHeight);
    const ColorMapObject* screenMap = gif->SColorMap;
    if (screenMap != nullptr && gif->SBackGroundColor >= 0 &&
        gif->SBackGroundColor < screenMap->ColorCount) {
        const GifColorType& c = screenMap->Colors[gif->SBackGroundColor];
        image.fill(c.Blue, c.Green, c.Red);
    }
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif.get(), 0, &control);

    for (int y = 0; y < desc.Height; ++y) {
        const int sy = desc.Top + y;
        if (sy < 0 || sy >= image.height()) {
            continue;
        }
        const GifByteType* indices =
            frame.RasterBits + static_cast<std::size_t>(y) * static_cast<std::size_t>(desc.Width);
        std::uint8_t* out = image.row(sy);
        for (int x = 0; x < desc.Width; ++x) {
            const int sx = desc.Left + x;
            const int index = indices[x];
            if (sx < 0 || sx >= image.width() || index == control.TransparentColor) {
                continue;
            }
            std::uint8_t* p = out + static_cast<std::size_t>(sx) * 3;
            if (index < map->ColorCount) {
                p[0] = map->Colors[index].Blue;
                p[1] = map->Colors[index].Green;
                p[2] = map->Colors[index].Red;
            } else {  // an index past the table: black, as most viewers show it
                p[0] = p[1] = p[2] = 0;
            }
        }
    }
    return image;
}

}  // namespace rw::readers
