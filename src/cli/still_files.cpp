/*
 * Saves a still under the name built from its capture date and time, numbering that name when it
 * is taken.
 */
#include "cli/still_files.h"

#include <string>

#include "core/base/write_bytes.h"
#include "core/rules/capture_texts.h"

namespace rw::cli {

std::string SaveStillFile(const std::string& folder, const LocalTimeTexts& taken,
                          OutputFormat format, const Bytes& bytes) {
    const std::string path = StillFilePath(folder, taken.date, taken.time, format);
    const std::string extension(DescribeOutputFormat(format).extension);
    // The path ends in the extension, so cutting that length leaves the stem. n == 1 gives the
    // plain path, and n == 3 gives "STEM (3)" plus the extension.
    const std::string stem = path.substr(0, path.size() - extension.size());
    return WriteBytesToNewFile(
               [&](int n) {
                   return n == 1 ? path : stem + " (" + std::to_string(n) + ")" + extension;
               },
               bytes)
        .string();
}

}  // namespace rw::cli
