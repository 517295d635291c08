// The image editor's operations on a 1920x1080 picture, in process: resizing
// with each of the ten filters, turning, cropping, flipping and the value maps
// behind the preview sliders (contrast, RGB, HSV, HSL). The operations share
// their rows among the cores, so times are wall-clock (UseRealTime).
//
//   bench_editor_ops [PICTURE.bmp] [--benchmark_...]
//
// PICTURE.bmp is a 24-bit 1920x1080 frame file (bench/resize_vs_peers.sh passes
// ffmpeg's testsrc2 frame); without it a gradient with noise is made. The
// operations that change the picture in place work on a fresh copy each time;
// the copy is left out of the timing and measured alone by BM_CopyPicture.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/base/error.h"
#include "core/codecs/frame_file.h"
#include "core/image/image.h"
#include "core/image/rgb.h"
#include "core/ops/auto_equalize.h"
#include "core/ops/colour_shifts.h"
#include "core/ops/crop_flip.h"
#include "core/ops/pixel_maps.h"
#include "core/ops/resample_image.h"
#include "core/ops/rotate_image.h"
#include "test_picture.h"

namespace {

using rw::bench::TestPicture;

rw::Image& Picture() {
    static rw::Image picture = TestPicture();
    return picture;
}

// 1280x720 from the picture, the source for enlarging back to 1920x1080.
const rw::Image& SmallPicture() {
    static const rw::Image small =
        rw::ResampleImage(Picture(), 1280, 720, rw::ResampleFilter::Lanczos3);
    return small;
}

void ReportPixels(benchmark::State& state, const rw::Image& source) {
    state.counters["Mpixel_per_s"] =
        benchmark::Counter(static_cast<double>(source.width()) * source.height() *
                               static_cast<double>(state.iterations()) / 1e6,
                           benchmark::Counter::kIsRate);
}

const char* const kFilterNames[] = {"None",     "Triangle", "Hermite", "Bell",   "BSpline",
                                    "Lanczos3", "Mitchell", "Nearest", "Linear", "FastLinear"};

// 1920x1080 -> 1280x720; the argument is the filter's list index.
void BM_Resample1080pTo720p(benchmark::State& state) {
    const auto filter = rw::ResampleFilterFromIndex(static_cast<int>(state.range(0)));
    state.SetLabel(kFilterNames[state.range(0)]);
    const rw::Image& source = Picture();
    for (auto _ : state) {
        rw::Image out = rw::ResampleImage(source, 1280, 720, filter);
        benchmark::DoNotOptimize(out.bits());
    }
    ReportPixels(state, source);
}
BENCHMARK(BM_Resample1080pTo720p)->DenseRange(0, 9)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Resample720pTo1080pLanczos3(benchmark::State& state) {
    const rw::Image& source = SmallPicture();
    for (auto _ : state) {
        rw::Image out = rw::ResampleImage(source, 1920, 1080, rw::ResampleFilter::Lanczos3);
        benchmark::DoNotOptimize(out.bits());
    }
    ReportPixels(state, source);
}
BENCHMARK(BM_Resample720pTo1080pLanczos3)->UseRealTime()->Unit(benchmark::kMillisecond);

// Arguments: angle in degrees, antialias (0 or 1).
void BM_Rotate(benchmark::State& state) {
    const double angle = static_cast<double>(state.range(0));
    const bool antialias = state.range(1) != 0;
    const rw::Image& source = Picture();
    for (auto _ : state) {
        rw::Image out = rw::RotateImage(source, angle, antialias, rw::Rgb{255, 255, 255});
        benchmark::DoNotOptimize(out.bits());
    }
    ReportPixels(state, source);
}
BENCHMARK(BM_Rotate)
    ->ArgNames({"degrees", "antialias"})
    ->Args({90, 0})
    ->Args({30, 0})
    ->Args({30, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_Crop(benchmark::State& state) {
    const rw::Image& source = Picture();
    for (auto _ : state) {
        rw::Image out = rw::CropImage(source, 320, 180, 1280, 720);
        benchmark::DoNotOptimize(out.bits());
    }
}
BENCHMARK(BM_Crop)->UseRealTime()->Unit(benchmark::kMillisecond);

// Argument: 0 horizontal, 1 vertical.
void BM_Flip(benchmark::State& state) {
    const auto direction =
        state.range(0) == 0 ? rw::FlipDirection::Horizontal : rw::FlipDirection::Vertical;
    state.SetLabel(state.range(0) == 0 ? "Horizontal" : "Vertical");
    const rw::Image& source = Picture();
    for (auto _ : state) {
        rw::Image out = rw::FlipImage(source, direction);
        benchmark::DoNotOptimize(out.bits());
    }
    ReportPixels(state, source);
}
BENCHMARK(BM_Flip)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// An operation changing the picture in place, each time on a fresh copy made
// with the timer paused.
template <typename Operation>
void InPlace(benchmark::State& state, Operation operation) {
    const rw::Image& source = Picture();
    for (auto _ : state) {
        state.PauseTiming();
        rw::Image image = source;
        state.ResumeTiming();
        operation(image);
        benchmark::DoNotOptimize(image.bits());
        benchmark::ClobberMemory();
    }
    ReportPixels(state, source);
}

void BM_CopyPicture(benchmark::State& state) {
    const rw::Image& source = Picture();
    for (auto _ : state) {
        rw::Image image = source;
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_CopyPicture)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_AutoEqualize(benchmark::State& state) {
    InPlace(state, [](rw::Image& image) { rw::AutoEqualize(image); });
}
BENCHMARK(BM_AutoEqualize)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Negative(benchmark::State& state) {
    InPlace(state, [](rw::Image& image) { rw::NegativeImage(image); });
}
BENCHMARK(BM_Negative)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Contrast40(benchmark::State& state) {
    InPlace(state, [](rw::Image& image) { rw::ContrastImage(image, 40); });
}
BENCHMARK(BM_Contrast40)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ShiftRGB(benchmark::State& state) {
    InPlace(state, [](rw::Image& image) { rw::ShiftRGB(image, 20, 0, -20); });
}
BENCHMARK(BM_ShiftRGB)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ShiftHSV(benchmark::State& state) {
    InPlace(state, [](rw::Image& image) { rw::ShiftHSV(image, 30, 10, -10); });
}
BENCHMARK(BM_ShiftHSV)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ShiftHSL(benchmark::State& state) {
    InPlace(state, [](rw::Image& image) { rw::ShiftHSL(image, 30, 10, -10); });
}
BENCHMARK(BM_ShiftHSL)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // What Google Benchmark left is the optional picture file.
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [PICTURE.bmp] [--benchmark_...]\n", argv[0]);
        return 1;
    }
    if (argc == 2) {
        try {
            Picture() = rw::ReadFrameFile(argv[1]).image;
        } catch (const rw::Error& e) {
            std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
            return 1;
        }
        std::fprintf(stderr, "picture: %s (%dx%d)\n", argv[1], Picture().width(),
                     Picture().height());
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
