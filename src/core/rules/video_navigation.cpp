/*
 * Parses and checks the Goto fields and computes step and zoom targets for the video window, with
 * times in 100 ns units. Goto values pass through GotoFieldValue, are combined by
 * GotoTargetSeconds and are checked against the duration's whole seconds. Steps take their size
 * from StepUnits and their landing point from the two target functions.
 */
#include "core/rules/video_navigation.h"

#include <charconv>
#include <cmath>

#include "core/base/time_text.h"

namespace rw {

std::optional<int> GotoFieldValue(const std::string& text) {
    constexpr const char* kSpace = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(kSpace);
    // A field of only blanks also counts as 0.
    if (first == std::string::npos) {
        return 0;
    }
    const std::size_t last = text.find_last_not_of(kSpace);
    const char* begin = text.data() + first;
    const char* const end = text.data() + last + 1;
    // from_chars takes a "-" but not a "+"; after a "+" a digit must follow.
    if (*begin == '+') {
        ++begin;
        // So a lone "+" and "+-3" are refused.
        if (begin == end || *begin < '0' || *begin > '9') {
            return std::nullopt;
        }
    }
    int value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // from_chars reports values beyond int as out of range. A stop short of the end means trailing
    // text such as ".5" or "5 5", and "-3" parses but fails the sign test.
    if (error != std::errc{} || stop != end || value < 0) {
        return std::nullopt;
    }
    return value;
}

std::string BadGotoFieldMessage(GotoField field, const std::string& text) {
    const char* unit = field == GotoField::Hours     ? "hours"
                       : field == GotoField::Minutes ? "minutes"
                                                     : "seconds";
    return std::string("Go to needs a whole number of 0 or more for the ") + unit + ", not \"" +
           text + "\".";
}

std::int64_t GotoTargetSeconds(int hours, int minutes, int seconds) {
    // Each term is widened first so that large hours cannot overflow int.
    return static_cast<std::int64_t>(seconds) + static_cast<std::int64_t>(hours) * 3600 +
           static_cast<std::int64_t>(minutes) * 60;
}

bool GotoTargetInRange(std::int64_t targetSeconds, std::int64_t duration) {
    return WholeSeconds(duration) >= targetSeconds;
}

// Example: 0.3 gives llround(3.0) = 3, times 1,000,000 = 3,000,000 units.
std::int64_t StepUnits(double stepSeconds) {
    // The value is taken to one decimal first: 0.3 * 10,000,000 is 2,999,999.99...
    // in binary, which would truncate a unit short.
    return std::llround(stepSeconds * 10.0) * 1'000'000;
}

std::optional<std::int64_t> StepForwardTarget(std::int64_t position, std::int64_t step,
                                              std::int64_t duration) {
    // A step landing exactly on the duration is refused.
    if (position + step < duration) {
        return position + step;
    }
    return std::nullopt;
}

std::optional<std::int64_t> StepBackTarget(std::int64_t position, std::int64_t step) {
    // A position equal to step is refused too, so a backward step never lands on 0.
    if (position > step) {
        return position - step;
    }
    return std::nullopt;
}

int ZoomFitPosition(double fitZoomPercent) {
    // Compared before the truncation, so that NaN and huge values stay defined.
    if (!(fitZoomPercent >= kMinZoom)) {
        return kMinZoom;
    }
    if (fitZoomPercent >= kMaxZoom) {
        return kMaxZoom;
    }
    // Example: 99.9 gives 99.
    return static_cast<int>(fitZoomPercent);
}

}  // namespace rw
