/*
 * Draws the two sample pictures one pixel at a time into new Images of kTransitionSampleWidth x
 * kTransitionSampleHeight. For each pixel a colour is picked from layered tests, and later layers
 * override earlier ones. Put then clamps and rounds each channel and writes it in the Image's
 * blue, green, red byte order. Mix blends two colours in a straight line and gives both pictures
 * their gradients and soft edges.
 */
#include "core/gif/transition_samples.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rw {
namespace {

struct Colour {
    double red, green, blue;
};

// A linear blend: t = 0 gives a, t = 1 gives b and t = 0.5 the midpoint; values of t past 1 carry
// on beyond b, and Put's clamp bounds the result.
Colour Mix(Colour a, Colour b, double t) {
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t,
            a.blue + (b.blue - a.blue) * t};
}

void Put(Image& image, int x, int y, Colour c) {
    const auto byte = [](double v) {
        return static_cast<std::uint8_t>(std::lround(v < 0 ? 0 : v > 255 ? 255 : v));
    };
    // Each pixel takes three bytes, and row(y) supplies the start of the row, so the row padding
    // is never written.
    std::uint8_t* p = image.row(y) + static_cast<std::size_t>(x) * 3;
    // Image stores blue first, so the channels go in the reverse of Colour's order.
    p[0] = byte(c.blue);
    p[1] = byte(c.green);
    p[2] = byte(c.red);
}

}  // namespace

// A summer landscape: blue sky paling towards the horizon, a sun with a
// glow, far blue-green hills, near green hills and a strip of field.
Image TransitionSampleFirst() {
    const int w = kTransitionSampleWidth, h = kTransitionSampleHeight;
    Image image(w, h);
    const Colour skyTop{40, 110, 200}, skyLow{175, 215, 245};
    const Colour sun{255, 230, 90}, glow{255, 245, 200};
    const Colour farHill{70, 130, 120}, nearHill{60, 150, 50}, nearHillLit{120, 190, 70};
    const Colour field{215, 190, 80};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // t reaches 1 at y = 0.7h, about row 76; every row below that lies under a far hill,
            // near hill or field layer.
            Colour c = Mix(skyTop, skyLow, y / (h * 0.7));
            // Sun: a solid disc of radius 12 around (110, 26), then a glow out to distance 22.
            const double sunDistance = std::hypot(x - 110.0, y - 26.0);
            if (sunDistance < 12) {
                c = sun;
            } else if (sunDistance < 22) {
                // The glow fades from the glow colour at distance 12 to the sky at 22; for
                // example, distance 17 gives t = 0.5, half glow and half sky.
                c = Mix(glow, c, (sunDistance - 12) / 10);
            }
            // Crest heights of the hills per column; y grows downwards, so rows with y past a
            // crest are hill.
            const double far = 62 + 9 * std::sin(x / 17.0) + 5 * std::sin(x / 7.0 + 1);
            const double near = 78 + 10 * std::sin(x / 23.0 + 2.5);
            // Tested nearest first, so the field hides the near hill and the near hill hides the
            // far one.
            if (y > 96) {
                // (x + y) % 12 / 24 runs t from 0 to 11/24, which gives diagonal stripes repeating
                // every 12 pixels.
                c = Mix(field, Colour{180, 150, 50}, ((x + y) % 12) / 24.0);
            } else if (y > near) {
                // The lit green at the crest darkens to the plain near-hill green 14 rows down,
                // and min holds it there.
                c = Mix(nearHillLit, nearHill, std::min(1.0, (y - near) / 14));
            } else if (y > far) {
                // At its crest the far hill is tinted 25% towards the sky, and the tint fades to
                // nothing 20 rows lower.
                c = Mix(farHill, skyLow, 0.25 * (1 - (y - far) / 20));
            }
            Put(image, x, y, c);
        }
    }
    return image;
}

// A bold pattern in warm colours: a magenta and orange checkerboard with a
// violet ring and a yellow diamond in the middle.
Image TransitionSampleSecond() {
    const int w = kTransitionSampleWidth, h = kTransitionSampleHeight;
    Image image(w, h);
    const Colour magenta{200, 30, 120}, orange{245, 140, 30};
    const Colour violet{90, 30, 150}, yellow{255, 225, 40}, cream{255, 245, 225};
    const double cx = w / 2.0, cy = h / 2.0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The parity of x / 15 + y / 15 flips at each edge of a 15-pixel square, which gives
            // the checkerboard.
            Colour c = ((x / 15) + (y / 15)) % 2 == 0 ? magenta : orange;
            const double r = std::hypot(x - cx, y - cy);
            // |dx| + |dy| < 24 is a diamond. It is tested first, so it lies over the violet band
            // (radius 34 to 46) and the cream rim (46 to 49).
            if (std::abs(x - cx) + std::abs(y - cy) < 24) {
                c = yellow;
            } else if (r > 34 && r < 46) {
                c = violet;
            } else if (r >= 46 && r < 49) {
                c = cream;
            }
            Put(image, x, y, c);
        }
    }
    return image;
}

}  // namespace rw
