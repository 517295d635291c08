#include "media/decode/decoded_frame_cache.h"

#include <gtest/gtest.h>

namespace rw::media {
namespace {

DecodedFrame FrameOf(MediaTime start, std::size_t bytes) {
    DecodedFrame frame;
    frame.start = start;
    frame.bytes = bytes;
    return frame;
}

TEST(DecodedFrameCache, DropsTheOldestFramesBeyondCountOrMemory) {
    struct Case {
        const char* name;
        std::size_t frameBytes;
        int appended;
        std::size_t kept;
    };
    constexpr std::size_t kMiB = 1u << 20;
    const Case cases[] = {
        {"small frames: 64 kept", 1000, 70, 64},
        {"4K frames: 256 MB kept", 12 * kMiB, 30, 21},
        {"one frame over the memory bound stays", 300 * kMiB, 1, 1},
    };
    for (const Case& c : cases) {
        DecodedFrameCache cache;
        for (int i = 0; i < c.appended; ++i) {
            cache.append(FrameOf(i, c.frameBytes), cache.size());
        }
        EXPECT_EQ(cache.size(), c.kept) << c.name;
        EXPECT_EQ(cache.back().start, c.appended - 1) << c.name;
        EXPECT_EQ(cache.front().start, c.appended - static_cast<int>(c.kept)) << c.name;
        EXPECT_EQ(cache.bytes(), c.kept * c.frameBytes) << c.name;
    }
}

TEST(DecodedFrameCache, NeverDropsTheFramesItIsToldToKeep) {
    DecodedFrameCache cache;
    for (int i = 0; i < 64; ++i) {
        cache.append(FrameOf(i, 1), cache.size());
    }
    // The current frame is the 3rd: frames from it on stay, older ones go.
    EXPECT_EQ(cache.append(FrameOf(64, 1), 2), 1u);
    EXPECT_EQ(cache.append(FrameOf(65, 1), 1), 1u);
    EXPECT_EQ(cache.append(FrameOf(66, 1), 0), 0u);
    EXPECT_EQ(cache.size(), 65u);
    EXPECT_EQ(cache.front().start, 2);
}

}  // namespace
}  // namespace rw::media
