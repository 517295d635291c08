#pragma once

#include <array>
#include <cstdint>

#include "core/image/image.h"

namespace rw {

// How the video view draws a frame: offsets added to red, green and blue
// (-255 to 255) and a contrast (-100 to 100). The frame's pixels never change.
struct DisplayAdjustment {
    int red = 0;
    int green = 0;
    int blue = 0;
    int contrast = 0;

    bool isIdentity() const { return red == 0 && green == 0 && blue == 0 && contrast == 0; }
    friend bool operator==(const DisplayAdjustment&, const DisplayAdjustment&) = default;
};

// The contrast factor K in 1/65536: Trunc((1 + c/10) * 65536) for c >= 0,
// Trunc((1 - sqrt(-c)/10) * 65536) for c < 0.
std::int64_t ContrastFactor(int contrast);

// The drawn value of channel value v with offset o:
// clamp(Trunc(K * (v + o - 128) / 65536) + 128, 0, 255).
std::uint8_t AdjustChannel(int value, int offset, std::int64_t factor);

// Value tables for blue, green and red (in the picture's byte order).
using ChannelTables = std::array<std::array<std::uint8_t, 256>, 3>;
ChannelTables AdjustmentTables(const DisplayAdjustment& adjustment);

// `source` as drawn with `adjustment`, into `target` (resized as needed).
void ApplyDisplayAdjustment(const Image& source, const DisplayAdjustment& adjustment,
                            Image& target);

}  // namespace rw
