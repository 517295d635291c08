/*
 * Checks how PlaceOnPrintPage sizes and anchors a picture on an A4 page in inches, and how
 * ApplyGamma maps pixel channels. Each placement case gives a pixel size, a dpi and PrintOptions,
 * and ExpectPlacements compares the returned rectangle within a tolerance. The gamma tests build a
 * one-row picture holding every channel value, so a whole curve can be read back from its blue
 * channel.
 */
#include "core/rules/print_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "core/base/error.h"
#include "test_image.h"

namespace rw {

// Lets gtest print a RectF as origin and size in failure messages. It sits in namespace rw so
// argument-dependent lookup finds it.
void PrintTo(const RectF& r, std::ostream* os) {
    *os << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}

namespace {

// A4 page size in inches; every expected rectangle below uses the same unit.
constexpr double kA4Width = 8.27;
constexpr double kA4Height = 11.69;

// Expected values such as 2.135 have no exact binary form, so each field is compared within a
// small tolerance instead of exactly.
bool Near(const RectF& a, const RectF& b) {
    constexpr double e = 1e-9;
    return std::abs(a.x - b.x) < e && std::abs(a.y - b.y) < e && std::abs(a.width - b.width) < e &&
           std::abs(a.height - b.height) < e;
}

// Changes only the size mode and the anchor, so margins and the specified size keep the
// PrintOptions defaults.
PrintOptions With(PrintSize size, PagePosition position) {
    PrintOptions o;
    o.size = size;
    o.position = position;
    return o;
}

struct PlaceCase {
    const char* name;
    int pixelWidth, pixelHeight, dpi;
    PrintOptions options;
    RectF expected;
};

// SCOPED_TRACE adds the case name to any failure, and EXPECT_PRED2 prints both rectangles through
// PrintTo.
void ExpectPlacements(const PlaceCase* begin, const PlaceCase* end) {
    for (const PlaceCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        EXPECT_PRED2(Near,
                     PlaceOnPrintPage(c->pixelWidth, c->pixelHeight, c->dpi, kA4Width, kA4Height,
                                      c->options),
                     c->expected);
    }
}

// On A4 with the default half-inch margins the margin area is 7.27 x 10.69 in
// from (0.5, 0.5). A 400 x 200 picture at 100 dpi is 4 x 2 in at its own size.
TEST(PlaceOnPrintPageTest, NinePlacesInsideTheDefaultMargins) {
    using P = PagePosition;
    // Worked values: centre = 0.5 + (7.27 - 4) / 2 = 2.135 and right = 0.5 + 7.27 - 4 = 3.77;
    // middle = 0.5 + (10.69 - 2) / 2 = 4.845 and bottom = 0.5 + 10.69 - 2 = 9.19.
    const double left = 0.5, centre = 2.135, right = 3.77;
    const double top = 0.5, middle = 4.845, bottom = 9.19;
    const PlaceCase cases[] = {
        {"top left", 400, 200, 100, With(PrintSize::Normal, P::TopLeft), {left, top, 4, 2}},
        {"top centre", 400, 200, 100, With(PrintSize::Normal, P::TopCenter), {centre, top, 4, 2}},
        {"top right", 400, 200, 100, With(PrintSize::Normal, P::TopRight), {right, top, 4, 2}},
        {"centre left",
         400,
         200,
         100,
         With(PrintSize::Normal, P::CenterLeft),
         {left, middle, 4, 2}},
        {"centre", 400, 200, 100, With(PrintSize::Normal, P::Center), {centre, middle, 4, 2}},
        {"centre right",
         400,
         200,
         100,
         With(PrintSize::Normal, P::CenterRight),
         {right, middle, 4, 2}},
        {"bottom left",
         400,
         200,
         100,
         With(PrintSize::Normal, P::BottomLeft),
         {left, bottom, 4, 2}},
        {"bottom centre",
         400,
         200,
         100,
         With(PrintSize::Normal, P::BottomCenter),
         {centre, bottom, 4, 2}},
        {"bottom right",
         400,
         200,
         100,
         With(PrintSize::Normal, P::BottomRight),
         {right, bottom, 4, 2}},
    };
    ExpectPlacements(std::begin(cases), std::end(cases));
}

TEST(PlaceOnPrintPageTest, EachSizeAtSeveralPlaces) {
    using P = PagePosition;
    using S = PrintSize;
    // Specified prints at the given inches, here 3 x 5, whatever the picture's 400 x 200 pixels
    // and dpi.
    PrintOptions specified = With(S::Specified, P::Center);
    specified.width = 3;
    specified.height = 5;
    PrintOptions specifiedBottomRight = specified;
    specifiedBottomRight.position = P::BottomRight;
    // Fit keeps the aspect ratio. The 4 x 2 in picture is scaled to the 7.27 width, giving a
    // height of 3.635, centred at y = 0.5 + (10.69 - 3.635) / 2 = 4.0275. The 10 x 40 picture is
    // limited by height instead: 10.69 tall and 10.69 / 4 = 2.6725 wide. Stretch fills the whole
    // margin area whatever the anchor.
    const PlaceCase cases[] = {
        // A wide picture fills the width; it is enlarged as well as shrunk.
        {"wide fit, centre",
         400,
         200,
         100,
         With(S::FitToPage, P::Center),
         {0.5, 4.0275, 7.27, 3.635}},
        {"wide fit, top left",
         400,
         200,
         100,
         With(S::FitToPage, P::TopLeft),
         {0.5, 0.5, 7.27, 3.635}},
        {"wide fit, bottom right",
         400,
         200,
         100,
         With(S::FitToPage, P::BottomRight),
         {0.5, 7.555, 7.27, 3.635}},
        {"small tall fit, centre",
         10,
         40,
         72,
         With(S::FitToPage, P::Center),
         {2.79875, 0.5, 2.6725, 10.69}},
        {"small tall fit, top right",
         10,
         40,
         72,
         With(S::FitToPage, P::TopRight),
         {5.0975, 0.5, 2.6725, 10.69}},
        {"stretch, centre",
         400,
         200,
         100,
         With(S::StretchToPage, P::Center),
         {0.5, 0.5, 7.27, 10.69}},
        {"stretch, bottom left",
         10,
         40,
         72,
         With(S::StretchToPage, P::BottomLeft),
         {0.5, 0.5, 7.27, 10.69}},
        {"specified, centre", 400, 200, 100, specified, {2.635, 3.345, 3, 5}},
        {"specified, bottom right", 400, 200, 100, specifiedBottomRight, {4.77, 6.19, 3, 5}},
    };
    ExpectPlacements(std::begin(cases), std::end(cases));
}

TEST(PlaceOnPrintPageTest, MarginsOverflowAndDegenerateInput) {
    using P = PagePosition;
    using S = PrintSize;
    // Margins left 1, top 2, right 0.25, bottom 0.75: an area of 7.02 x 8.94 from (1, 2).
    const auto margins = [](PrintSize size, PagePosition position) {
        // Left 1 plus right 0.25 leaves 8.27 - 1.25 = 7.02 in across, and top 2 plus bottom 0.75
        // leaves 11.69 - 2.75 = 8.94 in down.
        PrintOptions o = With(size, position);
        o.marginLeft = 1;
        o.marginTop = 2;
        o.marginRight = 0.25;
        o.marginBottom = 0.75;
        return o;
    };
    // Margins of 5 + 5 exceed the 8.27 in page width, so the area's width clamps to 0 while its
    // left edge stays at 5.
    PrintOptions huge = With(S::StretchToPage, P::Center);
    huge.marginLeft = huge.marginRight = 5;
    // Negative left and top margins are raised to 0, so the area grows to 7.77 x 11.19 from the
    // page corner.
    PrintOptions negative = With(S::StretchToPage, P::Center);
    negative.marginLeft = negative.marginTop = -1;
    // Only the width is negative. The 3 in height comes from the PrintOptions default and is used
    // as it stands.
    PrintOptions negativeSize = With(S::Specified, P::TopLeft);
    negativeSize.width = -2;
    // A too-wide picture anchored right starts at 0.5 + 7.27 - 10 = -2.23; centred, it starts at
    // 0.5 + (7.27 - 10) / 2 = -0.865. A dpi of 1000000 counts as 65535, so 65535 x 131070 pixels
    // print as 1 x 2 in. A picture with a zero side becomes a 0 x 0 point at the area's centre
    // (4.135, 5.845), under Fit as well.
    const PlaceCase cases[] = {
        {"uneven margins, stretch",
         400,
         200,
         100,
         margins(S::StretchToPage, P::TopLeft),
         {1, 2, 7.02, 8.94}},
        {"uneven margins, normal bottom right",
         400,
         200,
         100,
         margins(S::Normal, P::BottomRight),
         {4.02, 8.94, 4, 2}},
        {"uneven margins, fit centre",
         400,
         200,
         100,
         margins(S::FitToPage, P::Center),
         {1, 4.715, 7.02, 3.51}},
        // 10 x 5 in is wider than the 7.27 in area: it runs over the side opposite its anchor.
        {"too wide, left", 1000, 500, 100, With(S::Normal, P::CenterLeft), {0.5, 3.345, 10, 5}},
        {"too wide, right", 1000, 500, 100, With(S::Normal, P::CenterRight), {-2.23, 3.345, 10, 5}},
        {"too wide, centre", 1000, 500, 100, With(S::Normal, P::Center), {-0.865, 3.345, 10, 5}},
        {"dpi 0 counts as 1", 4, 2, 0, With(S::Normal, P::TopLeft), {0.5, 0.5, 4, 2}},
        {"dpi above 65535 counts as 65535",
         65535,
         131070,
         1000000,
         With(S::Normal, P::TopLeft),
         {0.5, 0.5, 1, 2}},
        {"empty picture, normal", 0, 0, 100, With(S::Normal, P::Center), {4.135, 5.845, 0, 0}},
        {"empty picture, fit", 0, 200, 100, With(S::FitToPage, P::Center), {4.135, 5.845, 0, 0}},
        {"margins wider than the page", 400, 200, 100, huge, {5, 0.5, 0, 10.69}},
        {"negative margins count as 0", 400, 200, 100, negative, {0, 0, 7.77, 11.19}},
        {"negative specified width counts as 0", 400, 200, 100, negativeSize, {0.5, 0.5, 0, 3}},
    };
    ExpectPlacements(std::begin(cases), std::end(cases));
}

// Every value 0..255 in blue, the reverse in green, a fixed value in red.
Image AllValues() {
    Image image(256, 1);
    for (int v = 0; v < 256; ++v) {
        // Red is 128 only at x = 0 and 64 elsewhere, so red probes two table entries while green
        // runs through the whole table backwards.
        test::SetPixel(image, v, 0,
                       {std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t(v == 0 ? 128 : 64)});
    }
    return image;
}

// The expected values match 255 * (v / 255)^(1 / gamma) rounded to nearest. For example, gamma 2
// at 64 gives 255 * sqrt(64 / 255), about 127.75, stored as 128. A gamma above 1 brightens and one
// below 1 darkens, while 0 and 255 stay fixed.
TEST(ApplyGammaTest, MapsEveryChannelThroughTheGammaCurve) {
    struct Case {
        double gamma;
        std::uint8_t at1, at64, at128, at200;
    };
    const Case cases[] = {
        {2.0, 16, 128, 181, 226}, {0.5, 0, 16, 64, 157}, {2.2, 21, 136, 186, 228},
        {5.0, 84, 193, 222, 243}, {0.1, 0, 0, 0, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gamma);
        Image image = AllValues();
        ApplyGamma(image, c.gamma);
        const auto blue = [&](int v) { return test::PixelAt(image, v, 0).blue; };
        EXPECT_EQ(blue(0), 0);
        EXPECT_EQ(blue(1), c.at1);
        EXPECT_EQ(blue(64), c.at64);
        EXPECT_EQ(blue(128), c.at128);
        EXPECT_EQ(blue(200), c.at200);
        EXPECT_EQ(blue(255), 255);
        // Green and red must equal the blue result for the same input value, and blue must never
        // decrease from one x to the next.
        for (int v = 0; v < 256; ++v) {
            const test::Bgr p = test::PixelAt(image, v, 0);
            EXPECT_EQ(p.green, blue(255 - v)) << "green uses the same table, at " << v;
            EXPECT_EQ(p.red, v == 0 ? blue(128) : blue(64)) << "and red, at " << v;
            if (v > 0) {
                EXPECT_GE(p.blue, blue(v - 1)) << "the curve never falls, at " << v;
            }
        }
    }
}

TEST(ApplyGammaTest, OneLeavesThePictureAndPaddingAlone) {
    Image image = test::PatternImage(5, 3);  // 15 bytes a row, one byte of padding
    for (int y = 0; y < image.height(); ++y) {
        // Writes a marker into the byte after each row's 15 pixel bytes; ApplyGamma must leave
        // that byte as it is.
        image.row(y)[15] = 7;
    }
    // Gamma 1 is the identity, so the whole image, padding included, must equal its copy.
    const Image before = image;
    ApplyGamma(image, 1.0);
    EXPECT_EQ(image, before);

    // Gamma 3 does change pixels, so the padding check below cannot pass merely because nothing
    // was written.
    ApplyGamma(image, 3.0);
    EXPECT_NE(image, before);
    for (int y = 0; y < image.height(); ++y) {
        EXPECT_EQ(image.row(y)[15], 7) << "padding of row " << y;
    }
}

// Zero, negative, NaN and infinite gamma throw Error before any pixel changes, so the image still
// equals its copy. An empty image with a valid gamma is accepted.
TEST(ApplyGammaTest, RefusesGammaThatIsNotAPositiveNumber) {
    const double refused[] = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()};
    for (double gamma : refused) {
        SCOPED_TRACE(gamma);
        Image image = test::PatternImage(4, 4);
        const Image before = image;
        EXPECT_THROW(ApplyGamma(image, gamma), Error);
        EXPECT_EQ(image, before);
    }
    Image empty;
    EXPECT_NO_THROW(ApplyGamma(empty, 2.0));
}

}  // namespace
}  // namespace rw
