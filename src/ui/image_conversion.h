#pragma once

#include <QImage>
#include <functional>

#include "core/image/image.h"

namespace rw::ui {

// A QImage over the picture's own bytes, valid while `image` lives unchanged.
QImage WrapImage(const Image& image);

// A copy of any QImage as a 24-bit picture. The source is converted a strip of
// rows at a time, so a huge picture is held about twice, not three times.
// Throws rw::Error when it is too large or memory runs out.
Image ToImage(const QImage& image);

// Turns one strip of the source into Format_BGR888; a null result means the
// conversion failed. ToImage uses QImage::convertToFormat.
using StripConversion = std::function<QImage(const QImage& strip)>;
Image ToImage(const QImage& image, const StripConversion& convert);

}  // namespace rw::ui
