// Frame-accurate seeking in process: seek + grab latency at given targets, and
// the latency of one frame forward and back inside a group of pictures.
//
//   bench_seek FILE T1 [T2 ...]      (targets in seconds)
//
// Prints one line per measurement and the medians; seek_vs_ffmpeg.sh runs it
// beside whole-process grabs and the ffmpeg command line.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "media/decode/video_decoder.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE T1 [T2 ...]   (targets in seconds)\n", argv[0]);
        return 2;
    }
    try {
        const auto openStart = Clock::now();
        rw::media::VideoDecoder video(argv[1]);
        std::printf("open: %.1f ms\n", millisecondsSince(openStart));

        std::vector<double> seeks;
        for (int i = 2; i < argc; ++i) {
            const double seconds = std::atof(argv[i]);
            const auto start = Clock::now();
            video.seek(static_cast<rw::media::MediaTime>(seconds * 1e7));
            const rw::Image frame = video.currentImage();
            seeks.push_back(millisecondsSince(start));
            std::printf("seek+grab %8.2f s: %7.1f ms (%dx%d)\n", seconds, seeks.back(),
                        frame.width(), frame.height());
        }

        // A hop of 0.9 s ahead of the frame on show, as stepping through a file does.
        std::vector<double> hops;
        for (int i = 2; i < argc; ++i) {
            const double seconds = std::atof(argv[i]);
            video.seek(static_cast<rw::media::MediaTime>(seconds * 1e7));
            const auto start = Clock::now();
            video.seek(static_cast<rw::media::MediaTime>((seconds + 0.9) * 1e7));
            video.currentImage();
            hops.push_back(millisecondsSince(start));
        }

        // One frame either way from the middle of the group of pictures holding
        // the first target.
        std::vector<double> forward;
        std::vector<double> backward;
        video.seek(static_cast<rw::media::MediaTime>(std::atof(argv[2]) * 1e7));
        for (int i = 0; i < 10; ++i) {
            const auto start = Clock::now();
            video.step(1);
            video.currentImage();
            forward.push_back(millisecondsSince(start));
        }
        for (int i = 0; i < 10; ++i) {
            const auto start = Clock::now();
            video.step(-1);
            video.currentImage();
            backward.push_back(millisecondsSince(start));
        }
        std::printf("median seek+grab: %.1f ms over %zu targets\n", median(seeks), seeks.size());
        std::printf("median hop of 0.9 s ahead: %.1f ms\n", median(hops));
        std::printf("median next frame: %.1f ms, median previous frame: %.1f ms\n", median(forward),
                    median(backward));
    } catch (const rw::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
