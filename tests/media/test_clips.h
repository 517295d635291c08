#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/image/image.h"
#include "media/base/video_info.h"

namespace rw::test {

// Short clips made with the ffmpeg program. A test run makes them once into the
// folder named by RW_MEDIA_CLIPS (see CMakeLists.txt); a test process started
// on its own makes those it uses into its own folder, removed at exit. Every
// clip shows the same 4 seconds at 25 frames per second: the source frame
// number as 8 black or white blocks (bit i in column i % 4 of row i / 4, over
// the top two thirds), and below them red, green, blue and dark grey bars.
inline constexpr int kClipFrames = 100;
inline constexpr media::MediaTime kFrameUnits = 400'000;  // 1/25 s
inline constexpr media::MediaTime kClipDuration = kClipFrames * kFrameUnits;
inline constexpr int kGreyLevel = 40;

struct ClipKind {
    std::string name;      // names the parameterised tests
    std::string fileName;  // the extension picks the container
    std::vector<std::string> encoderArgs;
    int width = 160;
    int height = 120;
    std::string container;  // as FFmpeg names them
    std::string codec;
    // As the index tells; encoders with B-frames move a key frame by a frame or two.
    std::optional<media::MediaTime> keyFrameInterval;
    std::vector<int> droppedFrames;  // source frames left out; their slots stay empty
    bool stripIndex = false;         // cut the AVI index off
};

inline void PrintTo(const ClipKind& clip, std::ostream* out) {
    *out << clip.name;
}

// One clip of each kind the video window meets.
const std::vector<ClipKind>& AllClips();
const ClipKind& ClipNamed(const std::string& name);

inline constexpr const char* kSharedClipsVariable = "RW_MEDIA_CLIPS";
// Makes every clip into the folder; true when ffmpeg made them all (or is missing).
bool MakeAllClips(const std::filesystem::path& folder);
// The path of the clip, making it when needed; none when ffmpeg is not installed.
// A failing ffmpeg run fails the test.
std::optional<std::filesystem::path> ClipFile(const ClipKind& clip);
// This process's folder for files a test derives from the clips; removed at exit.
std::filesystem::path ClipFolder();
inline constexpr const char* kNoFfmpeg = "ffmpeg is not installed: no clips can be made";

// The path of the clip `name`, or an empty path (and the test fails) without ffmpeg.
inline std::filesystem::path ClipPathOrFail(const std::string& name) {
    const auto file = ClipFile(ClipNamed(name));
    if (!file) {
        ADD_FAILURE() << kNoFfmpeg;
        return {};
    }
    return *file;
}

// The source frame shown at t: the last frame present at or before t.
int FrameAt(const ClipKind& clip, media::MediaTime t);
// The source frames present, in order.
std::vector<int> PresentFrames(const ClipKind& clip);

// The frame number drawn into a picture of a clip; -1 when a block is neither
// clearly black nor clearly white.
int DrawnFrameNumber(const Image& image);

struct Bgr {
    int blue = 0;
    int green = 0;
    int red = 0;
};
std::ostream& operator<<(std::ostream& out, const Bgr& colour);
// The mean colour of a small square around (x, y), clipped to the picture.
Bgr MeanColour(const Image& image, int x, int y, int radius = 2);

}  // namespace rw::test
