/*
 * Formats the one-line description of a previewed picture file, with its size in bytes or whole
 * kilobytes.
 */
#include "core/rules/picture_file_info.h"

namespace rw {

std::string FileSizeText(std::uintmax_t bytes) {
    if (bytes < 1024) {
        return std::to_string(bytes) + " bytes";
    }
    // Integer division rounds down, so 2047 bytes show as "1 Kb".
    return std::to_string(bytes / 1024) + " Kb";
}

std::string PictureFileInfo(const std::string& name, int width, int height, std::uintmax_t bytes) {
    return name + " (" + std::to_string(width) + "x" + std::to_string(height) + " pixels; " +
           FileSizeText(bytes) + ")";
}

}  // namespace rw
