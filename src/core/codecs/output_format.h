#pragma once

#include <string_view>

namespace rw {

// The ten output formats, in the order of the output format list (the index is
// what the settings keep).
enum class OutputFormat { BMP = 0, JPG, GIF, TIF, PCX, PNG, TGA, WBMP, PS, PDF };
inline constexpr int kOutputFormatCount = 10;

struct OutputFormatInfo {
    std::string_view listText;   // "BMP"
    std::string_view extension;  // ".bmp"
    std::string_view name;       // "Windows Bitmap", as the hints name it
};

const OutputFormatInfo& DescribeOutputFormat(OutputFormat format);

}  // namespace rw
