/*
 * Turns a DisplayAdjustment into three 256-entry lookup tables and draws a picture through them
 * into a separate target. ContrastFactor feeds AdjustChannel, AdjustmentTables evaluates
 * AdjustChannel for every byte value of each channel, and ApplyDisplayAdjustment then spends three
 * lookups per pixel.
 */
#include "core/ops/display_adjustment.h"

#include <algorithm>
#include <cmath>

namespace rw {

std::int64_t ContrastFactor(int contrast) {
    const double scale = contrast >= 0 ? 1.0 + contrast / 10.0
                                       : 1.0 - std::sqrt(-static_cast<double>(contrast)) / 10.0;
    // Example: contrast 10 gives 2.0, so 131072; -25 gives 1 - 0.5, so 32768; -100 gives 0, which
    // draws every value as 128.
    return static_cast<std::int64_t>(scale * 65536.0);
}

std::uint8_t AdjustChannel(int value, int offset, std::int64_t factor) {
    // Integer division truncates toward zero, as the rule wants.
    const std::int64_t centred = static_cast<std::int64_t>(value) + offset - 128;
    // Example: value 200, offset 0, factor 131072: centred 72, doubled to 144, plus 128 is 272,
    // clamped to 255.
    const std::int64_t drawn = factor * centred / 65536 + 128;
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(drawn, 0, 255));
}

ChannelTables AdjustmentTables(const DisplayAdjustment& adjustment) {
    const std::int64_t factor = ContrastFactor(adjustment.contrast);
    const int offsets[3] = {adjustment.blue, adjustment.green, adjustment.red};
    ChannelTables tables;
    for (int channel = 0; channel < 3; ++channel) {
        for (int v = 0; v < 256; ++v) {
            tables[channel][v] = AdjustChannel(v, offsets[channel], factor);
        }
    }
    return tables;
}

void ApplyDisplayAdjustment(const Image& source, const DisplayAdjustment& adjustment,
                            Image& target) {
    if (adjustment.isIdentity()) {
        target = source;  // reuses the target's storage when it is large enough
        return;
    }
    // The target is reallocated only when its size differs, so one target can be reused for frame
    // after frame.
    if (target.width() != source.width() || target.height() != source.height()) {
        target = Image(source.width(), source.height());
    }
    const ChannelTables tables = AdjustmentTables(adjustment);
    const std::uint8_t* blue = tables[0].data();
    const std::uint8_t* green = tables[1].data();
    const std::uint8_t* red = tables[2].data();
    const int width = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* from = source.row(y);
        std::uint8_t* to = target.row(y);
        for (int x = 0; x < width; ++x, from += 3, to += 3) {
            to[0] = blue[from[0]];
            to[1] = green[from[1]];
            to[2] = red[from[2]];
        }
    }
}

}  // namespace rw
