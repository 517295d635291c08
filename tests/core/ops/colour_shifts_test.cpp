/*
 * Checks the HSV and HSL colour shifts by pushing single pixels through them and comparing each
 * with a hand-worked result, then checks whole pictures. Those picture checks are: an unshifted
 * HSL pass restores every pixel of a gradient, a mirror-tiled picture shifts like its tile, and
 * repeated pixels come out as they do alone. ExpectShift is the common path for the tables: it
 * builds a one-pixel image from a red, green, blue case, applies the chosen shift function with
 * the case's three amounts and compares the pixel.
 */
#include "core/ops/colour_shifts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mirror_tiled.h"
#include "test_image.h"

namespace rw {
namespace {

using test::Bgr;
using test::PixelAt;
using test::SetPixel;

// Colours in these tables are written red, green, blue.
struct Rgb3 {
    // Plain ints so the tables read naturally; ToBgr narrows each value to a byte, and every table
    // value lies within 0..255, so nothing wraps.
    int red, green, blue;
};

// Reorders the red, green, blue order used in the tables into the blue, green, red order that Bgr
// uses.
Bgr ToBgr(Rgb3 c) {
    return {static_cast<std::uint8_t>(c.blue), static_cast<std::uint8_t>(c.green),
            static_cast<std::uint8_t>(c.red)};
}

// One table row: the input colour, the three amounts passed as hue, saturation and level, and the
// expected colour; `why` is shown by SCOPED_TRACE when the row fails.
struct ShiftCase {
    Rgb3 pixel;
    int hue, saturation, level;
    Rgb3 shifted;
    const char* why;
};

// Takes the shift as a plain function pointer so the same rows can run through ShiftHSV or
// ShiftHSL; a 1 x 1 picture keeps the pixel free of neighbours and runs.
void ExpectShift(const ShiftCase& c, void (*shift)(Image&, int, int, int)) {
    SCOPED_TRACE(c.why);
    Image image(1, 1);
    SetPixel(image, 0, 0, ToBgr(c.pixel));
    shift(image, c.hue, c.saturation, c.level);
    EXPECT_EQ(PixelAt(image, 0, 0), ToBgr(c.shifted));
}

// Even with zero shifts the HSV round trip moves colours by a level or two, since every channel is
// quantised to 0..99 and back. Hue amounts are in degrees; saturation and value amounts are added
// on the same hundred levels and clamped to 0..99. For example, black plus 50 gives 50 of 99,
// which is 128.8 and rounds to 129.
TEST(ColourShiftsTest, HsvWorksOnAHundredLevels) {
    // (200, 100, 50) -> (78, 39, 19) of 99: V 78, D 59, S 5841 div 78 = 74,
    // H 1200 div 59 = 20. Back: f 20, p 20, q 59, t 40 -> (78, 40, 20) of 99
    // -> (200.9, 103.0, 51.5) rounded.
    const ShiftCase cases[] = {
        {{200, 100, 50}, 0, 0, 0, {201, 103, 52}, "quantised, red largest"},
        {{50, 200, 100}, 0, 0, 0, {52, 201, 103}, "quantised, green largest"},
        {{100, 50, 200}, 0, 0, 0, {103, 52, 201}, "quantised, blue largest"},
        {{128, 128, 128}, 0, 0, 0, {129, 129, 129}, "grey 50 of 99 is 128.8"},
        // H = -2340 div 99 = -23 (toward zero) + 360 = 337, f 37, q 38.
        {{255, 0, 100}, 0, 0, 0, {255, 0, 98}, "negative hue truncates toward zero"},
        {{255, 0, 0}, 180, 0, 0, {0, 255, 255}, "red to cyan"},
        {{255, 0, 0}, 30, 0, 0, {255, 129, 0}, "sector 0, f 30"},
        {{255, 0, 0}, 60, 0, 0, {255, 255, 0}, "sector 1"},
        {{255, 0, 0}, 120, 0, 0, {0, 255, 0}, "sector 2"},
        {{200, 100, 50}, 170, 0, 0, {52, 178, 201}, "sector 3, f 10"},
        {{255, 0, 0}, -120, 0, 0, {0, 0, 255}, "sector 4"},
        {{255, 0, 0}, -60, 0, 0, {255, 0, 255}, "sector 5"},
        {{0, 0, 255}, 180, 0, 0, {255, 255, 0}, "240 + 180 wraps to 60"},
        {{0, 255, 0}, -180, 0, 0, {255, 0, 255}, "120 - 180 wraps to 300"},
        {{255, 0, 0}, -180, 0, 0, {0, 255, 255}, "0 - 180 wraps to 180"},
        {{200, 100, 50}, 0, 100, 0, {201, 67, 0}, "saturation clamps at 99"},
        {{200, 100, 50}, 0, -100, 0, {201, 201, 201}, "saturation 0 is grey V"},
        {{200, 100, 50}, 0, 0, 100, {255, 129, 64}, "value clamps at 99"},
        {{200, 100, 50}, 0, 0, -100, {0, 0, 0}, "value clamps at 0"},
        {{0, 0, 0}, 0, 0, 50, {129, 129, 129}, "black brightened"},
    };
    for (const ShiftCase& c : cases) {
        ExpectShift(c, ShiftHSV);
    }
}

// HSL works on fractions, not a hundred levels: a hue of 180 is half a turn, and a lightness
// amount of 20 adds 20% of 255 = 51, so grey 128 becomes 179. Lightness and saturation saturate at
// 0 and 1.
TEST(ColourShiftsTest, HslShiftsHueSaturationAndLightness) {
    const ShiftCase cases[] = {
        {{255, 0, 0}, 180, 0, 0, {0, 255, 255}, "red to cyan"},
        {{255, 0, 0}, -180, 0, 0, {0, 255, 255}, "0 - 1/2 wraps to 1/2"},
        {{0, 0, 255}, 180, 0, 0, {255, 255, 0}, "2/3 + 1/2 wraps to 1/6"},
        {{255, 0, 0}, 120, 0, 0, {0, 255, 0}, "red to green"},
        {{200, 100, 50}, 0, 0, 100, {255, 255, 255}, "lightness 1 is white"},
        {{200, 100, 50}, 0, 0, -100, {0, 0, 0}, "lightness 0 is black"},
        {{200, 100, 50}, 0, -100, 0, {125, 125, 125}, "no saturation is grey L"},
        {{128, 128, 128}, 90, 0, 0, {128, 128, 128}, "grey has no hue to turn"},
        {{128, 128, 128}, 0, 0, 20, {179, 179, 179}, "grey lightened by 51"},
        // L = 128/255 > 1/2 with S 1: m2 = 1, m1 = 2L - 1 = 1/255, hue 0.
        {{128, 128, 128}, 0, 100, 0, {255, 1, 1}, "saturated grey takes hue 0"},
    };
    for (const ShiftCase& c : cases) {
        ExpectShift(c, ShiftHSL);
    }
}

// Blue steps through 0..255 along each row, and green y * 4 + x % 4 spans 0..255 over the rows.
// Red 255 - x + y wraps when it goes above 255. With zero shifts, every one of these colours must
// survive the HSL round trip exactly, unlike HSV.
TEST(ColourShiftsTest, HslWithoutShiftRestoresEveryColour) {
    Image image(256, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 256; ++x) {
            SetPixel(image, x, y,
                     {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y * 4 + x % 4),
                      static_cast<std::uint8_t>(255 - x + y)});
        }
    }
    const Image original = image;
    ShiftHSL(image, 0, 0, 0);
    EXPECT_EQ(image, original);
}

// Each operation gets fixed amounts mixing positive and negative values; SCOPED_TRACE names the
// one that failed.
TEST(ColourShiftsTest, BandsSplitAcrossThreadsGiveTheOneThreadResult) {
    const std::pair<std::string, std::function<void(Image&)>> operations[] = {
        {"hsv", [](Image& image) { ShiftHSV(image, 75, -20, 15); }},
        {"hsl", [](Image& image) { ShiftHSL(image, -100, 30, -10); }},
    };
    const Image tile = test::PatternImage(37, 25, 9);
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        test::ExpectTiledAsTile(tile, operation);
    }
}

}  // namespace
}  // namespace rw

namespace rw {
namespace {

// Runs of equal pixels reuse the result of the first; each pixel must still
// come out as it does alone, also where a run ends or a row starts.
TEST(ColourShiftsTest, RepeatedPixelsComeOutAsTheyDoAlone) {
    // Row 0 holds two runs of two that differ only by one in red. Row 1 opens with a new colour,
    // repeats the first colour right after it, and ends with a pair of blacks.
    const Bgr colours[] = {{10, 200, 30}, {10, 200, 30}, {10, 200, 31}, {10, 200, 31},
                           {255, 0, 0},   {10, 200, 30}, {0, 0, 0},     {0, 0, 0}};
    Image image(4, 2);
    for (int i = 0; i < 8; ++i) {
        SetPixel(image, i % 4, i / 4, colours[i]);
    }
    // Both shifts share one signature, so a single loop runs each of them over the same picture
    // with the same amounts.
    for (void (*shift)(Image&, int, int, int) : {ShiftHSV, ShiftHSL}) {
        Image shifted = image;
        shift(shifted, 40, 20, -10);
        // Each pixel's expected value comes from shifting a 1 x 1 copy with the same amounts, so
        // no hand-worked colours are needed here.
        for (int i = 0; i < 8; ++i) {
            Image alone(1, 1);
            SetPixel(alone, 0, 0, colours[i]);
            shift(alone, 40, 20, -10);
            EXPECT_EQ(PixelAt(shifted, i % 4, i / 4), PixelAt(alone, 0, 0)) << "pixel " << i;
        }
    }
}

}  // namespace
}  // namespace rw
