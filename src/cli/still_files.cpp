#include "cli/still_files.h"

#include <filesystem>
#include <system_error>

#include "core/rules/capture_texts.h"

namespace rw::cli {
namespace {

// A dangling link counts as taken: writing through it would create its target.
bool Taken(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace

std::string UnusedStillPath(const std::string& folder, const LocalTimeTexts& taken,
                            OutputFormat format) {
    const std::string path = StillFilePath(folder, taken.date, taken.time, format);
    if (!Taken(path)) {
        return path;
    }
    const std::string extension(DescribeOutputFormat(format).extension);
    const std::string stem = path.substr(0, path.size() - extension.size());
    for (int n = 2;; ++n) {
        const std::string numbered = stem + " (" + std::to_string(n) + ")" + extension;
        if (!Taken(numbered)) {
            return numbered;
        }
    }
}

}  // namespace rw::cli
