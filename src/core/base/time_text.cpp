#include "core/base/time_text.h"

#include <cmath>

namespace rw {
namespace {

constexpr std::int64_t kUnitsPerSecond = 10'000'000;
constexpr std::int64_t kUnitsPerHundredth = 100'000;

// The decimal text of a value, with a "0" in front when it is a single character
// (so -5 stays "-5").
std::string TwoPlaces(std::int32_t value) {
    std::string text = std::to_string(value);
    if (text.size() == 1) {
        text.insert(text.begin(), '0');
    }
    return text;
}

}  // namespace

std::string FormatClock(std::int64_t time) {
    // Only the low 32 bits of the second count take part (the conversion wraps).
    const auto s = static_cast<std::int32_t>(time / kUnitsPerSecond);
    const std::int32_t h = s / 60 / 60;
    const std::int32_t m = s / 60 - h * 60;
    const std::int32_t sec = s - h * 3600 - m * 60;
    return std::to_string(h) + ":" + TwoPlaces(m) + ":" + TwoPlaces(sec);
}

std::string FormatStamp(std::int64_t time) {
    // Only the low 32 bits of the hundredths count take part (the conversion wraps).
    // Below, every product is a part of c no larger in size than c itself
    // (h * 3600 + m * 60 == 60 * M and h * 3600 + m * 60 + sec == S == c / 100),
    // so no 32-bit step can overflow, whatever c is.
    const auto c = static_cast<std::int32_t>(time / kUnitsPerHundredth);
    const std::int32_t S = c / 100;
    const std::int32_t M = S / 60;
    const std::int32_t h = M / 60;
    const std::int32_t m = M - h * 60;
    const std::int32_t sec = S - (h * 3600 + m * 60);
    const std::int32_t cc = c - (h * 3600 + m * 60 + sec) * 100;
    return std::to_string(h) + "." + TwoPlaces(m) + "." + TwoPlaces(sec) + "," + TwoPlaces(cc);
}

std::string FormatClockHundredths(std::int64_t time) {
    const auto cc = static_cast<std::int32_t>(time / kUnitsPerHundredth % 100);
    return FormatClock(time) + "." + TwoPlaces(cc);
}

std::int64_t WholeSeconds(std::int64_t time) {
    return static_cast<std::int64_t>(
        std::trunc(static_cast<double>(time) / static_cast<double>(kUnitsPerSecond)));
}

}  // namespace rw
