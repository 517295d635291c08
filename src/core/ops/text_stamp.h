#pragma once

#include <string_view>

#include "core/image/image.h"

namespace rw {

// Draws `text` (UTF-8) into `picture` in white, on a transparent background,
// in an 8-point sans-serif font at 96 dots per inch, its top-left corner at
// pixel (0, 0): the date and time stamp of captured pictures. Whatever does
// not fit the picture is cut off; an empty text draws nothing.
void DrawTextStamp(Image& picture, std::string_view text);

}  // namespace rw
