#pragma once

#include <climits>
#include <string>
#include <vector>

namespace rw {

struct PlacementRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PlacementRect&, const PlacementRect&) = default;
};

// The sizes a window may take (its frame included).
struct PlacementLimits {
    int minWidth = 0;
    int minHeight = 0;
    int maxWidth = INT_MAX;
    int maxHeight = INT_MAX;
};

// A screen by name and the part of it free of panels.
struct PlacementScreen {
    std::string name;
    PlacementRect available;
};

// Where a window saved at `saved` (its outer rectangle) on the screen named
// `savedScreen` goes back. The size is held within the limits. The window goes
// onto its own screen when that is still there, else onto the screen holding
// most of it, else onto the first (primary) screen; there it is moved to lie
// wholly inside the free area, and shrunk to fit it, but never below the
// minimum size: a window larger than the screen keeps its top-left corner
// (and title bar) on the screen. Without screens only the limits apply.
PlacementRect PlaceSavedWindow(PlacementRect saved, const std::string& savedScreen,
                               const std::vector<PlacementScreen>& screens, PlacementLimits limits);

}  // namespace rw
