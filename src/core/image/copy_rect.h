#pragma once

#include "core/image/image.h"

namespace rw {

// Copies the w x h rectangle at (sx, sy) of `src` to (dx, dy) of `dst`,
// cutting off whatever lies outside either picture.
void CopyRect(const Image& src, int sx, int sy, int w, int h, Image& dst, int dx, int dy);

}  // namespace rw
