// The per-picture work of a capture device, in process: painting a test
// pattern picture (with and without its brightness control set), and turning a
// packed 24-bit V4L2 buffer (BGR and RGB byte order, rows padded as drivers
// pad them) into an Image, and drawing the date and time stamp. A camera at 30 frames a second
// leaves 33 ms a picture for all of it.
//
//   bench_capture [--benchmark_...]

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/ops/text_stamp.h"
#include "media/capture/capture_rules.h"
#include "media/capture/test_pattern.h"

namespace {

using rw::media::FrameSize;

FrameSize SizeOf(const benchmark::State& state) {
    return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
}

void ReportFrames(benchmark::State& state) {
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PaintTestPattern(benchmark::State& state) {
    const rw::media::TestPatternPainter painter(SizeOf(state));
    const int brightness = static_cast<int>(state.range(2));
    std::int64_t frame = 0;
    for (auto _ : state) {
        rw::Image picture = painter.paint(frame++, brightness);
        benchmark::DoNotOptimize(picture.bits());
    }
    ReportFrames(state);
}
BENCHMARK(BM_PaintTestPattern)
    ->ArgNames({"width", "height", "brightness"})
    ->Args({640, 480, 0})
    ->Args({1920, 1080, 0})
    ->Args({640, 480, 20})
    ->Args({1920, 1080, 20})
    ->Unit(benchmark::kMillisecond);

void BM_ConvertPacked24(benchmark::State& state) {
    const FrameSize size = SizeOf(state);
    const bool redFirst = state.range(2) != 0;
    // Rows padded to 64 bytes, as some drivers do.
    const std::size_t bytesPerLine = (static_cast<std::size_t>(size.width) * 3 + 63) / 64 * 64;
    std::vector<std::uint8_t> buffer(bytesPerLine * static_cast<std::size_t>(size.height));
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = static_cast<std::uint8_t>(i * 7);
    }
    for (auto _ : state) {
        rw::Image picture = rw::media::ImageFromPacked24(buffer.data(), bytesPerLine, size.width,
                                                         size.height, redFirst);
        benchmark::DoNotOptimize(picture.bits());
    }
    ReportFrames(state);
}
BENCHMARK(BM_ConvertPacked24)
    ->ArgNames({"width", "height", "rgb"})
    ->Args({640, 480, 0})
    ->Args({1920, 1080, 0})
    ->Args({640, 480, 1})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The date and time stamp drawn into each captured still or recorded frame.
void BM_DrawTextStamp(benchmark::State& state) {
    rw::Image picture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    picture.fill(40, 80, 120);
    for (auto _ : state) {
        rw::DrawTextStamp(picture, "13.12.2026 22.41.07");
        benchmark::DoNotOptimize(picture.bits());
    }
    ReportFrames(state);
}
BENCHMARK(BM_DrawTextStamp)->Unit(benchmark::kMillisecond)->Args({640, 480})->Args({1920, 1080});

BENCHMARK_MAIN();
