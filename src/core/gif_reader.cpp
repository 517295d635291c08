// GIF through giflib: the first frame drawn onto the logical screen, read by
// the animation reader, which stops there.
#include <utility>

#include "core/format_readers.h"
#include "core/gif_animation.h"

namespace rw::readers {

Image DecodeGif(ByteSpan data) {
    Image first;
    DecodeGifFrames(data, [&first](GifAnimationFrame& frame) {
        first = std::move(frame.image);
        return false;
    });
    return first;
}

}  // namespace rw::readers
