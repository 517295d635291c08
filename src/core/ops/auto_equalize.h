#pragma once

#include "core/image/image.h"

namespace rw {

// Histogram equalisation on luminance Y = (21 red + 71 green + 8 blue) div 100.
// Every level v of the histogram is given an output range low[v]..high[v] so
// that each output level holds about width * height / 256 pixels. A pixel
// whose 3 x 3 neighbourhood mean (edge pixels repeated at the border) has a
// luminance within its level's range becomes that mean colour; otherwise its
// channels go through the low table (range of one level, or mean below it)
// or the high table (mean above it). A picture of one colour is unchanged.
void AutoEqualize(Image& image);

}  // namespace rw
