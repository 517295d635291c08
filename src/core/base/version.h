/*
 * Names the product and its version as compile-time string constants.
 */
#pragma once

namespace rw {

inline constexpr const char* kProductName = "Reelwright";
inline constexpr const char* kVersion = "7.4.5";

}  // namespace rw
