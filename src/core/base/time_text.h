#pragma once

#include <cstdint>
#include <string>

namespace rw {

// Media time in 100-ns units as "H:MM:SS" (whole seconds, truncated). Only the
// low 32 bits of the second count are used, as 32-bit signed arithmetic.
std::string FormatClock(std::int64_t time);

// Media time in 100-ns units as "H.MM.SS,cc" (hundredths, truncated). Only the
// low 32 bits of the hundredths count are used, as 32-bit signed arithmetic.
std::string FormatStamp(std::int64_t time);

// Media time in 100-ns units as "H:MM:SS.cc": FormatClock and the hundredths
// (truncated) after a dot, the form the windows show times in.
std::string FormatClockHundredths(std::int64_t time);

// Whole seconds of a media time: the quotient in floating point, truncated toward zero.
std::int64_t WholeSeconds(std::int64_t time);

}  // namespace rw
