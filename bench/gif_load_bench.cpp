// Loading an animated GIF frame by frame: decoding and composing alone, and
// with every frame written as a BMP frame file, as loading into the frame
// list does. The animation (300 frames of 640 x 480, 256 colours, a pattern
// moving under a moving disc) is made with giflib before timing. Set
// REELWRIGHT_BENCH_GIF to a path to keep a copy of it, for comparing with
// other decoders.
//
//   bench_gif_load --open FILE   opens FILE into a project in a fresh folder,
//                                as "Open GIF" does, and removes the folder:
//                                a whole process to time against a peer's.

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/base/error.h"
#include "core/codecs/frame_file.h"
#include "core/codecs/gif_animation.h"
#include "core/gif/gif_project.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrames = 300;
constexpr int kDpi = 96;

// A fresh folder under the system temporary folder (or REELWRIGHT_BENCH_DIR),
// removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        const char* env = std::getenv("REELWRIGHT_BENCH_DIR");
        const fs::path base = (env && *env) ? fs::path(env) : fs::temp_directory_path();
        std::error_code ec;
        fs::create_directories(base, ec);
        std::string pattern = (base / "reelwright-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            path_ = pattern;
        }
    }
    ~ScratchFolder() {
        if (!path_.empty()) {
            std::error_code ignored;
            fs::remove_all(path_, ignored);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool ok() const { return !path_.empty(); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Writes the animation; returns an error text, or "" when it is written.
std::string writeAnimation(const fs::path& path) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (gif == nullptr) {
        return GifErrorString(error);
    }
    EGifSetGifVersion(gif, true);
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>((i * 7) & 255),
                      static_cast<GifByteType>(255 - i)};
    }
    ColorMapObject* map = GifMakeMapObject(256, colours);
    bool ok = EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    std::vector<GifPixelType> line(kWidth);
    for (int f = 0; ok && f < kFrames; ++f) {
        const GraphicsControlBlock control{DISPOSE_DO_NOT, false, 4, NO_TRANSPARENT_COLOR};
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
                 GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr) == GIF_OK;
        const int cx = (f * 7) % kWidth;
        const int cy = kHeight / 2 + (f % 60) * 2 - 60;
        for (int y = 0; ok && y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const int dx = x - cx;
                const int dy = y - cy;
                line[static_cast<std::size_t>(x)] =
                    dx * dx + dy * dy < 80 * 80
                        ? static_cast<GifPixelType>(255 - ((x + y) / 8 & 127))
                        : static_cast<GifPixelType>(((x + 3 * f) / 5 + (y + f) / 7 * 3) & 127);
            }
            ok = EGifPutLine(gif, line.data(), kWidth) == GIF_OK;
        }
    }
    const std::string failure = ok ? "" : GifErrorString(gif->Error);
    if (EGifCloseFile(gif, &error) != GIF_OK && ok) {
        return GifErrorString(error);
    }
    return failure;
}

// The animation, made once on first use and removed at exit.
struct Animation {
    Animation() {
        if (!folder.ok()) {
            error = "cannot create a scratch folder";
            return;
        }
        file = folder.path() / "animation.gif";
        error = writeAnimation(file);
        if (const char* keep = std::getenv("REELWRIGHT_BENCH_GIF"); error.empty() && keep) {
            std::error_code ec;
            fs::copy_file(file, keep, fs::copy_options::overwrite_existing, ec);
        }
    }

    ScratchFolder folder;
    fs::path file;
    std::string error;
};

const Animation& animation() {
    static const Animation made;
    return made;
}

void countFrames(benchmark::State& state, std::int64_t frames) {
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["gif_MB"] = static_cast<double>(fs::file_size(animation().file)) / 1e6;
}

void BM_ReadGifAnimation(benchmark::State& state) {
    if (!animation().error.empty()) {
        state.SkipWithError(animation().error.c_str());
        return;
    }
    std::int64_t frames = 0;
    for (auto _ : state) {
        frames += rw::ReadGifAnimation(animation().file, [](const rw::GifAnimationFrame& frame) {
            benchmark::DoNotOptimize(frame.image.bits());
        });
    }
    countFrames(state, frames);
}
BENCHMARK(BM_ReadGifAnimation)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReadGifAnimationToBmpFiles(benchmark::State& state) {
    if (!animation().error.empty()) {
        state.SkipWithError(animation().error.c_str());
        return;
    }
    ScratchFolder out;
    if (!out.ok()) {
        state.SkipWithError("cannot create a scratch folder");
        return;
    }
    std::int64_t frames = 0;
    for (auto _ : state) {
        int n = 0;
        frames += rw::ReadGifAnimation(animation().file, [&](const rw::GifAnimationFrame& frame) {
            char name[16];
            std::snprintf(name, sizeof name, "%04d.bmp", ++n);
            rw::WriteFrameFile(out.path() / name, frame.image, kDpi);
        });
    }
    countFrames(state, frames);
}
BENCHMARK(BM_ReadGifAnimationToBmpFiles)->UseRealTime()->Unit(benchmark::kMillisecond);

// Opening the GIF into the animation project, as the page's "Open GIF" does:
// every frame written as a project frame file, the global size and delay taken.
void BM_OpenGifIntoProject(benchmark::State& state) {
    if (!animation().error.empty()) {
        state.SkipWithError(animation().error.c_str());
        return;
    }
    std::int64_t frames = 0;
    for (auto _ : state) {
        // Making and emptying the folder are not part of opening.
        state.PauseTiming();
        auto out = std::make_unique<ScratchFolder>();
        if (!out->ok()) {
            state.SkipWithError("cannot create a scratch folder");
            return;
        }
        rw::GifProject project(out->path());
        state.ResumeTiming();
        frames += project.openGif(animation().file, kDpi, nullptr);
        state.PauseTiming();
        out.reset();
        state.ResumeTiming();
    }
    countFrames(state, frames);
}
BENCHMARK(BM_OpenGifIntoProject)->UseRealTime()->Unit(benchmark::kMillisecond);

// One "Open GIF" of `file`; prints the frames and the time of the opening
// alone (the folder's making and removal are outside it).
int OpenOnce(const char* file) {
    ScratchFolder out;
    if (!out.ok()) {
        std::fprintf(stderr, "cannot create a scratch folder\n");
        return 1;
    }
    rw::GifProject project(out.path());
    int seen = 0;
    const auto start = std::chrono::steady_clock::now();
    try {
        project.openGif(file, kDpi, [&seen](int) { ++seen; });
    } catch (const rw::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d frames opened in %.1f ms\n", seen, ms);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--open") == 0) {
        if (argc != 3) {
            std::fprintf(stderr, "usage: %s --open FILE.gif\n", argv[0]);
            return 2;
        }
        return OpenOnce(argv[2]);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
