#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "core/gif/gif_project.h"
#include "core/image/rgb.h"

namespace rw::media {

// Writes the GIF project as an AVI movie: rate AviRateForDelay(d), every
// output position whose frame file exists drawn unscaled at (0, 0) on a
// global-size canvas of the background colour (offsets are not applied).
// A file at `path` is moved aside with MoveAsideToBak when the new movie is
// complete, just before it takes the name. `beforeItem` runs before each
// output position. Throws rw::Error for a delay outside
// 40..1000 (AviDelayProblem's text, before anything is touched) and for
// write errors; the movie is then not left under `path`. Returns frames written.
int WriteProjectAvi(const GifProject& project, const std::filesystem::path& path,
                    const BeforeItem& beforeItem);

// The image files in the order they become frames: sorted by file name,
// ignoring case ("img10.png" before "img2.png").
void SortSeriesNames(std::vector<std::filesystem::path>& files);

struct ImagesAviSettings {
    int width = 100;
    int height = 100;
    Rgb background{255, 255, 255};
    int framesPerSecond = 10;  // 1..30
};

// AVI from a series of image files, in the order given: each file read with
// ReadImageFile, drawn unscaled at the top-left of a width x height frame of
// the background colour (larger pictures cut at the right and bottom). A file
// that no longer exists is skipped; one that cannot be read ends the movie
// with the reader's message and nothing is left under `path`. A file at
// `path` is moved aside with MoveAsideToBak when the new movie is complete,
// just before it takes the name: a movie that fails leaves it as it was.
// Throws rw::Error for fewer than 2 files ("The images quantity must be more,
// than 1"), a rate outside 1..30, a side outside 1..10000 or a `path` that is
// one of the files, before anything is touched. Returns frames written.
int WriteImagesAvi(const std::vector<std::filesystem::path>& files,
                   const std::filesystem::path& path, const ImagesAviSettings& settings,
                   const BeforeItem& beforeItem);

}  // namespace rw::media
