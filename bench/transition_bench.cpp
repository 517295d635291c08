// One transition of each effect at 1920 x 1080: the 9 in-between steps as the
// project inserts them, each written as a bitmap frame file.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/codecs/frame_file.h"
#include "core/gif/transition_effects.h"
#include "core/image/image.h"
#include "test_picture.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder under REELWRIGHT_BENCH_DIR or the temporary folder, removed
// with its files at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        const char* base = std::getenv("REELWRIGHT_BENCH_DIR");
        std::string pattern = ((base != nullptr ? fs::path(base) : fs::temp_directory_path()) /
                               "rw_transition_XXXXXX")
                                  .string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void BM_Transition1080p(benchmark::State& state) {
    const auto kind = static_cast<rw::TransitionKind>(state.range(0));
    state.SetLabel(
        std::string(rw::TransitionKindNames()[static_cast<std::size_t>(state.range(0))]));
    ScratchFolder folder;
    if (folder.path().empty()) {
        state.SkipWithError("cannot create a scratch folder");
        return;
    }
    const rw::Image from = rw::bench::TestPicture();
    rw::Image to(from.width(), from.height());
    for (int y = 0; y < to.height(); ++y) {
        // The picture upside down with its colours turned, so every byte pair differs.
        const std::uint8_t* source = from.row(from.height() - 1 - y);
        std::uint8_t* target = to.row(y);
        for (std::size_t k = 0; k < static_cast<std::size_t>(to.width()) * 3; ++k) {
            target[k] = static_cast<std::uint8_t>(255 - source[k]);
        }
    }
    rw::Image blank(from.width(), from.height());
    blank.fill(255, 255, 255);

    for (auto _ : state) {
        rw::Image out = from;
        int randomTotal = 0;
        for (int step = 1; step < rw::kTransitionSteps; ++step) {
            rw::RenderTransitionStep(kind, step, from, to, blank, out, randomTotal);
            rw::WriteFrameFile(folder.path() / ("frame" + std::to_string(step) + ".bmp"), out, 96);
        }
        benchmark::DoNotOptimize(out.bits());
    }
}
BENCHMARK(BM_Transition1080p)
    ->DenseRange(0, rw::kTransitionKindCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
