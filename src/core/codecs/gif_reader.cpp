// GIF through giflib: the first frame drawn onto the logical screen, read by
// the animation reader, which stops there.
#include <utility>

#include "core/codecs/gif_animation.h"
#include "core/codecs/picture_decoders.h"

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
