#pragma once

#include "core/image/image.h"

namespace rw {

// Per-channel value maps for the image editor. Each changes the picture in
// place through one 256-entry table per channel and keeps its size.

// Every channel value v becomes 255 - v.
void NegativeImage(Image& image);

// Scales every channel around its own mean by K = (1 + c/10) for c >= 0 and
// (1 - sqrt(-c)/10) for c < 0, c from -100 to 100: 100 is eleven times the
// contrast, -100 turns the picture into its mean colour. The mean of a
// channel is the sum of each row div the width, those summed, div the height.
void ContrastImage(Image& image, int contrast);

// Adds an offset (-255 to 255) to each channel, clamped to 0..255.
// Brightness b is ShiftRGB(image, b, b, b).
void ShiftRGB(Image& image, int red, int green, int blue);

}  // namespace rw
