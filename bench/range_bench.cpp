// Range capture in process: the frames of a series decoded and converted on
// FrameSeries's thread, then the same with a RangeSaver encoding and writing
// them on its own thread, as `reelwright grab --from --to --every` does.
//
//   bench_range [--saving-only] FILE FROM TO EVERY [DIR/STEM.EXT]   (times in seconds)
//
// Prints wall and CPU time, the frames the decoder decoded and its seeks;
// range_vs_ffmpeg.sh runs it beside the whole-process comparison. The process
// keeps freed pictures for reuse as the command line does. --saving-only
// leaves out the series alone, so that the whole process does what
// `reelwright grab` does, without the command line and its start-up.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "cli/picture_memory.h"
#include "core/base/error.h"
#include "core/frames/range_saver.h"
#include "core/frames/range_series.h"
#include "media/decode/frame_series.h"
#include "resident_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void Run(const char* what, const char* file, const std::vector<rw::media::MediaTime>& targets,
         const std::optional<std::filesystem::path>& output) {
    const auto start = Clock::now();
    const double cpuStart = CpuSeconds();
    std::optional<rw::RangeSaver> saver;
    if (output) {
        saver.emplace(rw::SplitSaveName(*output), 100, rw::FreeBytes);
    }
    rw::media::FrameSeries series(file, targets);
    std::size_t frames = 0;
    while (std::optional<rw::media::SeriesFrame> frame = series.next()) {
        ++frames;
        if (saver) {
            saver->submit(std::move(frame->image), frame->position);
        }
    }
    if (saver) {
        saver->finish();
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const rw::media::VideoDecoder::Statistics work = series.statistics();
    std::printf(
        "%-22s %4zu frames  wall %6.2f s  cpu %6.2f s  %6.1f ms/frame  decoded %5lld  "
        "seeks %2lld  resident %4.0f MB\n",
        what, frames, wall, CpuSeconds() - cpuStart, wall * 1000 / frames,
        static_cast<long long>(work.framesDecoded), static_cast<long long>(work.seeks),
        rw::bench::ResidentMB());
}

}  // namespace

int main(int argc, char** argv) {
    const char* program = argv[0];
    const bool savingOnly = argc > 1 && std::strcmp(argv[1], "--saving-only") == 0;
    if (savingOnly) {
        --argc;
        ++argv;
    }
    if ((savingOnly && argc != 6) || argc < 5 || argc > 6) {
        std::fprintf(stderr,
                     "usage: %s [--saving-only] FILE FROM TO EVERY [DIR/STEM.EXT]   (seconds)\n",
                     program);
        return 2;
    }
    rw::cli::KeepFreedPicturesForReuse();
    const auto tenths = [](const char* seconds) {
        return static_cast<rw::Tenths>(std::atof(seconds) * 10 + 0.5);
    };
    std::vector<rw::media::MediaTime> targets;
    for (const rw::Tenths t : rw::SampleTimes(tenths(argv[2]), tenths(argv[3]),
                                              rw::IntervalTenths(std::atof(argv[4])))) {
        targets.push_back(rw::TenthsToMediaTime(t));
    }
    try {
        if (!savingOnly) {
            Run("decode + convert", argv[1], targets, std::nullopt);
        }
        if (argc == 6) {
            Run("decode, convert, save", argv[1], targets, std::filesystem::path(argv[5]));
        }
    } catch (const rw::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
