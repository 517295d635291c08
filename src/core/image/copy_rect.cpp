/*
 * Copies a rectangle of pixels by clipping it once per axis against both pictures, then copying
 * the rows with memcpy at three bytes per pixel.
 */
#include "core/image/copy_rect.h"

#include <algorithm>
#include <cstring>

namespace rw {

void CopyRect(const Image& src, int sx, int sy, int w, int h, Image& dst, int dx, int dy) {
    const auto clip = [](int& s, int& d, int& n, int sourceEnd, int targetEnd) {
        // A negative start moves both starts forward and shortens the run; for example, sx = -3,
        // dx = 5, n = 10 becomes sx = 0, dx = 8, n = 7.
        if (s < 0) {
            d -= s;
            n += s;
            s = 0;
        }
        if (d < 0) {
            s -= d;
            n += d;
            d = 0;
        }
        // The run is then cut to fit both pictures; with no overlap it ends at zero or below.
        n = std::min({n, sourceEnd - s, targetEnd - d});
    };
    clip(sx, dx, w, src.width(), dst.width());
    clip(sy, dy, h, src.height(), dst.height());
    // Nothing is left after clipping, or a non-positive size came in.
    if (w <= 0 || h <= 0) {
        return;
    }
    const auto bytes = static_cast<std::size_t>(w) * 3;
    for (int r = 0; r < h; ++r) {
        std::memcpy(dst.row(dy + r) + static_cast<std::size_t>(dx) * 3,
                    src.row(sy + r) + static_cast<std::size_t>(sx) * 3, bytes);
    }
}

}  // namespace rw
