#pragma once

#include <string>

#include "cli/local_time_texts.h"
#include "core/base/bytes.h"
#include "core/codecs/output_format.h"

namespace rw::cli {

// Writes a still taken at `taken` into `folder` under its capture name and the
// format's extension, or, when a file (or link) of that name is there
// already, the first free of "NAME (2).EXT", "NAME (3).EXT", ... Each name is
// taken exclusively (WriteBytesToNewFile): runs saving into one folder at
// once never replace each other's stills. Returns the name written.
std::string SaveStillFile(const std::string& folder, const LocalTimeTexts& taken,
                          OutputFormat format, const Bytes& bytes);

}  // namespace rw::cli
