/*
 * Chooses which window plays a file by looking up the extension that LowerCaseExtension gives for
 * its path in two fixed lists. The first list is checked first, and an extension found in neither
 * list yields None.
 */
#include "core/video_file_kind.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/file_extension.h"

namespace rw {

VideoWindowKind VideoWindowForFile(const std::string& path) {
    const std::string extension = LowerCaseExtension(path);
    constexpr std::array<std::string_view, 5> kVideo = {".avi", ".mpg", ".mpe", ".mpeg", ".divx"};
    constexpr std::array<std::string_view, 4> kWmv = {".wmv", ".asf", ".vob", ".mov"};
    // The comparison is exact, leading dot included, so ".mpeg" matches but "mpeg" or ".mp4" gives
    // None.
    if (std::find(kVideo.begin(), kVideo.end(), extension) != kVideo.end()) {
        return VideoWindowKind::Video;
    }
    if (std::find(kWmv.begin(), kWmv.end(), extension) != kWmv.end()) {
        return VideoWindowKind::Wmv;
    }
    return VideoWindowKind::None;
}

}  // namespace rw
