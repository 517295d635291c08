#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "core/image/image.h"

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
// never held whole). The frame is valid during the call only; copy what you
// keep. Returns the number of frames read. Throws rw::Error with a message for
// the user for a file that is missing, not a GIF, truncated, or declares a
// logical screen too large to hold; frames handed on before a damaged part
// stay handed on. Whatever `onFrame` throws passes through unchanged.
int ReadGifAnimation(const std::filesystem::path& path,
                     const std::function<void(const GifAnimationFrame& frame)>& onFrame);

namespace readers {

// The same over GIF bytes in memory, for the picture readers: `onFrame`
// returns false to stop after that frame, and may then take the frame's
// image. Throws readers::BadImage with the reason.
int DecodeGifFrames(std::span<const std::uint8_t> data,
                    const std::function<bool(GifAnimationFrame& frame)>& onFrame);

}  // namespace readers
}  // namespace rw
