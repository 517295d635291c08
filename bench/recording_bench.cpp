// Live recording: what a MovieRecorder keeps up with.
//
//   bench_recording [SECONDS]
//
// 1. Per codec, the cost of one frame's conversion and encoding on the
//    writer thread (RecordingEncoder alone, no file), at 640x480 and
//    1920x1080: 8 moving pictures made before timing, 60 frames, mean and
//    worst milliseconds.
// 2. Per codec, a recording of 640x480 at 30 frames per second for SECONDS
//    (10) of pictures pushed in real time (a sleep until each frame's time,
//    stamped with that time, as a camera delivers them): frames pushed,
//    written, dropped (queue full), the file's size and the process's CPU
//    time over the wall time. The movie goes to
//    REELWRIGHT_BENCH_DIR or the system's temporary folder and is removed.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/base/error.h"
#include "core/image/image.h"
#include "media/record/movie_recorder.h"
#include "media/record/recording_encoder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using rw::media::RecordingCodec;

// A moving pattern: diagonal stripes and a block that travel a little each
// frame, over a gradient with some noise, as a camera picture would change.
rw::Image MovingPicture(int width, int height, int step) {
    rw::Image image(width, height);
    unsigned noise = 777u + static_cast<unsigned>(step);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = image.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            noise = noise * 1103515245u + 12345u;
            const int n = static_cast<int>((noise >> 16) & 7);
            const bool stripe = ((x + y + step * 6) / 24) % 2 == 0;
            const bool block = std::abs(x - (step * 16) % width) < width / 10 &&
                               std::abs(y - height / 2) < height / 8;
            p[0] = static_cast<std::uint8_t>(block ? 250 : (x * 200 / width + n) & 255);
            p[1] = static_cast<std::uint8_t>(block ? 250 : (stripe ? 160 : 60) + n);
            p[2] = static_cast<std::uint8_t>(block ? 40 : (y * 200 / height + n) & 255);
        }
    }
    return image;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void EncodeCost(RecordingCodec codec, int width, int height) {
    std::vector<rw::Image> pictures;
    for (int k = 0; k < 8; ++k) {
        pictures.push_back(MovingPicture(width, height, k));
    }
    rw::media::RecordingEncoder encoder(codec, width, height, 30);
    AVPacket* packet = av_packet_alloc();
    constexpr int kFrames = 60;
    double total = 0;
    double worst = 0;
    for (int k = 0; k < kFrames; ++k) {
        const auto start = Clock::now();
        encoder.send(pictures[static_cast<std::size_t>(k) % pictures.size()], k);
        while (encoder.receive(*packet) >= 0) {
            av_packet_unref(packet);
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        total += ms;
        worst = std::max(worst, ms);
    }
    encoder.flush();
    while (encoder.receive(*packet) >= 0) {
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    std::printf("  %-14s %4dx%-4d  %7.2f ms mean  %7.2f ms worst\n",
                std::string(rw::media::RecordingCodecText(codec)).c_str(), width, height,
                total / kFrames, worst);
}

void RealTimeRecording(RecordingCodec codec, const fs::path& folder, int seconds) {
    constexpr int kRate = 30;
    std::vector<rw::Image> pictures;
    for (int k = 0; k < 30; ++k) {
        pictures.push_back(MovingPicture(640, 480, k));
    }
    const fs::path movie = folder / "recording.avi";
    rw::media::MovieRecorder recorder;
    recorder.create(movie, kRate, codec);
    const int frames = seconds * kRate;
    const double cpuStart = CpuSeconds();
    const auto start = Clock::now();
    for (int k = 0; k < frames; ++k) {
        const auto due = start + std::chrono::microseconds(std::int64_t{k} * 1'000'000 / kRate);
        std::this_thread::sleep_until(due);
        // A camera stamps each frame with its capture time, regular however
        // late the frame reaches the program.
        recorder.push(pictures[static_cast<std::size_t>(k) % pictures.size()],
                      std::int64_t{k} * 1'000'000 / kRate);
    }
    recorder.close();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuStart;
    std::printf(
        "  %-14s pushed %4d  written %4lld  dropped %4lld  merged %3lld  %7.1f MB  "
        "CPU %3.0f%% of one core\n",
        std::string(rw::media::RecordingCodecText(codec)).c_str(), frames,
        static_cast<long long>(recorder.framesWritten()),
        static_cast<long long>(recorder.droppedFrames()),
        static_cast<long long>(recorder.mergedFrames()),
        static_cast<double>(fs::file_size(movie)) / 1e6, 100 * cpu / wall);
    fs::remove(movie);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const char* dir = std::getenv("REELWRIGHT_BENCH_DIR");
    const fs::path base = dir != nullptr ? fs::path(dir) : fs::temp_directory_path();
    const fs::path folder = base / ("rw_recording_bench_" + std::to_string(::getpid()));
    try {
        fs::create_directories(folder);
        std::printf("Conversion + encoding per frame (writer thread):\n");
        for (const RecordingCodec codec : rw::media::AvailableRecordingCodecs()) {
            EncodeCost(codec, 640, 480);
            EncodeCost(codec, 1920, 1080);
        }
        std::printf("Recording 640x480 at 30 fps for %d s, pushed in real time:\n", seconds);
        for (const RecordingCodec codec : rw::media::AvailableRecordingCodecs()) {
            RealTimeRecording(codec, folder, seconds);
        }
    } catch (const rw::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fs::remove_all(folder);
        return 1;
    }
    fs::remove_all(folder);
    return 0;
}
