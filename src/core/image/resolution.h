#pragma once

#include <cstdint>

namespace rw {

// The resolutions a picture may carry, in dots per inch. 65535 is the most
// that every format we write can store; JPEG keeps the density in 16 bits.
inline constexpr int kMinDpi = 1;
inline constexpr int kMaxDpi = 65535;

// `dpi` brought into [kMinDpi, kMaxDpi].
int ClampDpi(int dpi);

// Pixels per metre for a resolution in dots per inch, clamped with ClampDpi
// first, rounded to the nearest.
std::int32_t PixelsPerMetre(int dpi);

}  // namespace rw
