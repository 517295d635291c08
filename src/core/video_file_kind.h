#pragma once

#include <string>

namespace rw {

// Which window plays a video file, by its extension (case ignored).
enum class VideoWindowKind {
    None,   // not a video the program opens
    Video,  // ".avi", ".mpg", ".mpe", ".mpeg", ".divx"
    Wmv,    // ".wmv", ".asf", ".vob", ".mov"
};

VideoWindowKind VideoWindowForFile(const std::string& path);

}  // namespace rw
