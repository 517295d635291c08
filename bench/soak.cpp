// Long runs that must not grow: scripts/soak.sh runs each and reads the
// figures. Memory is printed as resident MB and as the heap's bytes in use
// (mallinfo2), at checkpoints, so growth shows as rising numbers.
//
//   bench_soak frames FOLDER N        append N frames to a FrameStore, removing
//                                     the oldest beyond 100, then remove all
//   bench_soak seeks FILE N [SEED]    N random seeks, each followed by steps
//                                     forward and back
//   bench_soak playback FILE          decode every frame to the end, go back to
//                                     the start and play it through again

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "core/base/error.h"
#include "core/frames/frame_store.h"
#include "core/image/image.h"
#include "media/decode/video_decoder.h"
#include "resident_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

void checkpoint(const char* what, long long done, Clock::time_point start) {
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%-9s %7lld  rss %7.1f MB  heap %8.2f MB  %7.1f s\n", what, done,
                rw::bench::ResidentMB(), static_cast<double>(mallinfo2().uordblks) / (1 << 20),
                seconds);
    std::fflush(stdout);
}

bool isCheckpoint(long long i) {
    return i == 100 || i == 1000 || i % 2500 == 0;
}

// A picture that differs from frame to frame, so no two files are alike.
rw::Image framePicture(int i) {
    rw::Image image(320, 240);
    image.fill(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 256), 90);
    return image;
}

int frames(const std::filesystem::path& folder, long long count) {
    std::filesystem::create_directories(folder);
    rw::FrameStore store(folder);
    const auto start = Clock::now();
    checkpoint("start", 0, start);
    for (long long i = 1; i <= count; ++i) {
        store.AppendFrame(framePicture(static_cast<int>(i)), 96, "frame " + std::to_string(i));
        if (store.count() > 100) {
            store.RemoveFrame(0, false);
        }
        if (isCheckpoint(i)) {
            checkpoint("appended", i, start);
        }
    }
    store.RemoveAll();
    checkpoint("removed", count, start);
    return 0;
}

int seeks(const std::filesystem::path& file, long long count, unsigned seed) {
    rw::media::VideoDecoder video(file);
    const rw::media::MediaTime duration = video.duration();
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<rw::media::MediaTime> anywhere(0, duration - 1);
    const auto start = Clock::now();
    checkpoint("start", 0, start);
    for (long long i = 1; i <= count; ++i) {
        video.seek(anywhere(random));
        video.currentImage();
        for (int s = 0; s < 3; ++s) {
            video.step(1);
        }
        for (int s = 0; s < 3; ++s) {
            video.step(-1);
        }
        video.currentImage();
        if (isCheckpoint(i) || i % 250 == 0 || i == count) {
            checkpoint("seeks", i, start);
        }
    }
    return 0;
}

int playback(const std::filesystem::path& file) {
    rw::media::VideoDecoder video(file);
    const auto start = Clock::now();
    checkpoint("start", 0, start);
    for (int pass = 1; pass <= 2; ++pass) {
        video.seek(0);
        long long shown = 1;
        while (video.step(1)) {
            video.currentImage();
            if (++shown % 5000 == 0) {
                checkpoint(pass == 1 ? "play 1" : "play 2", shown, start);
            }
        }
        checkpoint(pass == 1 ? "end 1" : "end 2", shown, start);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "frames" && argc == 4) {
            return frames(argv[2], std::atoll(argv[3]));
        }
        if (mode == "seeks" && (argc == 4 || argc == 5)) {
            return seeks(argv[2], std::atoll(argv[3]),
                         argc == 5 ? static_cast<unsigned>(std::atoi(argv[4])) : 1u);
        }
        if (mode == "playback" && argc == 3) {
            return playback(argv[2]);
        }
    } catch (const rw::Error& e) {
        std::fprintf(stderr, "bench_soak: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: %s frames FOLDER N | seeks FILE N [SEED] | playback FILE\n",
                 argv[0]);
    return 2;
}
