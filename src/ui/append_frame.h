#pragma once

#include <QString>
#include <functional>

#include "core/image/image.h"

namespace rw::ui {

// Stores a picture as a new frame of the frame list with its caption. The main
// window stores it at the output bar's resolution.
using AppendFrame = std::function<void(const Image& picture, const QString& caption)>;

// The resolution, in dots per inch, that new frames are stored with: the
// output bar's.
using FrameResolution = std::function<int()>;

}  // namespace rw::ui
