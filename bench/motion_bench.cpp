// The motion detector's work per live frame, in process: the similarity score
// of two frames (against a plain per-pixel version of the same sum, and on a
// still scene), then the whole of one frame as the detector's window does it:
// the frame buffer update and score, the graph advanced, and the date and time
// stamp drawn on the frame. 100 frames of a moving pattern per run, mean and
// worst frame; a camera at 30 frames a second leaves 33 ms a frame.
//
//   bench_motion [--benchmark_...]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/motion/motion_detection.h"
#include "core/ops/text_stamp.h"

namespace {

using Clock = std::chrono::steady_clock;

// Diagonal stripes and a block that travel a little each frame, over a
// gradient with some noise, as a camera picture would change.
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

std::vector<rw::Image> MovingPictures(const benchmark::State& state) {
    std::vector<rw::Image> pictures;
    for (int k = 0; k < 8; ++k) {
        pictures.push_back(
            MovingPicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), k));
    }
    return pictures;
}

// The same sum written plainly: grey per pixel, one division per pixel.
double PlainSimilarityScore(const rw::Image& a, const rw::Image& b) {
    const int width = std::min(a.width(), b.width());
    const int height = std::min(a.height(), b.height());
    double sum = 0.0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = a.row(y);
        const std::uint8_t* q = b.row(y);
        for (int x = 0; x < width; ++x, p += 3, q += 3) {
            const int greyA = (21 * p[2] + 71 * p[1] + 8 * p[0]) / 100;
            const int greyB = (21 * q[2] + 71 * q[1] + 8 * q[0]) / 100;
            sum += std::abs(greyA - greyB) / 255.0;
        }
    }
    return 1.0 - sum / (static_cast<double>(width) * height);
}

template <double (*Score)(const rw::Image&, const rw::Image&)>
void BM_Score(benchmark::State& state) {
    const std::vector<rw::Image> pictures = MovingPictures(state);
    const bool still = state.range(2) != 0;
    std::size_t k = 0;
    for (auto _ : state) {
        const rw::Image& a = pictures[k % 8];
        const rw::Image& b = still ? a : pictures[(k + 1) % 8];
        benchmark::DoNotOptimize(Score(a, b));
        ++k;
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SimilarityScore(benchmark::State& state) {
    BM_Score<rw::SimilarityScore>(state);
}
void BM_PlainSimilarityScore(benchmark::State& state) {
    BM_Score<PlainSimilarityScore>(state);
}

BENCHMARK(BM_SimilarityScore)
    ->ArgNames({"width", "height", "still"})
    ->Args({640, 480, 0})
    ->Args({1920, 1080, 0})
    ->Args({640, 480, 1})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSimilarityScore)
    ->ArgNames({"width", "height", "still"})
    ->Args({640, 480, 0})
    ->Args({1920, 1080, 0})
    ->Unit(benchmark::kMillisecond);

// One run is 100 frames at 30 frames a second on the detector's clock, after
// a learning period on the same moving pattern, so the frames land in
// recording blocks as lasting motion would.
void BM_MotionFrame(benchmark::State& state) {
    constexpr int kFrames = 100;
    constexpr auto kFramePeriod = std::chrono::microseconds(33'333);
    const std::vector<rw::Image> pictures = MovingPictures(state);
    rw::Image frame;
    rw::Image graph;
    double worstMs = 0.0;
    double totalMs = 0.0;
    int written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rw::MotionDetector detector;
        detector.start();
        Clock::time_point now{};
        for (int i = 0; i < 200; ++i, now += kFramePeriod) {
            detector.frame(pictures[i % 8], now);
        }
        state.ResumeTiming();
        for (int i = 0; i < kFrames; ++i, now += kFramePeriod) {
            frame = pictures[i % 8];  // the device's new frame, outside the measured work
            const Clock::time_point begin = Clock::now();
            const rw::MotionDetector::Step step = detector.frame(frame, now);
            const std::optional<double> threshold =
                detector.learning() ? std::nullopt : std::optional{detector.scoreSum()};
            rw::AdvanceMotionGraph(graph, 306, 106, step.score, threshold);
            rw::DrawTextStamp(frame, "13/12/2026 22:45:07");
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
            totalMs += ms;
            worstMs = std::max(worstMs, ms);
            written += step.write ? 1 : 0;
            benchmark::DoNotOptimize(frame.bits());
        }
    }
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    state.counters["mean_ms"] = totalMs / frames;
    state.counters["worst_ms"] = worstMs;
    state.counters["written_share"] = written / frames;
}
BENCHMARK(BM_MotionFrame)
    ->ArgNames({"width", "height"})
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
