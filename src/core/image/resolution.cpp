/*
 * Keeps resolutions in range and converts them to pixels per metre, for example 100 dpi to 3937.
 */
#include "core/image/resolution.h"

#include <algorithm>
#include <cmath>

namespace rw {

int ClampDpi(int dpi) {
    return std::clamp(dpi, kMinDpi, kMaxDpi);
}

std::int32_t PixelsPerMetre(int dpi) {
    return static_cast<std::int32_t>(std::nearbyint(ClampDpi(dpi) / 2.54 * 100.0));
}

}  // namespace rw
