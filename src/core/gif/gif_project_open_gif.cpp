// Opening a GIF file into the project, apart so the project itself needs no GIF decoder.
#include <cstdint>
#include <optional>
#include <string>

#include "core/base/error.h"
#include "core/codecs/frame_file.h"
#include "core/codecs/gif_animation.h"
#include "core/gif/gif_project.h"

namespace rw {

// The file name is stored before decoding, so it stays even when reading fails. Frames arrive one
// at a time through the callback; a throw there leaves the frames already appended in place.
int GifProject::openGif(const std::filesystem::path& path, int dpi, const BeforeItem& beforeItem,
                        const FreeSpaceSource& freeSpace) {
    gifName_ = path.filename().string();
    int added = 0;
    int lastDelay = -1;
    ReadGifAnimation(path, [&](const GifAnimationFrame& frame) {
        if (beforeItem) {
            beforeItem(added);
        }
        // The space needed is estimated as two bitmap headers plus the frame's pixel bytes.
        const std::uint64_t fileBytes =
            kBmpFileHeaderSize + kBmpInfoHeaderSize + frame.image.byteCount();
        const std::optional<std::uint64_t> free = freeSpace(workFolder_);
        if (!free || *free < fileBytes + kMinFreeBytes) {
            throw Error("Not enough free disk space for the frames of " + gifName_ + ": " +
                        std::to_string(added) + (added == 1 ? " frame was" : " frames were") +
                        " opened, the rest were not.");
        }
        appendFrame(frame.image, dpi);
        lastDelay = frame.delayHundredths;
        growGlobalSize(frame.image.width(), frame.image.height());
        ++added;
    });
    // The delay is read in hundredths and stored in milliseconds: 7 becomes 70. It stays unchanged
    // when no frame was read (-1).
    if (lastDelay >= 4 && lastDelay <= 500) {
        frameDelay_ = lastDelay * 10;
    }
    return added;
}

}  // namespace rw
