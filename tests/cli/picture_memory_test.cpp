#include "cli/picture_memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <thread>
#include <vector>

#include "core/image/image.h"

namespace rw::cli {
namespace {

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// As a range capture uses them: a few 1080p frames made on one thread, freed
// on another once written, again and again. Pages the kernel has to hand out
// anew show as minor faults; reused memory causes none.
TEST(PictureMemoryTest, PicturesFreedOnAnotherThreadAreReusedWithoutFreshPages) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP()
        << "AddressSanitizer brings its own allocator, which glibc's settings do not reach";
#endif
    KeepFreedPicturesForReuse();
    constexpr int kRounds = 8;
    constexpr int kInFlight = 8;
    std::vector<long> faults;
    for (int round = 0; round < kRounds; ++round) {
        const long before = MinorFaults();
        std::vector<Image> pictures;
        std::thread([&] {
            for (int i = 0; i < kInFlight; ++i) {
                pictures.emplace_back(1920, 1080);
            }
        }).join();
        std::thread([&] { pictures.clear(); }).join();
        faults.push_back(MinorFaults() - before);
    }
    // The first round takes its memory from the system; after it, all the
    // rounds together fault in less than one picture's pages (1,519), where
    // glibc's defaults fault in about three pictures' worth every round.
    long later = 0;
    for (int round = 1; round < kRounds; ++round) {
        later += faults[round];
    }
    EXPECT_LT(later, 1920 * 1080 * 3 / 4096) << "faults per round from the second on: " << [&] {
        std::string list;
        for (int round = 1; round < kRounds; ++round) {
            list += std::to_string(faults[round]) + ' ';
        }
        return list;
    }();
}

}  // namespace
}  // namespace rw::cli
