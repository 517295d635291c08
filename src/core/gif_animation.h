#pragma once

#include <filesystem>
#include <functional>

#include "core/image.h"

namespace rw {

// One frame of an animated GIF as a viewer shows it: the whole logical screen
// after this frame is drawn.
struct GifAnimationFrame {
    Image image;
    int delayHundredths = 0;  // as stored in the file's graphic control block; 0 when none
};

// Reads every frame of the GIF file in order, composing each onto the logical
// screen with the disposal methods and transparency of the frames before it,
// and hands it to `onFrame` as soon as it is complete (so a long animation is
// never held whole). Returns the number of frames read. Throws rw::Error with
// a message for the user for a file that is missing, not a GIF, truncated,
// or declares a logical screen or frame too large to hold.
int ReadGifAnimation(const std::filesystem::path& path,
                     const std::function<void(const GifAnimationFrame& frame)>& onFrame);

}  // namespace rw
