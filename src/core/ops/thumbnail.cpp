/*
 * Shrinks a picture by box averaging. Target pixel (x, y) sums the block of source rows and
 * columns that integer division assigns to it, then divides by the block's pixel count, rounded to
 * nearest.
 */
#include "core/ops/thumbnail.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace rw {

Image MakeThumbnail(const Image& source, int maxWidth, int maxHeight) {
    const int sw = source.width();
    const int sh = source.height();
    if (source.isEmpty() || (sw <= maxWidth && sh <= maxHeight)) {
        return source;
    }
    // Fit by the tighter of the two limits; never collapse a side to zero.
    int tw = maxWidth;
    // Fit the width first and derive the height; if that is too tall, fit the height instead. For
    // example, 400x300 into 100x100 gives 100x75.
    int th = static_cast<int>(static_cast<std::int64_t>(sh) * maxWidth / sw);
    if (th > maxHeight) {
        th = maxHeight;
        tw = static_cast<int>(static_cast<std::int64_t>(sw) * maxHeight / sh);
    }
    tw = std::max(tw, 1);
    th = std::max(th, 1);

    Image target(tw, th);
    // Column boundaries: target column x covers source columns from x0[x] up to x0[x + 1].
    // Shrinking 400 to 100 gives blocks of 4.
    std::vector<int> x0(tw + 1);
    for (int x = 0; x <= tw; ++x) {
        x0[x] = static_cast<int>(static_cast<std::int64_t>(x) * sw / tw);
    }
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(tw) * 3);
    for (int y = 0; y < th; ++y) {
        const int ya = static_cast<int>(static_cast<std::int64_t>(y) * sh / th);
        // As with the columns, each target row takes at least one source row.
        const int yb =
            std::max(ya + 1, static_cast<int>(static_cast<std::int64_t>(y + 1) * sh / th));
        std::fill(sums.begin(), sums.end(), 0);
        for (int sy = ya; sy < yb; ++sy) {
            const std::uint8_t* src = source.row(sy);
            for (int x = 0; x < tw; ++x) {
                std::uint64_t b = 0, g = 0, r = 0;
                const int xb = std::max(x0[x] + 1, x0[x + 1]);
                for (int sx = x0[x]; sx < xb; ++sx) {
                    const std::uint8_t* p = src + sx * 3;
                    b += p[0];
                    g += p[1];
                    r += p[2];
                }
                sums[x * 3] += b;
                sums[x * 3 + 1] += g;
                sums[x * 3 + 2] += r;
            }
        }
        std::uint8_t* dst = target.row(y);
        for (int x = 0; x < tw; ++x) {
            // n matches the block summed above, so adding n / 2 rounds to nearest: 4x4 blocks add
            // 8, then divide by 16.
            const std::uint64_t n =
                static_cast<std::uint64_t>((yb - ya) * (std::max(x0[x] + 1, x0[x + 1]) - x0[x]));
            for (int c = 0; c < 3; ++c) {
                dst[x * 3 + c] = static_cast<std::uint8_t>((sums[x * 3 + c] + n / 2) / n);
            }
        }
    }
    return target;
}

}  // namespace rw
