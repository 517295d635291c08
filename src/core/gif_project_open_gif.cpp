// Opening a GIF file into the project, apart so the project itself needs no GIF decoder.
#include "core/gif_animation.h"
#include "core/gif_project.h"

namespace rw {

int GifProject::openGif(const std::filesystem::path& path, int dpi, const BeforeItem& beforeItem) {
    gifName_ = path.filename().string();
    int added = 0;
    int lastDelay = -1;
    ReadGifAnimation(path, [&](const GifAnimationFrame& frame) {
        if (beforeItem) {
            beforeItem(added);
        }
        appendFrame(frame.image, dpi);
        lastDelay = frame.delayHundredths;
        growGlobalSize(frame.image.width(), frame.image.height());
        ++added;
    });
    if (lastDelay >= 4 && lastDelay <= 500) {
        frameDelay_ = lastDelay * 10;
    }
    return added;
}

}  // namespace rw
