#include "core/transition_samples.h"

namespace rw {}  // namespace rw
