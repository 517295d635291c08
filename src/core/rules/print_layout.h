#pragma once

#include "core/image/image.h"

namespace rw {

// Where a printed picture sits inside the area the margins leave on the page.
enum class PagePosition {
    TopLeft,
    TopCenter,
    TopRight,
    CenterLeft,
    Center,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight
};

// How large a printed picture is.
enum class PrintSize {
    Normal,         // its own size, from its resolution
    FitToPage,      // as large as fits in the margin area, keeping its proportions
    StretchToPage,  // the whole margin area
    Specified       // PrintOptions::width x PrintOptions::height
};

// The choices of the print preview. Lengths are in inches.
struct PrintOptions {
    PagePosition position = PagePosition::Center;
    double marginLeft = 0.5;
    double marginTop = 0.5;
    double marginRight = 0.5;
    double marginBottom = 0.5;
    PrintSize size = PrintSize::FitToPage;
    double width = 4.0;   // for PrintSize::Specified
    double height = 3.0;  // for PrintSize::Specified
    double gamma = 1.0;   // 1.0 prints the pixels unchanged

    friend bool operator==(const PrintOptions&, const PrintOptions&) = default;
};

// A rectangle on the page, in inches from the page's top-left corner.
struct RectF {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    friend bool operator==(const RectF&, const RectF&) = default;
};

// Where a picture of pixelWidth x pixelHeight pixels at `dpi` (clamped with
// ClampDpi) lies on a page of the given size. The margin area is the page less
// the margins (negative margins count as 0; an area narrower than nothing is
// empty). The picture is sized by options.size, then placed at options.position
// within the margin area; one larger than the area keeps its edge at the chosen
// side and runs over the opposite one (a centred one over both). An empty
// picture has no size under Normal and FitToPage.
RectF PlaceOnPrintPage(int pixelWidth, int pixelHeight, int dpi, double pageWidthInches,
                       double pageHeightInches, const PrintOptions& options);

// Replaces every channel value v by round(255 * (v / 255)^(1 / gamma)):
// gamma above 1 lightens, below 1 darkens, 1.0 changes nothing.
// Throws rw::Error when gamma is not a finite number above 0.
void ApplyGamma(Image& image, double gamma);

}  // namespace rw
