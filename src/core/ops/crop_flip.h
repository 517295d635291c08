#pragma once

#include "core/image/image.h"

namespace rw {

// The width x height pixels from (left, top). A width or height of 0 (or
// less) means no crop. A rectangle reaching beyond the picture is clipped to
// it; one that does not overlap the picture at all crops nothing, so the
// picture comes back unchanged rather than empty.
Image CropImage(const Image& source, int left, int top, int width, int height);

// Whether a crop of width x height from (left, top), both sides above 0,
// keeps at least one pixel of a picture of pictureWidth x pictureHeight.
bool CropOverlapsPicture(int pictureWidth, int pictureHeight, int left, int top, int width,
                         int height);

enum class FlipDirection {
    Horizontal,  // every row mirrored: pixel x goes to width - 1 - x
    Vertical,    // the order of the rows reversed
};

Image FlipImage(const Image& source, FlipDirection direction);

}  // namespace rw
