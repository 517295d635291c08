// Appending captured frames: the disk write of each full frame, the in-memory
// thumbnail, and what a long capture session leaves resident.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/frames/frame_store.h"
#include "core/frames/work_folder.h"
#include "core/image/image.h"
#include "core/ops/thumbnail.h"
#include "resident_memory.h"

namespace {

namespace fs = std::filesystem;

// kDpi is passed with every appended frame; kGB is decimal (10^9 bytes), so every GB figure in
// checkRoom's error text is in decimal gigabytes.
constexpr int kDpi = 96;
constexpr std::uint64_t kGB = 1000ULL * 1000 * 1000;
// This is the least free space a run asks for, since checkRoom needs the larger of it and the
// bytes to write plus 1 GB; for example, 10,000 frames of 640x480 with a 1920-byte stride write
// about 9.2 GB, so 10.2 GB is needed, above this floor.
constexpr std::uint64_t kMinFreeBytes = 10 * kGB;
// Distinct pictures cycled through; holding one per appended frame would need
// gigabytes before the first append.
constexpr int kPatternCount = 8;

// This estimates the bytes of one BMP frame file (a 14-byte file header, a 40-byte info header and
// the stride-padded rows) for the free-space check; for 1920x1080 with a 5760-byte stride that is
// 6,220,854 bytes.
std::uint64_t bmpFileSize(int width, int height) {
    return 14 + 40 + rw::Image::strideFor(width) * static_cast<std::uint64_t>(height);
}

rw::Image makePattern(int width, int height, int seed) {
    rw::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = image.row(y);
        // Each pixel is three bytes, and the casts wrap modulo 256; the seed shifts each channel
        // by its own step, so the kPatternCount pictures differ.
        for (int x = 0; x < width; ++x, p += 3) {
            p[0] = static_cast<std::uint8_t>(x + seed * 37);
            p[1] = static_cast<std::uint8_t>(y + seed * 11);
            p[2] = static_cast<std::uint8_t>((x ^ y) + seed * 5);
        }
    }
    return image;
}

std::vector<rw::Image> makePatterns(int width, int height) {
    std::vector<rw::Image> patterns;
    for (int i = 0; i < kPatternCount; ++i) {
        patterns.push_back(makePattern(width, height, i));
    }
    return patterns;
}

// A fresh folder standing in for the documents folder, removed with
// everything in it when the benchmark ends.
class ScratchDocuments {
public:
    ScratchDocuments() {
        const char* env = std::getenv("REELWRIGHT_BENCH_DIR");
        // An unset or empty REELWRIGHT_BENCH_DIR falls back to the system temporary folder; a
        // failure to create the base is left to mkdtemp to surface.
        base_ = (env && *env) ? fs::path(env) : fs::temp_directory_path();
        std::error_code ec;
        fs::create_directories(base_, ec);
        std::string pattern = (base_ / "reelwright-bench-XXXXXX").string();
        // mkdtemp replaces the trailing Xs in the buffer in place; if it fails, path_ stays empty,
        // ok() returns false, and checkRoom turns that into the skip message.
        if (::mkdtemp(pattern.data())) {
            path_ = pattern;
        }
    }
    // Only a folder this object created is removed, together with every frame file written into
    // it.
    ~ScratchDocuments() {
        if (!path_.empty()) {
            std::error_code ignored;
            fs::remove_all(path_, ignored);
        }
    }
    // Copying is deleted so that no two objects remove the same folder.
    ScratchDocuments(const ScratchDocuments&) = delete;
    ScratchDocuments& operator=(const ScratchDocuments&) = delete;

    bool ok() const { return !path_.empty(); }
    const fs::path& base() const { return base_; }
    const fs::path& path() const { return path_; }

private:
    fs::path base_;
    fs::path path_;
};

// Returns an error text when the run cannot start, else an empty string.
std::string checkRoom(const ScratchDocuments& documents, std::uint64_t bytesToWrite) {
    if (!documents.ok()) {
        return "cannot create a scratch folder in " + documents.base().string();
    }
    std::error_code ec;
    const fs::space_info space = fs::space(documents.path(), ec);
    if (ec) {
        return "cannot query free space: " + ec.message();
    }
    // The 1 GB above the estimate leaves room for anything the store writes besides the frame
    // files themselves.
    const std::uint64_t needed = std::max(kMinFreeBytes, bytesToWrite + kGB);
    if (space.available < needed) {
        return "needs " + std::to_string(needed / kGB) + " GB free in " +
               documents.base().string() + ", has " + std::to_string(space.available / kGB) +
               " GB (set REELWRIGHT_BENCH_DIR)";
    }
    return {};
}

// Appends one frame of width x height per benchmark iteration to a store in a
// scratch folder, reporting frames per second; `after` adds its own counters.
template <typename After>
void runAppends(benchmark::State& state, int width, int height, After after) {
    ScratchDocuments documents;
    // With Iterations(N) registered, max_iterations is N, so this estimates the whole run's writes
    // before any frame is appended.
    if (std::string error = checkRoom(documents, state.max_iterations * bmpFileSize(width, height));
        !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<rw::Image> patterns = makePatterns(width, height);
    rw::WorkFolder folder = rw::WorkFolder::Create(documents.path());
    rw::FrameStore store(folder.path());
    const std::string caption = "Frame";
    // The baseline is read after the patterns are made, so rss_growth_MB leaves their memory out.
    const double baseline = rw::bench::ResidentMB();

    int n = 0;
    for (auto _ : state) {
        // Cycling through the patterns with n % kPatternCount keeps the pictures varied without
        // holding one per frame.
        store.AppendFrame(patterns[n % kPatternCount], kDpi, caption);
        ++n;
    }

    // kIsRate divides the frame count by the run's time, which is wall-clock time here because of
    // UseRealTime.
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(store.count()), benchmark::Counter::kIsRate);
    after(store, baseline);
}

void BM_AppendFrame1080p(benchmark::State& state) {
    runAppends(state, 1920, 1080, [&state](const rw::FrameStore& store, double) {
        std::uint64_t written = 0;
        // This sums the sizes actually written to disk rather than bmpFileSize's estimate.
        for (int i = 0; i < store.count(); ++i) {
            written += fs::file_size(store.frameFile(i));
        }
        state.counters["MB_per_second"] =
            benchmark::Counter(static_cast<double>(written) / 1e6, benchmark::Counter::kIsRate);
    });
}
BENCHMARK(BM_AppendFrame1080p)->Iterations(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MemoryAfter10000Appends640x480(benchmark::State& state) {
    runAppends(state, 640, 480, [&state](const rw::FrameStore&, double baseline) {
        const double after = rw::bench::ResidentMB();
        state.counters["rss_MB"] = after;
        state.counters["rss_growth_MB"] = after - baseline;
    });
}
BENCHMARK(BM_MemoryAfter10000Appends640x480)
    ->Iterations(10000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_MakeThumbnail1080p(benchmark::State& state) {
    const rw::Image picture = makePattern(1920, 1080, 0);
    for (auto _ : state) {
        rw::Image thumbnail = rw::MakeThumbnail(picture, rw::kThumbnailWidth, rw::kThumbnailHeight);
        benchmark::DoNotOptimize(thumbnail.bits());
        // ClobberMemory keeps the thumbnail's writes from being dropped as unused.
        benchmark::ClobberMemory();
    }
    state.counters["thumbnails_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MakeThumbnail1080p)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
