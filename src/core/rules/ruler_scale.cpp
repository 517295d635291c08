#include "core/rules/ruler_scale.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rw {
namespace {

constexpr int kTickSteps[] = {1, 5, 10, 15, 30, 60, 300, 600, 900, 1800, 3600};
constexpr int kLongestTickStep = 18000;
constexpr int kMinorTicksPerMajor = 5;

// 0 seconds is drawn as 1 so that the scale always has a length.
int EffectiveDuration(int durationSeconds) {
    return durationSeconds == 0 ? 1 : durationSeconds;
}

int ScaleWidth(int width) {
    return width - 2 * kRulerMargin;
}

// Trunc for a pixel position: toward zero, saturated to the int range.
int TruncateToInt(double value) {
    constexpr double kLow = std::numeric_limits<int>::min();
    constexpr double kHigh = std::numeric_limits<int>::max();
    if (!(value > kLow)) {
        return value < 0 ? std::numeric_limits<int>::min() : 0;  // NaN gives 0
    }
    if (value >= kHigh) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}

std::string Padded(int value) {
    return (value <= 9 ? "0" : "") + std::to_string(value);
}

}  // namespace

int RulerTickStep(int width, int durationSeconds) {
    const double seconds = EffectiveDuration(durationSeconds) / (ScaleWidth(width) * 22.0 / 980.0);
    for (const int step : kTickSteps) {
        if (step >= seconds) {
            return step;
        }
    }
    return kLongestTickStep;
}

RulerLayout LayoutRuler(int width, int durationSeconds, std::int64_t markerSeconds) {
    RulerLayout layout;
    const int duration = EffectiveDuration(durationSeconds);
    const int a = ScaleWidth(width);
    layout.tickStep = RulerTickStep(width, duration);
    layout.markerX = RulerMarkerX(width, duration, markerSeconds);
    if (a <= 0) {
        return layout;  // no room for a scale
    }
    // The spacings are kept in single precision; the positions are truncated from them.
    const auto major = static_cast<float>(static_cast<double>(a) * layout.tickStep / duration);
    const float minor = major / kMinorTicksPerMajor;
    // Integer quotients here equal the truncated exact ones.
    const int lastMajor = duration / layout.tickStep;
    const auto lastMinor = static_cast<int>(static_cast<std::int64_t>(duration) *
                                            kMinorTicksPerMajor / layout.tickStep);
    for (int i = 0; i <= lastMajor; ++i) {
        const double at = i * static_cast<double>(major);
        layout.majorX.push_back(TruncateToInt(at) + kRulerMargin);
        layout.labels.push_back({TruncateToInt(at - kRulerLabelShift) + kRulerMargin,
                                 RulerLabelText(layout.tickStep * i)});
    }
    for (int i = 0; i <= lastMinor; ++i) {
        layout.minorX.push_back(TruncateToInt(i * static_cast<double>(minor)) + kRulerMargin);
    }
    return layout;
}

int RulerMarkerX(int width, int durationSeconds, std::int64_t markerSeconds) {
    // The product in double equals the 64-bit one for any marker below 2^53 seconds,
    // and cannot overflow beyond.
    const double product = static_cast<double>(ScaleWidth(width)) * markerSeconds;
    return TruncateToInt(product / EffectiveDuration(durationSeconds)) + kRulerMargin;
}

std::string RulerLabelText(int seconds) {
    const int h = seconds / 3600;
    const int m = (seconds - h * 3600) / 60;
    const int s = seconds - h * 3600 - m * 60;
    return std::to_string(h) + ":" + Padded(m) + ":" + Padded(s);
}

int RulerLabelLeft(int layoutX, int textWidth, int width) {
    // A pixel of air between the text and the edge.
    const int lastLeft = width - textWidth - 1;
    return std::max(0, std::min(layoutX, lastLeft));
}

bool RulerHit(int width, int x, int y) {
    return x >= kRulerMargin - kRulerHitAllowance &&
           x <= width - kRulerMargin + kRulerHitAllowance && y >= kRulerHitTop &&
           y <= kRulerHitBottom;
}

std::int64_t RulerSecondsAt(int width, int durationSeconds, int x) {
    const int a = ScaleWidth(width);
    if (a <= 0) {
        return 0;
    }
    const int clamped =
        x < kRulerMargin ? kRulerMargin : (x > width - kRulerMargin ? width - kRulerMargin : x);
    const std::int64_t product =
        static_cast<std::int64_t>(clamped - kRulerMargin) * EffectiveDuration(durationSeconds);
    return static_cast<std::int64_t>(static_cast<double>(product) / a);
}

}  // namespace rw
