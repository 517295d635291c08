#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rw {

// Geometry of the time ruler under the video picture, in the strip's own
// pixels (y grows downwards).
inline constexpr int kRulerHeight = 42;
inline constexpr int kRulerMargin = 25;
inline constexpr int kRulerBaseline = 22;
inline constexpr int kRulerMajorTop = kRulerBaseline - 5;
inline constexpr int kRulerMinorTop = kRulerBaseline - 2;
inline constexpr int kRulerTickBottom = kRulerBaseline + 2;
inline constexpr int kRulerLabelTop = 3;
inline constexpr int kRulerLabelShift = 17;
inline constexpr int kRulerMarkerApex = kRulerBaseline + 4;
inline constexpr int kRulerMarkerBase = kRulerBaseline + 12;
inline constexpr int kRulerMarkerHalfWidth = 4;
inline constexpr int kRulerHitAllowance = 5;
inline constexpr int kRulerHitTop = kRulerBaseline - 8;
inline constexpr int kRulerHitBottom = kRulerBaseline + 16;

struct RulerLabel {
    int x = 0;  // left edge of the text
    std::string text;
};

// Everything the ruler draws for a strip `width` pixels wide over a file of
// `durationSeconds` (0 counts as 1), with the marker at `markerSeconds`. A strip
// no wider than both margins has no room for a scale: no ticks and no labels.
struct RulerLayout {
    int tickStep = 1;  // seconds between major ticks
    std::vector<int> majorX;
    std::vector<int> minorX;
    std::vector<RulerLabel> labels;
    int markerX = kRulerMargin;
};

// Seconds between major ticks: the first of 1, 5, 10, 15, 30, 60, 300, 600,
// 900, 1800, 3600 not below D / (a * 22 / 980), else 18000; a = width - 2 * margin.
int RulerTickStep(int width, int durationSeconds);
RulerLayout LayoutRuler(int width, int durationSeconds, std::int64_t markerSeconds);
// x of the marker's apex: Trunc(a * markerSeconds / D) + margin.
int RulerMarkerX(int width, int durationSeconds, std::int64_t markerSeconds);
// A tick label: "H:MM:SS" for a whole number of seconds.
std::string RulerLabelText(int seconds);
// Where a label `textWidth` pixels wide is drawn: at its place in the layout,
// moved left where it would run past the strip's right edge (the last label,
// whose tick is only a margin from that edge), but never left of x 0.
int RulerLabelLeft(int layoutX, int textWidth, int width);
// Whether a mouse position lies in the band that seeks: x from margin - 5 to
// width - margin + 5, y from kRulerHitTop to kRulerHitBottom, all inclusive.
bool RulerHit(int width, int x, int y);
// The whole second under x, x clamped to the scale first:
// Trunc((x - margin) * D / a); 0 when the strip has no scale.
std::int64_t RulerSecondsAt(int width, int durationSeconds, int x);

}  // namespace rw
