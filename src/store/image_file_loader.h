#pragma once

#include <QString>

#include "core/image/image.h"

namespace rw::ui {

// Extensions of the picture files that can be dropped on the frame list.
bool IsDroppableImageFile(const QString& path);

// Reads a picture file as a 24-bit image (the first frame of an animation).
// Throws rw::Error with a user-visible text when the file cannot be read or is
// larger than any picture the program accepts.
Image LoadImageFile(const QString& path);

}  // namespace rw::ui
