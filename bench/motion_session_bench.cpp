// Motion recording: what a MotionSession drops when every frame is written.
//
//   bench_motion_session [SECONDS]
//
// Per size (640x480, 1920x1080): the moving test pattern at 30 frames per
// second on the real clock through a MotionSession (detection, the date and
// time stamp, MS Video 1 at 30 frames per second); after the 5 s of
// learning, SECONDS (10) of recording, where the pattern's motion keeps the
// blocks back to back. Printed: frames delivered after learning, queued for
// the movie, written, dropped (the recorder's queue full), the file's size and
// the process's CPU time over the wall time. The movie goes to
// REELWRIGHT_BENCH_DIR or the system's temporary folder and is removed.

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "core/base/error.h"
#include "core/motion/motion_detection.h"
#include "media/capture/capture_clock.h"
#include "media/capture/test_capture_sources.h"
#include "media/record/motion_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Counts {
    long delivered = 0;
    long queued = 0;
};

void Take(rw::media::MotionSession& session, Counts& counts) {
    for (const rw::media::MotionFrame& frame : session.takeFrames()) {
        if (frame.mode != rw::MotionMode::Learning) {
            ++counts.delivered;
            counts.queued += frame.written;
        }
    }
}

void Record(int width, int height, int seconds, const fs::path& folder) {
    const auto device = rw::media::OpenTestPatternSource({});
    device->setSize({width, height});
    const fs::path movie = folder / ("motion_bench_" + std::to_string(::getpid()) + ".avi");
    rw::MotionDetector detector;
    rw::media::MotionSessionOptions options;
    options.output = movie;
    options.framesPerSecond = 30;
    options.stampText = [] { return std::string("13.12.2026 20.15.07"); };

    rw::media::MotionSession session(*device, detector, options);
    Counts counts;
    const auto learned = Clock::now() + rw::MotionDetector::kPeriod;
    while (Clock::now() < learned) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        session.endPeriodIfDue();
        Take(session, counts);
    }
    const double cpuStart = CpuSeconds();
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        session.endPeriodIfDue();
        Take(session, counts);
    }
    session.stop();
    Take(session, counts);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuStart;
    std::error_code ec;
    const auto bytes = fs::file_size(movie, ec);
    std::printf(
        "%4dx%-4d  delivered %4ld  queued %4ld  written %4lld  dropped %4lld  %7.1f MB  "
        "CPU %3.0f %%  threshold %.4f\n",
        width, height, counts.delivered, counts.queued,
        static_cast<long long>(session.framesWritten()),
        static_cast<long long>(session.droppedFrames()), static_cast<double>(ec ? 0 : bytes) / 1e6,
        100.0 * cpu / wall, session.threshold());
    fs::remove(movie, ec);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const char* dir = std::getenv("REELWRIGHT_BENCH_DIR");
    const fs::path folder = dir != nullptr ? fs::path(dir) : fs::temp_directory_path();
    try {
        std::printf("after 5 s of learning, %d s of the moving test pattern at 30 fps\n", seconds);
        Record(640, 480, seconds, folder);
        Record(1920, 1080, seconds, folder);
    } catch (const rw::Error& e) {
        std::fprintf(stderr, "bench_motion_session: %s\n", e.what());
        return 1;
    }
    return 0;
}
