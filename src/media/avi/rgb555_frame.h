#pragma once

#include "core/image/image.h"
#include "core/image/rgb.h"
#include "media/base/ffmpeg_handles.h"

namespace rw::media {

// Fills a little-endian RGB555 frame at least as large as `picture` with the
// picture at its top-left and `padding` to the right and below it. Each
// channel becomes the nearest of the 32 levels a decoder widens back to 8 bits
// by repeating the top bits (level k shows as k << 3 | k >> 2).
void FillRgb555Frame(const Image& picture, Rgb padding, AVFrame& frame);

}  // namespace rw::media
