/*
 * Turns a list of image files, or a GIF project's frames, into an AVI movie through AviWriter.
 * Each entry point checks its arguments first, then creates the writer, appends one frame per item
 * that can be had, running beforeItem before each, and closes with MoveToBak. An exception after
 * create() leaves the writer to be destroyed while open, which removes its temporary file and
 * leaves path as it was.
 */
#include "media/avi/images_avi.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "core/base/error.h"
#include "core/codecs/image_readers.h"
#include "core/gif/gif_output.h"
#include "core/image/copy_rect.h"
#include "media/avi/avi_writer.h"

namespace rw::media {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxSeriesRate = 30;
constexpr int kMaxSeriesSide = 10000;

// Only the last path component is used, so the folders of two files play no part in their order.
std::string LowerCaseName(const fs::path& file) {
    std::string name = file.filename().string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

bool Exists(const fs::path& file) {
    std::error_code ec;
    return fs::exists(file, ec);
}

// Whether the two names lead to one file, or would once it is made.
bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) {
        return true;
    }
    // A name that cannot be resolved (an empty path comes back) matches nothing.
    const fs::path resolvedA = fs::weakly_canonical(a, ec);
    return !resolvedA.empty() && resolvedA == fs::weakly_canonical(b, ec);
}

}  // namespace

// Example: "Img2.png" and "img2.png" lower-case alike, so their bytes decide and "Img2.png" comes
// first.
void SortSeriesNames(std::vector<fs::path>& files) {
    // Names equal but for case keep a fixed order: by their bytes.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        const std::string lowerA = LowerCaseName(a);
        const std::string lowerB = LowerCaseName(b);
        return lowerA != lowerB ? lowerA < lowerB : a.filename() < b.filename();
    });
}

int WriteImagesAvi(const std::vector<fs::path>& files, const fs::path& path,
                   const ImagesAviSettings& settings, const BeforeItem& beforeItem) {
    if (files.size() < 2) {
        throw Error("The images quantity must be more, than 1");
    }
    if (settings.framesPerSecond < 1 || settings.framesPerSecond > kMaxSeriesRate) {
        throw Error("The frame rate must be from 1 to " + std::to_string(kMaxSeriesRate) +
                    " frames per second.");
    }
    if (settings.width < 1 || settings.width > kMaxSeriesSide || settings.height < 1 ||
        settings.height > kMaxSeriesSide) {
        throw Error("The frame width and height must be from 1 to " +
                    std::to_string(kMaxSeriesSide) + ".");
    }
    // Every name is checked, missing files included, before the writer is created, so a clash
    // touches nothing on disk.
    for (const fs::path& file : files) {
        if (SameFile(file, path)) {
            throw Error(path.string() +
                        " is one of the pictures; choose another name for the movie.");
        }
    }
    // Every frame appended below is width x height, either the picture itself or a copy of this
    // background, so AviWriter's rule that later frames match the first never fails.
    Image background(settings.width, settings.height);
    background.fill(settings.background.blue, settings.background.green, settings.background.red);

    AviWriter writer;
    writer.create(path, settings.framesPerSecond, "msvc", settings.background);
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (beforeItem) {
            beforeItem(static_cast<int>(k));
        }
        // beforeItem has run for k even when the file is skipped; a skipped file adds no frame, so
        // 3 files with one gone give 2.
        if (!Exists(files[k])) {
            continue;
        }
        // A read failure throws from here; the open writer's destructor then drops the movie.
        Image picture = ReadImageFile(files[k]);
        if (picture.width() == settings.width && picture.height() == settings.height) {
            writer.append(std::move(picture));
            continue;
        }
        Image frame = background;
        CopyRect(picture, 0, 0, picture.width(), picture.height(), frame, 0, 0);
        writer.append(std::move(frame));
    }
    // The old movie goes to its .bak name only now that the new one is whole.
    writer.close(AviWriter::OldFile::MoveToBak);
    return writer.framesWritten();
}

int WriteProjectAvi(const GifProject& project, const fs::path& path, const BeforeItem& beforeItem) {
    // Both steps run before create(), so a throw from either leaves any file at path untouched;
    // beforeItem below gets the output index k, not positions[k].
    if (const std::optional<std::string> problem = AviDelayProblem(project.frameDelay())) {
        throw Error(*problem);
    }
    project.requireCanvas();

    AviWriter writer;
    writer.create(path, AviRateForDelay(project.frameDelay()), "msvc", project.background());
    const std::vector<int> positions = OutputPositions(project.count(), project.backward());
    for (std::size_t k = 0; k < positions.size(); ++k) {
        if (beforeItem) {
            beforeItem(static_cast<int>(k));
        }
        const Image picture = project.frameImage(positions[k]);
        if (picture.isEmpty()) {  // the frame file is gone
            continue;
        }
        // The movie shows every frame at the top-left: offsets are the GIF's.
        writer.append(project.ComposeCanvas(picture, 0, 0));
    }
    writer.close(AviWriter::OldFile::MoveToBak);
    return writer.framesWritten();
}

}  // namespace rw::media
