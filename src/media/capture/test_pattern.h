#pragma once

#include <cstdint>

#include "core/image/image.h"
#include "media/capture/capture_device.h"

namespace rw::media {

// The pictures of the test pattern source: colour bars over a grey ramp, a
// square moving to and fro, and the picture's number drawn top left. The still
// part is drawn once; each picture copies it and draws the rest.
class TestPatternPainter {
public:
    explicit TestPatternPainter(FrameSize size);

    // Picture number `frame` (counting from 0); `brightness` from -255 to 255
    // is added to every byte.
    Image paint(std::int64_t frame, int brightness = 0) const;

    FrameSize size() const { return {background_.width(), background_.height()}; }

private:
    Image background_;
};

// Draws `number` in decimal with the built-in 3 x 5 digit font, each font
// pixel `scale` pixels square, white on a black box whose top-left corner is
// (x, y); the box has a margin of one font pixel. Clipped to the picture.
void DrawNumber(Image& image, std::int64_t number, int x, int y, int scale);

// The number DrawNumber drew with these x, y and scale; -1 when the box holds
// no digits it could have drawn.
std::int64_t ReadNumber(const Image& image, int x, int y, int scale);

// Where the test pattern draws its number.
inline constexpr int kPatternNumberX = 8;
inline constexpr int kPatternNumberY = 8;
int PatternNumberScale(FrameSize size);

}  // namespace rw::media
