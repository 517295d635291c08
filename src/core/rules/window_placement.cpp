/*
 * Restores a saved window rectangle onto the current screens. PlaceSavedWindow first clamps the
 * size to the limits, then picks a screen with TargetScreen. It then fits the rectangle into that
 * screen's free area, shrinking it and shifting each axis with FitSpan.
 */
#include "core/rules/window_placement.h"

#include <algorithm>

namespace rw {
namespace {

long long OverlapArea(const PlacementRect& a, const PlacementRect& b) {
    const long long w = std::min<long long>(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const long long h = std::min<long long>(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    // A zero or negative overlap on either axis means no shared area.
    return w > 0 && h > 0 ? w * h : 0;
}

const PlacementScreen& TargetScreen(const PlacementRect& window, const std::string& savedScreen,
                                    const std::vector<PlacementScreen>& screens) {
    const auto named = std::find_if(screens.begin(), screens.end(), [&](const PlacementScreen& s) {
        return s.name == savedScreen;
    });
    if (!savedScreen.empty() && named != screens.end()) {
        return *named;
    }
    // Starts at the first screen with area 0. A window touching no screen, with an empty or
    // vanished saved name, therefore lands on screens.front(), and a tie keeps the earlier screen.
    const PlacementScreen* best = &screens.front();
    long long bestArea = 0;
    for (const PlacementScreen& s : screens) {
        if (const long long area = OverlapArea(window, s.available); area > bestArea) {
            best = &s;
            bestArea = area;
        }
    }
    return *best;
}

// The start of a span of `length` inside [areaStart, areaStart + areaLength);
// a span longer than the area starts with it.
int FitSpan(int start, int length, int areaStart, int areaLength) {
    // Example: start 900, length 300, area 0 to 1000 gives min(900, 700) = 700. A length past the
    // area gives a bound below areaStart, and max pulls it back.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

}  // namespace

PlacementRect PlaceSavedWindow(PlacementRect saved, const std::string& savedScreen,
                               const std::vector<PlacementScreen>& screens,
                               PlacementLimits limits) {
    PlacementRect r = saved;
    // The max keeps clamp's bounds ordered when maxWidth is below minWidth; then the minimum wins.
    r.width = std::clamp(r.width, limits.minWidth, std::max(limits.minWidth, limits.maxWidth));
    r.height = std::clamp(r.height, limits.minHeight, std::max(limits.minHeight, limits.maxHeight));
    if (screens.empty()) {
        return r;
    }
    const PlacementRect area = TargetScreen(r, savedScreen, screens).available;
    // Shrunk to the free area but never below the minimum, so it may stay larger than the area;
    // FitSpan then puts its top-left at the area's start.
    r.width = std::max(std::min(r.width, area.width), limits.minWidth);
    r.height = std::max(std::min(r.height, area.height), limits.minHeight);
    r.x = FitSpan(r.x, r.width, area.x, area.width);
    r.y = FitSpan(r.y, r.height, area.y, area.height);
    return r;
}

}  // namespace rw
