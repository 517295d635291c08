#pragma once

#include <array>
#include <memory>

#include "core/base/bytes.h"
#include "core/image/image.h"
#include "core/image/rgb.h"

namespace rw {

struct AnimatedGifOptions {
    // Frames after the first are written as the rectangle that changed from
    // the frame before, unchanged pixels transparent (a smaller file).
    bool optimise = false;
    // Frames quantised at once; 0 means one per core. The bytes written are
    // the same whatever the number.
    int threads = 0;
};

// Builds a GIF89a animation in memory: logical screen width x height, every
// frame the whole screen at (0, 0) (or, optimised, the changed rectangle).
// Each frame gets a local palette of 256 entries: the 20 colours of the
// standard 20-colour system palette, then 236 colours quantised from that frame
// alone with libimagequant; pixels are mapped with Floyd-Steinberg dithering.
// The first frame carries the Netscape looping extension (loop count 0, repeat
// forever); every frame carries a graphic control extension with its delay in
// hundredths and, unless optimised, no transparency and no disposal method.
class AnimatedGifEncoder {
public:
    // Throws rw::Error when a side is outside 1..65535.
    AnimatedGifEncoder(int width, int height, AnimatedGifOptions options = {});
    ~AnimatedGifEncoder();
    AnimatedGifEncoder(const AnimatedGifEncoder&) = delete;
    AnimatedGifEncoder& operator=(const AnimatedGifEncoder&) = delete;

    // Adds the next frame, which must be width x height (else rw::Error).
    // Quantising may run on other threads while the caller prepares the next
    // frame; errors from it are thrown by a later add() or by finish(). A
    // frame handed over is not copied. Fewer frames are in flight than there
    // are threads when the frames are large: about 32 million pixels at most,
    // but always one.
    void add(const Image& frame, int delayHundredths);
    void add(Image&& frame, int delayHundredths);
    int frameCount() const;
    // The whole file. Throws rw::Error when no frame was added.
    Bytes finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The 20 colours of the standard 20-colour system palette, in palette order.
const std::array<Rgb, 20>& SystemPalette20();

}  // namespace rw
