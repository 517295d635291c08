#pragma once

#include "core/image/image.h"

namespace rw {

// The picture shrunk to fit within maxWidth x maxHeight with its aspect ratio
// kept, each target pixel the average of the source pixels it covers. Pictures
// that already fit are returned unchanged.
Image MakeThumbnail(const Image& source, int maxWidth, int maxHeight);

}  // namespace rw
