#pragma once

#include "core/image/image.h"

namespace rw {

// The shared scratch image: frame sources put a frame here before appending
// it, and readers load frame files into it. Only its resolution persists from
// one use to the next.
struct WorkImage {
    Image image;
    int dpi = 100;
};

}  // namespace rw
