#pragma once

#include "core/image/image.h"

namespace rw {

// Hue, saturation and value shifts on a 0..99 integer scale: hue in degrees
// (-180 to 180, wrapped), saturation and value in steps of 1/99 (-100 to 100,
// clamped to 0..99). The round trip through the 100-level scale quantises
// the picture, so ShiftHSV(image, 0, 0, 0) is not exactly neutral.
void ShiftHSV(Image& image, int hue, int saturation, int value);

// Hue, saturation and lightness shifts in floating point: hue in degrees
// (-180 to 180, wrapped), saturation and lightness in percent (-100 to 100,
// clamped to 0..1). ShiftHSL(image, 0, 0, 0) leaves the picture unchanged.
void ShiftHSL(Image& image, int hue, int saturation, int lightness);

}  // namespace rw
