#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/image/image.h"

namespace rw::test {

// `tile` stacked `copies` times, every other copy upside down, so each row
// keeps the neighbours it has in `tile` with its border rows repeated. Channel
// means and luminance histograms scale with the count exactly (the counts are
// integers, the share of an output level a binary fraction). A tall enough
// result is split across threads where `tile` is not, so an operation must give
// the stacked copy of its result on `tile`. With an odd count the bands differ,
// so statistics taken over one band instead of the picture show.
inline Image MirrorTiled(const Image& tile, int copies) {
    const int height = tile.height();
    Image image(tile.width(), height * copies);
    for (int copy = 0; copy < copies; ++copy) {
        for (int y = 0; y < height; ++y) {
            const int from = copy % 2 == 0 ? y : height - 1 - y;
            std::memcpy(image.row(copy * height + y), tile.row(from), tile.stride());
        }
    }
    return image;
}

// Checks that `operation` gives on MirrorTiled(tile, 3), which is split among
// threads, the stacked copy of what it gives on `tile` alone.
inline void ExpectTiledAsTile(const Image& tile, const std::function<void(Image&)>& operation) {
    Image small = tile;
    operation(small);
    Image large = MirrorTiled(tile, 3);
    operation(large);
    EXPECT_EQ(large, MirrorTiled(small, 3));
}

}  // namespace rw::test
