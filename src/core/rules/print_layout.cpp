/*
 * Lays out a picture on a print page and applies the print gamma. PlaceOnPrintPage first finds the
 * margin area, then sizes the picture by PrintSize, then splits the room left over by the
 * position's column and row. ApplyGamma maps every channel byte through a 256-entry table built
 * once per call.
 */
#include "core/rules/print_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "core/base/error.h"
#include "core/image/resolution.h"

namespace rw {
namespace {

// The share of the free room left of (or above) the picture: 0, 1/2 or 1
// for the first, middle and last column (or row).
double Share(int place) {
    return place * 0.5;
}

}  // namespace

RectF PlaceOnPrintPage(int pixelWidth, int pixelHeight, int dpi, double pageWidthInches,
                       double pageHeightInches, const PrintOptions& options) {
    const double left = std::max(0.0, options.marginLeft);
    const double top = std::max(0.0, options.marginTop);
    const double areaWidth =
        std::max(0.0, pageWidthInches - left - std::max(0.0, options.marginRight));
    const double areaHeight =
        std::max(0.0, pageHeightInches - top - std::max(0.0, options.marginBottom));
    const bool hasPixels = pixelWidth > 0 && pixelHeight > 0;

    RectF r;
    switch (options.size) {
        case PrintSize::Normal:
            if (hasPixels) {
                const double inchesPerPixel = 1.0 / ClampDpi(dpi);
                r.width = pixelWidth * inchesPerPixel;
                r.height = pixelHeight * inchesPerPixel;
            }
            break;
        case PrintSize::FitToPage:
            if (hasPixels) {
                // The smaller of the two ratios keeps the proportions: 800 x 600 pixels in a 7.5 x
                // 10 area scale by 7.5/800, giving 7.5 x 5.625 inches.
                const double scale = std::min(areaWidth / pixelWidth, areaHeight / pixelHeight);
                r.width = pixelWidth * scale;
                r.height = pixelHeight * scale;
            }
            break;
        case PrintSize::StretchToPage:
            r.width = areaWidth;
            r.height = areaHeight;
            break;
        case PrintSize::Specified:
            r.width = std::max(0.0, options.width);
            r.height = std::max(0.0, options.height);
            break;
    }
    // The PagePosition values run row by row over a 3 x 3 grid, so place % 3 is the column and
    // place / 3 the row: BottomCenter (7) gives column 1 and row 2.
    const int place = static_cast<int>(options.position);
    r.x = left + (areaWidth - r.width) * Share(place % 3);
    r.y = top + (areaHeight - r.height) * Share(place / 3);
    return r;
}

void ApplyGamma(Image& image, double gamma) {
    if (!std::isfinite(gamma) || gamma <= 0) {
        throw Error("The gamma must be a number greater than 0");
    }
    // An exact 1.0 returns early and leaves the pixels identical, with no rounding through the
    // table.
    if (gamma == 1.0) {
        return;
    }
    std::array<std::uint8_t, 256> table;
    for (int v = 0; v < 256; ++v) {
        // 0 and 255 map to themselves for any gamma. With gamma 2, 64 maps to round(255 *
        // sqrt(64/255)) = 128.
        table[v] = static_cast<std::uint8_t>(std::lround(255.0 * std::pow(v / 255.0, 1.0 / gamma)));
    }
    // Only the first width * 3 bytes of each row are mapped, three channel bytes per pixel.
    const std::size_t rowBytes = static_cast<std::size_t>(image.width()) * 3;
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* p = image.row(y);
        for (std::size_t i = 0; i < rowBytes; ++i) {
            p[i] = table[p[i]];
        }
    }
}

}  // namespace rw
