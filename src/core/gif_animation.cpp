#include "core/gif_animation.h"

namespace rw {}  // namespace rw
