#include "media/capture/frame_mailbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace rw::media {
namespace {

// A 1 x 1 picture carrying n in its three bytes.
Image Numbered(int n) {
    Image image(1, 1);
    image.row(0)[0] = static_cast<std::uint8_t>(n);
    image.row(0)[1] = static_cast<std::uint8_t>(n >> 8);
    image.row(0)[2] = static_cast<std::uint8_t>(n >> 16);
    return image;
}
int NumberOf(const Image& image) {
    return image.row(0)[0] | image.row(0)[1] << 8 | image.row(0)[2] << 16;
}

TEST(FrameMailbox, KeepsTheNewestAndCountsTheReplaced) {
    FrameMailbox box;
    EXPECT_FALSE(box.take());
    EXPECT_FALSE(box.put(Numbered(1)));
    EXPECT_TRUE(box.put(Numbered(2)));
    EXPECT_TRUE(box.put(Numbered(3)));
    const auto taken = box.take();
    ASSERT_TRUE(taken);
    EXPECT_EQ(NumberOf(*taken), 3);
    EXPECT_FALSE(box.take());
    EXPECT_FALSE(box.put(Numbered(4)));
    EXPECT_EQ(box.replaced(), 2);
    EXPECT_EQ(box.delivered(), 4);
}

TEST(FrameMailbox, ADeviceThreadAndASlowerTakerAgree) {
    constexpr int kFrames = 20000;
    FrameMailbox box;
    std::atomic<bool> done{false};
    std::thread device([&] {
        for (int n = 1; n <= kFrames; ++n) {
            box.put(Numbered(n));
        }
        done = true;
    });
    std::vector<int> taken;
    while (!done) {
        if (auto frame = box.take()) {
            taken.push_back(NumberOf(*frame));
        }
        std::this_thread::yield();
    }
    device.join();
    if (auto frame = box.take()) {
        taken.push_back(NumberOf(*frame));
    }
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back(), kFrames);
    for (std::size_t i = 1; i < taken.size(); ++i) {
        ASSERT_LT(taken[i - 1], taken[i]);
    }
    EXPECT_EQ(static_cast<std::int64_t>(taken.size()) + box.replaced(), kFrames);
    EXPECT_EQ(box.delivered(), kFrames);
}

}  // namespace
}  // namespace rw::media
