#pragma once

#include <string>

namespace rw {

// Which window plays a video file, by its extension (case ignored).
enum class VideoWindowKind {
    Video,  // every file but those below: AVI, MPEG, DivX, MP4, MKV, WebM, TS, ...;
            // FFmpeg decides whether it can read it
    Wmv,    // ".wmv", ".asf", ".vob", ".mov": the player with sound
};

VideoWindowKind VideoWindowForFile(const std::string& path);

// Whether the path has one of the extensions the "Open video" dialog lists
// under "Video files" (case ignored): what counts as a video when dropped.
bool HasVideoExtension(const std::string& path);

// The filter of the "Open video" dialog ("name (patterns);;..."): the common
// video containers, then each family, then every file.
std::string VideoOpenFilter();

}  // namespace rw
