#pragma once

#include <cstdint>

namespace rw {

// A colour as settings and lists keep it: red, green, blue bytes.
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

}  // namespace rw
