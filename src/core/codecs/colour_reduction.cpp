#include "core/codecs/colour_reduction.h"

#include <libimagequant.h>
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/base/error.h"

namespace rw {
namespace {

struct LiqDeleter {
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
    void operator()(liq_image* image) const { liq_image_destroy(image); }
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};
template <typename T>
using LiqPtr = std::unique_ptr<T, LiqDeleter>;

const char* Describe(liq_error error) {
    switch (error) {
        case LIQ_OUT_OF_MEMORY:
            return "not enough memory";
        case LIQ_QUALITY_TOO_LOW:
            return "the quality is too low";
        case LIQ_ABORTED:
            return "the reduction was cancelled";
        default:
            return "the colour quantisation library failed";
    }
}

[[noreturn]] void Fail(int colours, const char* reason) {
    throw Error("Cannot reduce the picture to " + std::to_string(colours) + " colours: " + reason);
}

void Check(int colours, liq_error error) {
    if (error != LIQ_OK) {
        Fail(colours, Describe(error));
    }
}

IndexedImage Blank(const Image& image) {
    IndexedImage indexed;
    indexed.width = image.width();
    indexed.height = image.height();
    indexed.indices.assign(static_cast<std::size_t>(image.width()) * image.height(), 0);
    return indexed;
}

// Floyd-Steinberg on the luminance, so shades become a density of white dots
// and a photo stays readable. Index 0 is black, 1 is white.
IndexedImage ReduceToBlackAndWhite(const Image& image) {
    IndexedImage indexed = Blank(image);
    indexed.palette = {Rgb{0, 0, 0}, Rgb{255, 255, 255}};
    const int width = image.width();
    // Errors carried to this row and the next, times 16, with a spare column
    // on either side so the edges need no tests.
    std::vector<int> current(static_cast<std::size_t>(width) + 2, 0);
    std::vector<int> next(current.size(), 0);
    std::uint8_t* out = indexed.indices.data();
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* p = image.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const int luminance = (29 * p[0] + 150 * p[1] + 77 * p[2] + 128) >> 8;
            const int value = luminance + ((current[x + 1] + 8) >> 4);
            const bool white = value >= 128;
            *out++ = white ? 1 : 0;
            const int error = value - (white ? 255 : 0);
            current[x + 2] += error * 7;
            next[x] += error * 3;
            next[x + 1] += error * 5;
            next[x + 2] += error;
        }
        current.swap(next);
        std::fill(next.begin(), next.end(), 0);
    }
    return indexed;
}

// libimagequant spreads parts of its work over a team of OpenMP threads, as
// many as the calling thread's OpenMP setting allows, and adds up partial sums
// in whatever order the threads finish. Holding the calling thread to a team
// of one makes the result depend on the picture alone.
class OneOpenMpThread {
public:
    OneOpenMpThread() : saved_(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~OneOpenMpThread() { omp_set_num_threads(saved_); }
    OneOpenMpThread(const OneOpenMpThread&) = delete;
    OneOpenMpThread& operator=(const OneOpenMpThread&) = delete;

private:
    int saved_;
};

struct QuantiseSettings {
    std::span<const Rgb> fixed;
    int speed = 0;  // 0: the library's default
};

// libimagequant asks for the picture a row at a time, as RGBA: a large
// picture is then never held a second time at four bytes a pixel.
void RgbaRow(liq_color row[], int y, int width, void* picture) {
    const std::uint8_t* p = static_cast<const Image*>(picture)->row(y);
    for (int x = 0; x < width; ++x, p += 3) {
        row[x] = {p[2], p[1], p[0], 255};
    }
}

IndexedImage Quantise(const Image& image, int colours, const QuantiseSettings& settings) {
    const int width = image.width();
    const int height = image.height();

    const LiqPtr<liq_attr> attr(liq_attr_create());
    if (!attr) {
        Fail(colours, Describe(LIQ_OUT_OF_MEMORY));
    }
    Check(colours, liq_set_max_colors(attr.get(), colours));
    if (settings.speed != 0) {
        Check(colours, liq_set_speed(attr.get(), settings.speed));
    }
    // The picture outlives the image made of it.
    const LiqPtr<liq_image> input(
        liq_image_create_custom(attr.get(), RgbaRow, const_cast<Image*>(&image), width, height, 0));
    if (!input) {
        Fail(colours, Describe(LIQ_OUT_OF_MEMORY));
    }
    for (const Rgb& colour : settings.fixed) {
        Check(colours,
              liq_image_add_fixed_color(input.get(), {colour.red, colour.green, colour.blue, 255}));
    }
    liq_result* raw = nullptr;
    Check(colours, liq_image_quantize(input.get(), attr.get(), &raw));
    const LiqPtr<liq_result> result(raw);
    Check(colours, liq_set_dithering_level(result.get(), 1.0f));

    IndexedImage indexed = Blank(image);
    Check(colours, liq_write_remapped_image(result.get(), input.get(), indexed.indices.data(),
                                            indexed.indices.size()));
    // Remapping may refine the palette, so it is read afterwards.
    const liq_palette* palette = liq_get_palette(result.get());
    if (palette == nullptr || palette->count == 0 ||
        palette->count > static_cast<unsigned>(colours)) {
        Fail(colours, Describe(LIQ_UNSUPPORTED));
    }
    indexed.palette.reserve(palette->count);
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        indexed.palette.push_back({c.r, c.g, c.b});
    }
    return indexed;
}

void CheckColourCount(int colours, int least) {
    if (colours < least || colours > 256) {
        throw Error("A picture can be reduced to " + std::to_string(least) +
                    " to 256 colours, not " + std::to_string(colours) + ".");
    }
}

void CheckNotEmpty(const Image& image) {
    if (image.isEmpty()) {
        throw Error("Cannot reduce the colours of an empty picture.");
    }
}

}  // namespace

IndexedImage ReduceColours(const Image& image, int colours) {
    CheckColourCount(colours, 2);
    CheckNotEmpty(image);
    return colours == 2 ? ReduceToBlackAndWhite(image) : Quantise(image, colours, {});
}

IndexedImage ReduceColoursKeeping(const Image& image, int colours, std::span<const Rgb> fixed,
                                  int speed) {
    CheckColourCount(colours, 3);
    CheckNotEmpty(image);
    if (fixed.size() > static_cast<std::size_t>(colours)) {
        throw Error("Cannot reduce a picture to " + std::to_string(colours) + " colours keeping " +
                    std::to_string(fixed.size()) + " of them fixed.");
    }
    if (speed < 1 || speed > 10) {
        throw Error("The quantisation speed is 1 to 10, not " + std::to_string(speed) + ".");
    }
    const OneOpenMpThread oneThread;
    return Quantise(image, colours, {fixed, speed});
}

Image ExpandIndexed(const IndexedImage& indexed) {
    if (indexed.indices.size() != static_cast<std::size_t>(indexed.width) * indexed.height) {
        throw Error("The reduced picture does not have one index per pixel.");
    }
    Image image(indexed.width, indexed.height);
    const std::uint8_t* index = indexed.indices.data();
    for (int y = 0; y < indexed.height; ++y) {
        std::uint8_t* p = image.row(y);
        for (int x = 0; x < indexed.width; ++x, p += 3, ++index) {
            if (*index >= indexed.palette.size()) {
                throw Error("The reduced picture uses a colour its palette does not have.");
            }
            const Rgb& c = indexed.palette[*index];
            p[0] = c.blue;
            p[1] = c.green;
            p[2] = c.red;
        }
    }
    return image;
}

}  // namespace rw
