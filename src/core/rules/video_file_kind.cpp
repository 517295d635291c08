/*
 * Classifies video paths by their lower-cased extension. The four-entry list picks the player
 * window, while the longer list decides what counts as a video and builds the open dialog's
 * filter. The four Wmv extensions are also in the long list, so HasVideoExtension accepts them.
 */
#include "core/rules/video_file_kind.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/base/file_extension.h"

namespace rw {
namespace {

constexpr auto kVideoExtensions = std::to_array<std::string_view>(
    {".avi", ".mpg", ".mpe", ".mpeg", ".divx", ".mp4", ".m4v", ".mkv", ".webm", ".ts",  ".m2ts",
     ".mts", ".flv", ".ogv", ".3gp",  ".3g2",  ".mxf", ".dv",  ".wmv", ".asf",  ".vob", ".mov"});

}  // namespace

VideoWindowKind VideoWindowForFile(const std::string& path) {
    // Any extension not among the four, an empty one included, picks the Video window.
    const std::string extension = LowerCaseExtension(path);
    constexpr std::array<std::string_view, 4> kWmv = {".wmv", ".asf", ".vob", ".mov"};
    if (std::find(kWmv.begin(), kWmv.end(), extension) != kWmv.end()) {
        return VideoWindowKind::Wmv;
    }
    return VideoWindowKind::Video;
}

bool HasVideoExtension(const std::string& path) {
    const std::string extension = LowerCaseExtension(path);
    return std::find(kVideoExtensions.begin(), kVideoExtensions.end(), extension) !=
           kVideoExtensions.end();
}

std::string VideoOpenFilter() {
    std::string patterns;
    for (const std::string_view extension : kVideoExtensions) {
        // No space before the first pattern, giving "*.avi *.mpg ...".
        patterns += patterns.empty() ? "*" : " *";
        patterns += extension;
    }
    return "Video files (" + patterns + ");;" +
           "AVI files (*.avi);;MPEG files (*.mpg *.mpe *.mpeg);;DivX files (*.divx);;"
           "MP4 files (*.mp4 *.m4v);;Matroska and WebM files (*.mkv *.webm);;"
           "MPEG transport streams (*.ts *.m2ts *.mts);;Flash video (*.flv);;"
           "Ogg video (*.ogv);;3GP files (*.3gp *.3g2);;WMV files (*.wmv);;ASF files (*.asf);;"
           "VOB files (*.vob);;MOV files (*.mov);;All files (*)";
}

}  // namespace rw
