#pragma once

#include <string>

#include "cli/local_time_texts.h"
#include "core/codecs/output_format.h"

namespace rw::cli {

// Where a still taken at `taken` goes in `folder`: its capture name and the
// format's extension, or, when a file (or link) of that name is there already,
// the first free of "NAME (2).EXT", "NAME (3).EXT", ...
std::string UnusedStillPath(const std::string& folder, const LocalTimeTexts& taken,
                            OutputFormat format);

}  // namespace rw::cli
