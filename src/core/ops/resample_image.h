#pragma once

#include "core/image/image.h"

namespace rw {

// In the order of the editor's "Antialiasing filter:" list; the value is the
// list index.
enum class ResampleFilter {
    None,        // point sampling
    Triangle,    // 1 - |x|, support 1
    Hermite,     // 2|x|^3 - 3x^2 + 1, support 1
    Bell,        // support 1.5
    BSpline,     // cubic B-spline, support 2
    Lanczos3,    // sinc(x) sinc(x/3), support 3
    Mitchell,    // Mitchell-Netravali B = C = 1/3, support 2
    Nearest,     // box, support 1
    Linear,      // 1 - |x|, support 1
    FastLinear,  // own integer path: 17-bit interpolation enlarging, means reducing
};

// The list index as a filter; any index outside the list is None.
ResampleFilter ResampleFilterFromIndex(int index);

// The picture resized to width x height; 0 (or less) keeps that side. Rows
// are resampled first into width x source height, then columns. An empty
// picture comes back unchanged. Passes over at least minRowsToSplit rows are
// shared among the cores (see ParallelRows); the result does not depend on it.
Image ResampleImage(const Image& source, int width, int height, ResampleFilter filter,
                    int minRowsToSplit = 64);

}  // namespace rw
