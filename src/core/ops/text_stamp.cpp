/*
 * Stamps text in white into the top-left corner of a 3-byte-per-pixel picture. cairo rasterises
 * the text into an 8-bit alpha mask that is sized to the text and clipped to the picture, and each
 * covered pixel is then blended toward white. The text is measured first on a throwaway 1x1
 * surface. SetFont is applied to both contexts so that measuring and drawing agree.
 */
#include "core/ops/text_stamp.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace rw {
namespace {

// 8 points at 96 dots per inch.
constexpr double kFontPixels = 8.0 * 96.0 / 72.0;

// Deleters that let unique_ptr release the cairo objects on every return path.
struct SurfaceFree {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextFree {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

void SetFont(cairo_t* context) {
    cairo_select_font_face(context, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(context, kFontPixels);
    // Whole pixels, as a bitmap font draws them: every pixel of the text is
    // white, none half-blended into the picture beneath.
    cairo_set_antialias(context, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    cairo_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

}  // namespace

void DrawTextStamp(Image& picture, std::string_view text) {
    if (text.empty() || picture.isEmpty()) {
        return;
    }
    // cairo takes NUL-terminated strings, which a string_view need not be.
    const std::string utf8(text);
    // Measure on a one-pixel surface, then draw the text alone on a surface of
    // its own size and lay its coverage over the picture.
    cairo_font_extents_t font{};
    cairo_text_extents_t extents{};
    {
        std::unique_ptr<cairo_surface_t, SurfaceFree> probe(
            cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
        std::unique_ptr<cairo_t, ContextFree> context(cairo_create(probe.get()));
        SetFont(context.get());
        cairo_font_extents(context.get(), &font);
        cairo_text_extents(context.get(), utf8.c_str(), &extents);
    }
    // The box uses the font's ascent plus descent, not the text's own extents, so its height is
    // the same for any text. The width keeps one pixel beyond the advance.
    const int width =
        std::min(picture.width(), static_cast<int>(std::ceil(extents.x_advance + 1.0)));
    const int height =
        std::min(picture.height(), static_cast<int>(std::ceil(font.ascent + font.descent)));
    if (width <= 0 || height <= 0) {
        return;
    }
    std::unique_ptr<cairo_surface_t, SurfaceFree> mask(
        cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
    if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) {
        return;
    }
    {
        std::unique_ptr<cairo_t, ContextFree> context(cairo_create(mask.get()));
        SetFont(context.get());
        // The baseline sits at the ascent, so the tallest glyphs start at row 0.
        cairo_move_to(context.get(), 0.0, font.ascent);
        cairo_show_text(context.get(), utf8.c_str());
    }
    // The drawing context is already destroyed, and the surface is flushed before its bytes are
    // read directly.
    cairo_surface_flush(mask.get());
    const unsigned char* coverage = cairo_image_surface_get_data(mask.get());
    const int coverageStride = cairo_image_surface_get_stride(mask.get());
    for (int y = 0; y < height; ++y) {
        const unsigned char* alpha = coverage + static_cast<std::ptrdiff_t>(y) * coverageStride;
        std::uint8_t* pixel = picture.row(y);
        for (int x = 0; x < width; ++x, pixel += 3) {
            const unsigned a = alpha[x];
            if (a == 0) {
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                // Blends toward 255 by coverage a, rounded. With a = 255 the pixel becomes white;
                // pixel 100 under a = 128 gives (12700 + 32640 + 127) / 255 = 178.
                pixel[c] = static_cast<std::uint8_t>((pixel[c] * (255 - a) + 255 * a + 127) / 255);
            }
        }
    }
}

}  // namespace rw
