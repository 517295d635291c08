#pragma once

#include <cstdint>
#include <string>

namespace rw::cli {

// Times on the command line stay below this many hours: far beyond any video,
// and small enough that no sum or product over them can overflow.
inline constexpr std::int64_t kTimeArgumentHours = 100'000;

// A time given on the command line, "H:MM:SS" with a fraction of up to 7
// digits ("0:01:02.50"); shorter forms "M:SS" and "SS" (each with a fraction)
// are accepted too, their first field unbounded (90:00 is 90 minutes). Returns
// 100-ns units. Throws UsageError naming the text when it is not a time, has a
// sign anywhere, or reaches kTimeArgumentHours.
std::int64_t ParseTimeArgument(const std::string& text);

}  // namespace rw::cli
