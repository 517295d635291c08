/*
 * Maps each output format to its list text, file extension and descriptive name through a constant
 * table indexed by the enum's integer value. The table's rows must therefore stay in the same
 * order as the enumerators.
 */
#include "core/codecs/output_format.h"

#include <array>
#include <string>

#include "core/base/error.h"

namespace rw {
namespace {

// Indexed by the enum value.
constexpr std::array<OutputFormatInfo, kOutputFormatCount> kFormats = {{
    {"BMP", ".bmp", "Windows Bitmap"},
    {"JPG", ".jpg", "JPEG Bitmap"},
    {"GIF", ".gif", "CompuServe Bitmap"},
    {"TIF", ".tif", "TIFF Bitmap"},
    {"PCX", ".pcx", "PaintBrush"},
    {"PNG", ".png", "Portable Network Graphics"},
    {"TGA", ".tga", "Targa Bitmap"},
    {"WBMP", ".wbmp", "Wireless Bitmap"},
    {"PS", ".ps", "PostScript Level 2"},
    {"PDF", ".pdf", "Adobe PDF"},
}};

}  // namespace

const OutputFormatInfo& DescribeOutputFormat(OutputFormat format) {
    const int index = static_cast<int>(format);
    // A value cast from an integer outside 0 to kOutputFormatCount - 1 would index past the table,
    // so it throws an rw::Error instead.
    if (index < 0 || index >= kOutputFormatCount) {
        throw Error("There is no output format number " + std::to_string(index) + ".");
    }
    return kFormats[static_cast<std::size_t>(index)];
}

}  // namespace rw
