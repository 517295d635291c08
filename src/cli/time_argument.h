#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace rw::cli {

// A time given on the command line, "H:MM:SS" with optional hundredths
// ("0:01:02.50"); shorter forms "M:SS" and "SS" (each with a fraction) are
// accepted too. Returns 100-ns units, or none when the text is not a time.
std::optional<std::int64_t> ParseTimeArgument(const std::string& text);

}  // namespace rw::cli
