#pragma once

#include "core/image/image.h"
#include "core/image/rgb.h"

namespace rw {

// The picture turned by angleDegrees, counter-clockwise for positive angles,
// in whole thousandths of a degree. Quarter turns are exact; the rest of the
// angle (at most 45 degrees either way) is done with three shears, blending
// neighbouring pixels in 1/4096 steps when antialias is set and copying whole
// pixels otherwise. The canvas grows to hold the turned picture and every
// pixel it leaves uncovered takes the background colour. Passes over at least
// minRowsToSplit rows are shared among the cores (see ParallelRows); the
// result does not depend on it.
Image RotateImage(const Image& source, double angleDegrees, bool antialias, Rgb background,
                  int minRowsToSplit = 64);

}  // namespace rw
