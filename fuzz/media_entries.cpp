// Video files: the decoder over bytes in memory, as the Video window and
// `reelwright grab` use it on a file.

#include <string>

#include "core/base/error.h"
#include "fuzz_support.h"
#include "media/base/library_messages.h"
#include "media/decode/video_decoder.h"

namespace rw::fuzz {
namespace {

void RequireFrameOfVideoSize(media::VideoDecoder& decoder, const std::string& where) {
    const Image image = decoder.currentImage();
    RequireSanePicture(image, where);
    Require(image.width() == decoder.info().width && image.height() == decoder.info().height,
            where + ": a frame of " + std::to_string(image.width()) + " x " +
                std::to_string(image.height()) + " in a video of " +
                std::to_string(decoder.info().width) + " x " +
                std::to_string(decoder.info().height));
    Require(decoder.position() >= 0, where + ": a frame before the start");
}

}  // namespace

void FuzzVideo(Bytes data) {
    // FFmpeg's warnings about damaged data would drown the fuzzer's own output.
    const media::LibraryMessages quiet(false);
    try {
        media::VideoDecoder decoder(data, "input", 4);
        RequireFrameOfVideoSize(decoder, "first frame");
        for (int i = 0; i < 3 && decoder.step(+1); ++i) {
            RequireFrameOfVideoSize(decoder, "stepped frame");
        }
        decoder.seek(decoder.duration() / 2);
        RequireFrameOfVideoSize(decoder, "middle frame");
        decoder.step(-1);
        decoder.seek(0);
        RequireFrameOfVideoSize(decoder, "first frame again");
        Require(decoder.position() == 0, "seeking to 0 lands after the first frame");
    } catch (const Error&) {
    }
}

}  // namespace rw::fuzz
