#pragma once

#include <algorithm>

#include "core/image/resolution.h"

namespace rw {

// The page of the PostScript and PDF writers: A4, 595 x 842 points, with a
// printable area inside margins of half an inch.
inline constexpr double kPageWidthPt = 595;
inline constexpr double kPageHeightPt = 842;
inline constexpr double kPageMarginPt = 36;

// Where a picture lies on the page, in points from the page's top-left corner.
struct PagePlacement {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// A picture keeps the size its resolution gives it (width * 72 / dpi points,
// dpi clamped with ClampDpi) unless that exceeds the printable area; then it
// shrinks, keeping its proportions, until it fits. It is never enlarged. It
// sits centred across the printable area and against the top margin.
inline PagePlacement PlaceOnPage(int width, int height, int dpi) {
    const double pointsPerPixel = 72.0 / ClampDpi(dpi);
    const double naturalWidth = width * pointsPerPixel;
    const double naturalHeight = height * pointsPerPixel;
    const double areaWidth = kPageWidthPt - 2 * kPageMarginPt;
    const double areaHeight = kPageHeightPt - 2 * kPageMarginPt;
    const double scale = std::min({1.0, areaWidth / naturalWidth, areaHeight / naturalHeight});
    PagePlacement placement;
    placement.width = naturalWidth * scale;
    placement.height = naturalHeight * scale;
    placement.x = kPageMarginPt + (areaWidth - placement.width) / 2;
    placement.y = kPageMarginPt;
    return placement;
}

}  // namespace rw
