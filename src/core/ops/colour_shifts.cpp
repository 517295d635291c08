#include "core/ops/colour_shifts.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/image/parallel_rows.h"

namespace rw {
namespace {

using Table = std::array<std::uint8_t, 256>;

// v / 255 * 99 and v / 99 * 255 rounded to the nearest integer; with both
// scales odd no value falls exactly halfway.
constexpr Table kTo99 = [] {
    Table table{};
    for (int v = 0; v < 256; ++v) {
        table[v] = static_cast<std::uint8_t>((v * 99 * 2 + 255) / 510);
    }
    return table;
}();

constexpr Table kFrom99 = [] {
    Table table{};
    for (int v = 0; v < 100; ++v) {
        table[v] = static_cast<std::uint8_t>((v * 255 * 2 + 99) / 198);
    }
    return table;
}();

// x / d truncated toward zero for |x| < 2^14 and 1 <= d <= 99, by one multiply
// instead of a division: with m = ceil(2^28 / d), x m / 2^28 (in 64 bits)
// exceeds x / d by less than 2^-14, and a quotient that is not whole lies at
// least 1/99 below the next integer.
constexpr std::array<std::uint64_t, 100> kReciprocal99 = [] {
    std::array<std::uint64_t, 100> table{};
    for (std::uint64_t d = 1; d < 100; ++d) {
        table[d] = ((std::uint64_t{1} << 28) + d - 1) / d;
    }
    return table;
}();

inline int Divide99(int x, int d) {
    const std::uint64_t m = kReciprocal99[static_cast<std::size_t>(d)];
    if (x < 0) {
        return -static_cast<int>((static_cast<std::uint64_t>(-x) * m) >> 28);
    }
    return static_cast<int>((static_cast<std::uint64_t>(x) * m) >> 28);
}

// p points at blue, green, red.
inline void ShiftPixelHsv(std::uint8_t* p, int dh, int ds, int dv) {
    const int r = kTo99[p[2]];
    const int g = kTo99[p[1]];
    const int b = kTo99[p[0]];
    int v = std::max({r, g, b});
    const int d = v - std::min({r, g, b});
    int s = v == 0 ? 0 : Divide99(d * 99, v);
    int h = 0;
    if (s != 0) {  // implies d > 0
        if (r == v) {
            h = Divide99((g - b) * 60, d);
        } else if (g == v) {
            h = Divide99((b - r) * 60, d) + 120;
        } else {
            h = Divide99((r - g) * 60, d) + 240;
        }
        if (h < 0) {
            h += 360;
        }
    }
    h += dh;
    if (h < 0) {
        h += 360;
    } else if (h >= 360) {
        h -= 360;
    }
    s = std::clamp(s + ds, 0, 99);
    v = std::clamp(v + dv, 0, 99);

    int outR = v;
    int outG = v;
    int outB = v;
    if (s != 0) {
        const int f = h % 60;
        const int pp = v - s * v / 99;
        const int q = v - s * v * f / 5940;
        const int t = v - s * v * (60 - f) / 5940;
        switch (h / 60) {
            case 0:
                outR = v, outG = t, outB = pp;
                break;
            case 1:
                outR = q, outG = v, outB = pp;
                break;
            case 2:
                outR = pp, outG = v, outB = t;
                break;
            case 3:
                outR = pp, outG = q, outB = v;
                break;
            case 4:
                outR = t, outG = pp, outB = v;
                break;
            default:
                outR = v, outG = pp, outB = q;
                break;
        }
    }
    p[0] = kFrom99[outB];
    p[1] = kFrom99[outG];
    p[2] = kFrom99[outR];
}

double HueChannel(double m1, double m2, double h) {
    if (h < 0) {
        h += 1;
    } else if (h > 1) {
        h -= 1;
    }
    if (6 * h < 1) {
        return m1 + (m2 - m1) * h * 6;
    }
    if (2 * h < 1) {
        return m2;
    }
    if (3 * h < 2) {
        return m1 + (m2 - m1) * (2.0 / 3.0 - h) * 6;
    }
    return m1;
}

std::uint8_t ToByte(double unit) {
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(unit * 255 + 0.5), 0, 255));
}

// v / 255.0 for every byte, the same doubles the division gives.
const std::array<double, 256> kUnit = [] {
    std::array<double, 256> table{};
    for (int v = 0; v < 256; ++v) {
        table[static_cast<std::size_t>(v)] = v / 255.0;
    }
    return table;
}();

inline void ShiftPixelHsl(std::uint8_t* p, double dh, double ds, double dl) {
    const double r = kUnit[p[2]];
    const double g = kUnit[p[1]];
    const double b = kUnit[p[0]];
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    double l = (high + low) / 2;
    double s = 0;
    double h = 0;
    if (high != low) {
        const double d = high - low;
        s = l < 0.5 ? d / (high + low) : d / (2 - high - low);
        if (r == high) {
            h = (g - b) / d;
        } else if (g == high) {
            h = (b - r) / d + 2;
        } else {
            h = (r - g) / d + 4;
        }
        h /= 6;
        if (h < 0) {
            h += 1;
        }
    }
    h += dh;
    if (h < 0) {
        h += 1;
    } else if (h >= 1) {
        h -= 1;
    }
    s = std::clamp(s + ds, 0.0, 1.0);
    l = std::clamp(l + dl, 0.0, 1.0);
    if (s == 0) {
        p[0] = p[1] = p[2] = ToByte(l);
        return;
    }
    const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    const double m1 = 2 * l - m2;
    p[0] = ToByte(HueChannel(m1, m2, h - 1.0 / 3.0));
    p[1] = ToByte(HueChannel(m1, m2, h));
    p[2] = ToByte(HueChannel(m1, m2, h + 1.0 / 3.0));
}

// Runs `shift` over a row of pixels; a pixel equal to the one before it takes
// that one's result, which spares the arithmetic on flat areas.
template <typename Shift>
void ShiftRow(std::uint8_t* p, int width, const Shift& shift) {
    std::uint8_t before[3] = {0, 0, 0};
    std::uint8_t after[3] = {0, 0, 0};
    bool known = false;
    for (int x = 0; x < width; ++x, p += 3) {
        if (known && p[0] == before[0] && p[1] == before[1] && p[2] == before[2]) {
            p[0] = after[0];
            p[1] = after[1];
            p[2] = after[2];
            continue;
        }
        before[0] = p[0];
        before[1] = p[1];
        before[2] = p[2];
        shift(p);
        after[0] = p[0];
        after[1] = p[1];
        after[2] = p[2];
        known = true;
    }
}

}  // namespace

void ShiftHSV(Image& image, int hue, int saturation, int value) {
    // Within -360..360 a single wrap brings every hue back into 0..359; for
    // the editor's -180..180 this changes nothing.
    const int dh = hue % 360;
    const int width = image.width();
    ParallelRows(image.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            ShiftRow(image.row(y), width,
                     [&](std::uint8_t* p) { ShiftPixelHsv(p, dh, saturation, value); });
        }
    });
}

void ShiftHSL(Image& image, int hue, int saturation, int lightness) {
    const double dh = (hue % 360) / 360.0;
    const double ds = saturation / 100.0;
    const double dl = lightness / 100.0;
    const int width = image.width();
    ParallelRows(image.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            ShiftRow(image.row(y), width, [&](std::uint8_t* p) { ShiftPixelHsl(p, dh, ds, dl); });
        }
    });
}

}  // namespace rw
