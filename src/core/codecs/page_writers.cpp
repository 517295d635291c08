/*
 * Renders a picture as a one-page A4 PostScript Level 2 or PDF document with cairo and collects
 * the output in memory. Each entry point validates the picture and creates a stream surface whose
 * write callback appends to a local Bytes. It then hands that surface to DrawPage, which copies
 * the BGR rows into an RGB24 image surface, paints it where PlaceOnPage puts it, and finishes the
 * document. Every failing cairo status becomes an rw::Error naming the format. The page surface is
 * destroyed before the Bytes are returned.
 */
#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/base/error.h"
#include "core/codecs/page_layout.h"
#include "core/codecs/picture_encoders.h"

namespace rw {
namespace {

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// The largest side cairo's image surfaces take.
constexpr int kMaxCairoSide = 32767;

// cairo keeps failures as sticky status codes instead of reporting each call, so callers check
// once after a group of operations.
void Check(cairo_status_t status, const char* format) {
    if (status != CAIRO_STATUS_SUCCESS) {
        throw Error(std::string("The ") + format +
                    " page cannot be made: " + cairo_status_to_string(status) + ".");
    }
}

// cairo's write function: appends to the Bytes given as closure.
cairo_status_t AppendToBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<Bytes*>(closure);
    // Exceptions must not cross this C callback, so running out of memory becomes cairo's own
    // error and shows up in a later status check.
    try {
        bytes->insert(bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_NO_MEMORY;
    }
    return CAIRO_STATUS_SUCCESS;
}

// The picture as a cairo image surface: one native-endian 0x00RRGGBB word per pixel.
SurfacePtr PictureSurface(const Image& image, const char* format) {
    SurfacePtr surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width(), image.height()),
        &cairo_surface_destroy);
    // A failed create gives an error surface rather than null, so the status is checked before the
    // pixel data is touched.
    Check(cairo_surface_status(surface.get()), format);
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    // The stride may exceed width * 4 for alignment, so each row starts at y * stride.
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get()));
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* bgr = image.row(y);
        unsigned char* out = data + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < image.width(); ++x, bgr += 3, out += 4) {
            // Image rows hold blue, green, red. For example, bytes 10, 20, 30 become 0x001E140A;
            // the top byte is unused in RGB24.
            const std::uint32_t pixel = (std::uint32_t{bgr[2]} << 16) |
                                        (std::uint32_t{bgr[1]} << 8) | std::uint32_t{bgr[0]};
            std::memcpy(out, &pixel, sizeof pixel);
        }
    }
    // Pairs with the flush above, telling cairo its pixels were changed outside its own drawing
    // calls.
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// Draws the picture on the one page of `page` as PlaceOnPage lays it out,
// then finishes the document, which writes its last bytes.
void DrawPage(cairo_surface_t* page, const Image& image, int dpi, const char* format) {
    const SurfacePtr picture = PictureSurface(image, format);
    const PagePlacement placement = PlaceOnPage(image.width(), image.height(), dpi);
    {
        const ContextPtr cr(cairo_create(page), &cairo_destroy);
        cairo_translate(cr.get(), placement.x, placement.y);
        // Maps pixel units to points. For example, a placement 240 points wide for a 1000-pixel
        // picture gives 0.24, so the rectangle below can be given in pixels.
        cairo_scale(cr.get(), placement.width / image.width(), placement.height / image.height());
        cairo_set_source_surface(cr.get(), picture.get(), 0, 0);
        cairo_rectangle(cr.get(), 0, 0, image.width(), image.height());
        cairo_fill(cr.get());
        // This emits the single page, but the document is complete only after
        // cairo_surface_finish.
        cairo_show_page(cr.get());
        Check(cairo_status(cr.get()), format);
    }
    // Finishing pushes the remaining output through AppendToBytes while the caller's Bytes is
    // still alive. A write failure appears in the status checked next.
    cairo_surface_finish(page);
    Check(cairo_surface_status(page), format);
}

void CheckPicture(const Image& image, const char* format) {
    if (image.isEmpty()) {
        throw Error(std::string("There is no picture to put on a ") + format + " page.");
    }
    // Larger sides would make the image surface fail to be created, so they are refused here with
    // a message naming the limit.
    if (image.width() > kMaxCairoSide || image.height() > kMaxCairoSide) {
        throw Error(std::string("A picture wider or taller than ") + std::to_string(kMaxCairoSide) +
                    " pixels cannot be put on a " + format + " page.");
    }
}

}  // namespace

Bytes EncodePostScript(const Image& image, int dpi) {
    constexpr const char* kFormat = "PostScript";
    CheckPicture(image, kFormat);
    Bytes bytes;
    {
        const SurfacePtr page(
            cairo_ps_surface_create_for_stream(&AppendToBytes, &bytes, kPageWidthPt, kPageHeightPt),
            &cairo_surface_destroy);
        Check(cairo_surface_status(page.get()), kFormat);
        // Set before DrawPage draws anything, so the whole document is limited to Level 2
        // operators.
        cairo_ps_surface_restrict_to_level(page.get(), CAIRO_PS_LEVEL_2);
        DrawPage(page.get(), image, dpi, kFormat);
    }
    return bytes;
}

Bytes EncodePdf(const Image& image, int dpi) {
    constexpr const char* kFormat = "PDF";
    CheckPicture(image, kFormat);
    Bytes bytes;
    {
        const SurfacePtr page(cairo_pdf_surface_create_for_stream(&AppendToBytes, &bytes,
                                                                  kPageWidthPt, kPageHeightPt),
                              &cairo_surface_destroy);
        Check(cairo_surface_status(page.get()), kFormat);
        // PDF gets no level restriction, so the page goes straight to drawing.
        DrawPage(page.get(), image, dpi, kFormat);
    }
    return bytes;
}

}  // namespace rw
