#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace rw {

// The rules of moving through a video file; times in 100-ns units.

// The whole number of 0 or more in a Goto field, blanks around it allowed; an
// empty field is 0. None for any other text ("5.5", "-3", "abc").
std::optional<int> GotoFieldValue(const std::string& text);
enum class GotoField { Hours, Minutes, Seconds };
// What the window says of a Goto field holding `text`, which GotoFieldValue refuses.
std::string BadGotoFieldMessage(GotoField field, const std::string& text);
// s + h * 3600 + m * 60 seconds.
std::int64_t GotoTargetSeconds(int hours, int minutes, int seconds);
// Goto accepts a target up to the duration's whole seconds, inclusive.
bool GotoTargetInRange(std::int64_t targetSeconds, std::int64_t duration);

// The step size of the step value (seconds, one decimal) in 100-ns units:
// value * 10,000,000 with the value first rounded to one decimal, so that every
// value the step field shows (0.3 included) gives its exact count.
std::int64_t StepUnits(double stepSeconds);
// Where a forward step lands: position + step when that stays strictly below
// the duration, otherwise none.
std::optional<std::int64_t> StepForwardTarget(std::int64_t position, std::int64_t step,
                                              std::int64_t duration);
// Where a backward step lands: position - step when position is strictly above
// step, otherwise none.
std::optional<std::int64_t> StepBackTarget(std::int64_t position, std::int64_t step);

// Zoom track bar bounds, in percent.
inline constexpr int kMinZoom = 25;
inline constexpr int kMaxZoom = 400;
// The track bar position after Zoom Fit: the fit zoom truncated, then clamped.
int ZoomFitPosition(double fitZoomPercent);

}  // namespace rw
