#pragma once

#include <cstdint>
#include <string>

namespace rw {

// A file size as the picture pickers show it: "<n> bytes" below 1024, else
// whole kilobytes rounded down, "<n div 1024> Kb".
std::string FileSizeText(std::uintmax_t bytes);

// The line describing a previewed picture file:
// "photo1.jpg (640x480 pixels; 57 Kb)".
std::string PictureFileInfo(const std::string& name, int width, int height, std::uintmax_t bytes);

}  // namespace rw
