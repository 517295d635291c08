#pragma once

#include <QImage>

#include "core/image.h"

namespace rw::ui {

// A QImage over the picture's own bytes, valid while `image` lives unchanged.
QImage WrapImage(const Image& image);

// A copy of any QImage as a 24-bit picture. Throws rw::Error when it is too large.
Image ToImage(const QImage& image);

}  // namespace rw::ui
