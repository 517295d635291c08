#include "core/transition_effects.h"

namespace rw {}  // namespace rw
