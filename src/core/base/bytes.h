#pragma once

#include <cstdint>
#include <vector>

namespace rw {

// The bytes of a whole file held in memory.
using Bytes = std::vector<std::uint8_t>;

}  // namespace rw
