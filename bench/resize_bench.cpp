// Lanczos3 resize 1920x1080 -> 1280x720 in process, ours beside libvips's
// vips_resize (kernel lanczos3) on the same picture, median of 5 each after one
// warm-up run. libvips is called through the few C functions below, declared
// here because only its shared library (from libvips-tools) is installed; the
// program is built without it when that library is missing. libvips's
// operation cache is switched off so every run computes the picture again.
//
//   bench_resize PICTURE.bmp [RUNS]

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "core/base/error.h"
#include "core/codecs/frame_file.h"
#include "core/image/image.h"
#include "core/ops/resample_image.h"

#ifdef RW_BENCH_WITH_VIPS
extern "C" {
struct VipsImage;
int vips_init(const char* argv0);
void vips_cache_set_max(int max);
int vips_concurrency_get(void);
VipsImage* vips_image_new_from_memory(const void* data, std::size_t size, int width, int height,
                                      int bands, int format);
int vips_resize(VipsImage* in, VipsImage** out, double scale, ...);
void* vips_image_write_to_memory(VipsImage* in, std::size_t* size);
int vips_image_get_width(const VipsImage* image);
int vips_image_get_height(const VipsImage* image);
const char* vips_error_buffer(void);
void g_object_unref(void* object);
void g_free(void* memory);
}
namespace {
constexpr int kVipsFormatUchar = 0;
constexpr int kVipsKernelLanczos3 = 5;
}  // namespace
#endif

namespace {

using Clock = std::chrono::steady_clock;

double ProcessCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The median wall time; the median CPU time of all threads goes to cpu. On a
// busy machine the wall time grows with the load, the CPU time much less.
double MedianMilliseconds(const std::function<void()>& work, int runs, double& cpu) {
    work();  // warm-up: page faults of the first output, thread start-up
    std::vector<double> times;
    std::vector<double> cpuTimes;
    for (int i = 0; i < runs; ++i) {
        const double cpuStart = ProcessCpuMilliseconds();
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        cpuTimes.push_back(ProcessCpuMilliseconds() - cpuStart);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    cpu = cpuTimes[cpuTimes.size() / 2];
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PICTURE.bmp [RUNS]\n", argv[0]);
        return 1;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    try {
        const rw::Image picture = rw::ReadFrameFile(argv[1]).image;
        constexpr int kWidth = 1280;
        constexpr int kHeight = 720;
        int width = 0;
        int height = 0;
        double oursCpu = 0;
        const double ours = MedianMilliseconds(
            [&] {
                const rw::Image out =
                    rw::ResampleImage(picture, kWidth, kHeight, rw::ResampleFilter::Lanczos3);
                width = out.width();
                height = out.height();
            },
            runs, oursCpu);
        std::printf("ours ResampleImage Lanczos3 %dx%d -> %dx%d: %.1f ms (CPU %.1f ms)\n",
                    picture.width(), picture.height(), width, height, ours, oursCpu);
#ifdef RW_BENCH_WITH_VIPS
        if (vips_init(argv[0]) != 0) {
            std::fprintf(stderr, "vips_init failed: %s\n", vips_error_buffer());
            return 1;
        }
        vips_cache_set_max(0);
        // Rows without padding, as libvips takes them.
        std::vector<unsigned char> packed(static_cast<std::size_t>(picture.width()) * 3 *
                                          picture.height());
        for (int y = 0; y < picture.height(); ++y) {
            std::copy_n(picture.row(y), static_cast<std::size_t>(picture.width()) * 3,
                        packed.data() + static_cast<std::size_t>(y) * picture.width() * 3);
        }
        bool failed = false;
        double vipsCpu = 0;
        const double vips = MedianMilliseconds(
            [&] {
                VipsImage* in =
                    vips_image_new_from_memory(packed.data(), packed.size(), picture.width(),
                                               picture.height(), 3, kVipsFormatUchar);
                VipsImage* out = nullptr;
                if (in == nullptr ||
                    vips_resize(in, &out, static_cast<double>(kWidth) / picture.width(), "vscale",
                                static_cast<double>(kHeight) / picture.height(), "kernel",
                                kVipsKernelLanczos3, nullptr) != 0) {
                    failed = true;
                } else {
                    std::size_t size = 0;
                    void* pixels = vips_image_write_to_memory(out, &size);
                    failed = failed || pixels == nullptr;
                    width = vips_image_get_width(out);
                    height = vips_image_get_height(out);
                    g_free(pixels);
                    g_object_unref(out);
                }
                if (in != nullptr) {
                    g_object_unref(in);
                }
            },
            runs, vipsCpu);
        if (failed) {
            std::fprintf(stderr, "vips_resize failed: %s\n", vips_error_buffer());
            return 1;
        }
        std::printf("libvips vips_resize lanczos3 -> %dx%d (%d threads): %.1f ms (CPU %.1f ms)\n",
                    width, height, vips_concurrency_get(), vips, vipsCpu);
        std::printf("ratio ours / libvips in process: %.2f wall, %.2f CPU\n", ours / vips,
                    oursCpu / vipsCpu);
#else
        std::printf("libvips: not built (libvips.so.42 not found)\n");
#endif
    } catch (const rw::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
