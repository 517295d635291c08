#pragma once

#include "core/image/image.h"

namespace rw {

inline constexpr int kTransitionSampleWidth = 150;
inline constexpr int kTransitionSampleHeight = 109;

// The sample dialog's two pictures, drawn by the program: 150 x 109 each, distinct.
Image TransitionSampleFirst();
Image TransitionSampleSecond();

}  // namespace rw
