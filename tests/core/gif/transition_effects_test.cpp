#include "core/gif/transition_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/base/error.h"

namespace rw {
namespace {

// A picture whose every pixel says where it came from: blue = column,
// green = row, red = `tag`. So any result pixel names its source image and
// position, and the sources of a whole row or column read as a short text.
Image TaggedImage(int width, int height, std::uint8_t tag) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = image.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = tag;
        }
    }
    return image;
}

constexpr std::uint8_t kTagA = 0;
constexpr std::uint8_t kTagB = 255;
constexpr std::uint8_t kTagBlank = 128;

Image BlankImage(int width, int height) {
    Image image(width, height);
    image.fill(200, 200, kTagBlank);
    return image;
}

char SourceOf(const std::uint8_t* pixel) {
    switch (pixel[2]) {
        case kTagA:
            return 'A';
        case kTagB:
            return 'B';
        case kTagBlank:
            return 'C';
        default:
            return '?';
    }
}

// The sources along a line as runs, e.g. "A0-24 B25-74 A75-100": each entry
// names the image and the source columns (along a row) or rows (along a column).
std::string Sources(const Image& out, bool alongRow, int line) {
    std::string text;
    char runImage = 0;
    int runFirst = 0, runLast = -2;
    const auto flush = [&] {
        if (runImage == 0) {
            return;
        }
        text += (text.empty() ? "" : " ") + std::string(1, runImage) + std::to_string(runFirst);
        if (runLast != runFirst) {
            text += "-" + std::to_string(runLast);
        }
    };
    const int length = alongRow ? out.width() : out.height();
    for (int k = 0; k < length; ++k) {
        const std::uint8_t* p =
            alongRow ? out.row(line) + 3 * k : out.row(k) + 3 * static_cast<std::size_t>(line);
        const char image = SourceOf(p);
        const int index = alongRow ? p[0] : p[1];
        if (image == runImage && index == runLast + 1) {
            runLast = index;
            continue;
        }
        flush();
        runImage = image;
        runFirst = runLast = index;
    }
    flush();
    return text;
}

std::string RowSources(const Image& out, int y) {
    return Sources(out, true, y);
}
std::string ColumnSources(const Image& out, int x) {
    return Sources(out, false, x);
}

// One step of `kind` drawn onto a fresh copy of A.
Image StepFromA(TransitionKind kind, int step, int width, int height) {
    const Image a = TaggedImage(width, height, kTagA);
    const Image b = TaggedImage(width, height, kTagB);
    Image out = a;
    int randomTotal = 0;
    RenderTransitionStep(kind, step, a, b, BlankImage(width, height), out, randomTotal);
    return out;
}

TEST(TransitionKindsTest, NamesIndicesAndKindsAgree) {
    const auto names = TransitionKindNames();
    ASSERT_EQ(names.size(), static_cast<std::size_t>(kTransitionKindCount));
    EXPECT_EQ(names.front(), "CrossDissolve");
    EXPECT_EQ(names[13], "MoveRightLeft2");
    EXPECT_EQ(names.back(), "CenterZoom2");
    for (int i = 0; i < kTransitionKindCount; ++i) {
        EXPECT_EQ(TransitionKindFromName(names[i]), static_cast<TransitionKind>(i));
        EXPECT_EQ(TransitionKindFromIndex(i), static_cast<TransitionKind>(i));
    }
    EXPECT_EQ(TransitionKindFromName("crossdissolve"), std::nullopt);
    EXPECT_EQ(TransitionKindFromName(""), std::nullopt);
    EXPECT_EQ(TransitionKindFromIndex(-1), std::nullopt);
    EXPECT_EQ(TransitionKindFromIndex(kTransitionKindCount), std::nullopt);
}

// A whole run of every effect on one canvas: step 0 is A, step 10 is B (the
// random effects excepted), and apart from the two blends every pixel of every
// step is a pixel of A or of B, never the blank colour or a mix.
TEST(TransitionEffectsTest, EveryEffectRunsFromAToB) {
    const int width = 23, height = 17;
    const Image a = TaggedImage(width, height, kTagA);
    const Image b = TaggedImage(width, height, kTagB);
    const Image blank = BlankImage(width, height);
    for (int k = 0; k < kTransitionKindCount; ++k) {
        const auto kind = static_cast<TransitionKind>(k);
        SCOPED_TRACE(std::string(TransitionKindNames()[k]));
        Image out = a;
        int randomTotal = 0;
        for (int step = 0; step <= kTransitionSteps; ++step) {
            RenderTransitionStep(kind, step, a, b, blank, out, randomTotal);
            if (step == 0) {
                EXPECT_EQ(out, a);
            }
            if (kind == TransitionKind::CrossDissolve || kind == TransitionKind::FadeOutIn) {
                continue;
            }
            for (int y = 0; y < height; ++y) {
                const std::string sources = RowSources(out, y);
                ASSERT_EQ(sources.find_first_not_of("AB0123456789- "), std::string::npos)
                    << "step " << step << " row " << y << ": " << sources;
            }
        }
        if (kind == TransitionKind::RandomPoints || kind == TransitionKind::RandomBoxes) {
            EXPECT_NE(out, a);
        } else {
            EXPECT_EQ(out, b);
        }
    }
}

TEST(TransitionEffectsTest, BlendsRoundHalvesToEven) {
    const struct {
        TransitionKind kind;
        int step;
        int a, b, c;
        int expected;
    } cases[] = {
        {TransitionKind::CrossDissolve, 1, 255, 0, 0, 230},  // 229.5
        {TransitionKind::CrossDissolve, 5, 0, 255, 0, 128},  // 127.5
        {TransitionKind::CrossDissolve, 1, 0, 255, 0, 26},   // 25.5
        {TransitionKind::CrossDissolve, 5, 1, 0, 0, 0},      // 0.5
        {TransitionKind::CrossDissolve, 5, 3, 0, 0, 2},      // 1.5
        {TransitionKind::CrossDissolve, 3, 10, 20, 0, 13},
        {TransitionKind::FadeOutIn, 2, 255, 0, 40, 169},  // 153 + 16
        {TransitionKind::FadeOutIn, 7, 0, 255, 40, 126},  // 24 + 102
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(TransitionKindNames()[static_cast<int>(c.kind)]) + " step " +
                     std::to_string(c.step));
        Image a(3, 1), b(3, 1), blank(3, 1);
        a.fill(static_cast<std::uint8_t>(c.a), 7, 7);
        b.fill(static_cast<std::uint8_t>(c.b), 7, 7);
        blank.fill(static_cast<std::uint8_t>(c.c), 7, 7);
        Image out = a;
        int randomTotal = 0;
        RenderTransitionStep(c.kind, c.step, a, b, blank, out, randomTotal);
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(out.row(0)[3 * x], c.expected);
            EXPECT_EQ(out.row(0)[3 * x + 1], 7);
        }
    }
}

// FadeOutIn: four steps fade A to the blank colour, step 5 is plain blank,
// four fade to B.
TEST(TransitionEffectsTest, FadeOutInPassesThroughThePlainBlankColour) {
    Image a(2, 2), b(2, 2), blank(2, 2);
    a.fill(200, 200, 200);
    b.fill(0, 0, 0);
    blank.fill(100, 100, 100);
    const int expected[] = {200, 180, 160, 140, 120, 100, 80, 60, 40, 20, 0};
    Image out = a;
    int randomTotal = 0;
    for (int step = 0; step <= kTransitionSteps; ++step) {
        RenderTransitionStep(TransitionKind::FadeOutIn, step, a, b, blank, out, randomTotal);
        Image plain(2, 2);
        const auto v = static_cast<std::uint8_t>(expected[step]);
        plain.fill(v, v, v);
        EXPECT_EQ(out, plain) << "step " << step;
    }
}

// Where each effect takes its pixels from, at sizes where truncation, the
// two kinds of rounding and the order of the arithmetic show.
TEST(TransitionEffectsTest, StepsTakeTheirPixelsFromTheRightPlaces) {
    using enum TransitionKind;
    const struct {
        TransitionKind kind;
        int width, height, step;
        bool alongRow;
        int line;
        std::string expected;
    } cases[] = {
        // w = trunc(1.5) = 1
        {LeftRight, 15, 4, 1, true, 0, "B0 A1-14"},
        // x = nearest(13.5) = 14, w = nearest(1.5) = 2, cut off at the edge
        {RightLeft, 15, 4, 1, true, 0, "A0-13 B14"},
        // 3 * 95 / 10 is exactly 28.5, so x = 28; w = nearest(66.5) = 66
        {RightLeft, 95, 2, 7, true, 1, "A0-27 B28-93 A94"},
        // (3 / 10) * 95 lies just above 28.5, so x = 29
        {MoveRightLeft2, 95, 2, 7, true, 1, "A0-28 B0-65"},
        // x = trunc(4.5) = 4
        {MoveLeftRight1, 15, 2, 3, true, 0, "B11-14 A0-10"},
        {MoveLeftRight2, 15, 2, 3, true, 0, "B0-3 A0-10"},
        // x = trunc(10.5) = 10
        {MoveRightLeft1, 15, 2, 3, true, 0, "A5-14 B0-4"},
        // h = nearest(1.5) = 2
        {UpDown, 2, 15, 1, false, 0, "B0-1 A2-14"},
        {DownUp, 2, 15, 1, false, 1, "A0-13 B14"},
        {MoveUpDown1, 2, 15, 3, false, 0, "B11-14 A0-10"},
        {MoveUpDown2, 2, 15, 3, false, 0, "B0-3 A0-10"},
        {MoveDownUp1, 2, 15, 3, false, 0, "A5-14 B0-4"},
        {MoveDownUp2, 2, 15, 3, false, 0, "A5-14 B10-14"},
        // dx = trunc(0.7 * 15) = 10, dy = trunc(0.7 * 11) = 7
        {FromUpLeft, 15, 11, 3, true, 0, "B10-14 A5-14"},
        {FromUpLeft, 15, 11, 3, false, 0, "B7-10 A4-10"},
        {FromUpRight, 15, 11, 3, true, 0, "A0-9 B0-4"},
        {FromUpRight, 15, 11, 3, false, 14, "B7-10 A4-10"},
        {FromBottomLeft, 15, 11, 3, true, 10, "B10-14 A5-14"},
        {FromBottomLeft, 15, 11, 3, false, 0, "A0-6 B0-3"},
        {FromBottomRight, 15, 11, 3, true, 10, "A0-9 B0-4"},
        {FromBottomRight, 15, 11, 3, false, 14, "A0-6 B0-3"},
        // w2 = 50: B's rectangle from x = 25, 50 wide; rows 1 and 2
        {Center1, 101, 4, 5, true, 1, "A0-24 B25-74 A75-100"},
        {Center1, 101, 4, 5, true, 0, "A0-100"},
        {Center1, 101, 4, 5, false, 25, "A0 B1-2 A3"},
        {Center2, 101, 4, 5, true, 2, "B0-24 A25-74 B75-100"},
        // All of 20 x 10 into the 10 x 5 rectangle at (5, 3): every other pixel.
        {CenterZoom1, 20, 10, 5, true, 3, "A0-4 B1 B3 B5 B7 B9 B11 B13 B15 B17 B19 A15-19"},
        {CenterZoom1, 20, 10, 5, false, 5, "A0-2 B1 B3 B5 B7 B9 A8-9"},
        {CenterZoom2, 20, 10, 5, true, 7, "B0-4 A1 A3 A5 A7 A9 A11 A13 A15 A17 A19 B15-19"},
        {CenterZoom2, 20, 10, 5, true, 8, "B0-19"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(TransitionKindNames()[static_cast<int>(c.kind)]) + " " +
                     std::to_string(c.width) + " x " + std::to_string(c.height) + " step " +
                     std::to_string(c.step));
        const Image out = StepFromA(c.kind, c.step, c.width, c.height);
        EXPECT_EQ(c.alongRow ? RowSources(out, c.line) : ColumnSources(out, c.line), c.expected);
    }
}

TEST(TransitionRandomTest, FollowsTheSequenceFromAZeroState) {
    ResetTransitionRandomForTesting();
    std::vector<std::uint32_t> small, large;
    for (int k = 0; k < 6; ++k) {
        small.push_back(TransitionRandom(100));
    }
    for (int k = 0; k < 4; ++k) {
        large.push_back(TransitionRandom(0xFFFFFFFFu));
    }
    EXPECT_EQ(small, (std::vector<std::uint32_t>{0, 3, 86, 20, 27, 67}));
    EXPECT_EQ(large, (std::vector<std::uint32_t>{1368768586, 694906231, 1598751576, 1828254909}));
}

// Two threads drawing at once get the one sequence between them, no value twice.
TEST(TransitionRandomTest, ThreadsShareOneSequence) {
    const int perThread = 20000;
    ResetTransitionRandomForTesting();
    std::vector<std::uint32_t> alone;
    for (int k = 0; k < 2 * perThread; ++k) {
        alone.push_back(TransitionRandom(0xFFFFFFFFu));
    }
    ResetTransitionRandomForTesting();
    std::vector<std::uint32_t> first, second;
    const auto draw = [&](std::vector<std::uint32_t>& values) {
        for (int k = 0; k < perThread; ++k) {
            values.push_back(TransitionRandom(0xFFFFFFFFu));
        }
    };
    std::thread one(draw, std::ref(first));
    std::thread two(draw, std::ref(second));
    one.join();
    two.join();
    first.insert(first.end(), second.begin(), second.end());
    std::sort(first.begin(), first.end());
    std::sort(alone.begin(), alone.end());
    EXPECT_EQ(first, alone);
}

// RandomPoints: per row, d draws of random(W); RandomBoxes: d pairs of
// random(W), random(H), low three bits cleared. Both take their draws from the
// process's sequence in order, and leave it where single draws would.
TEST(TransitionRandomTest, RandomEffectsDrawFromTheSharedSequence) {
    const int width = 32, height = 24;
    const Image a = TaggedImage(width, height, kTagA);
    const Image b = TaggedImage(width, height, kTagB);
    const Image blank = BlankImage(width, height);

    // (step, expected total): points nearest(i * 32 * i / 10), blocks of
    // (768 div 64 = 12) nearest(12 * i * i / 10).
    const struct {
        TransitionKind kind;
        std::vector<std::pair<int, int>> steps;
    } cases[] = {
        {TransitionKind::RandomPoints, {{0, 0}, {1, 3}, {3, 29}}},
        {TransitionKind::RandomBoxes, {{0, 0}, {1, 1}, {3, 11}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(TransitionKindNames()[static_cast<int>(c.kind)]));
        ResetTransitionRandomForTesting();
        Image out = a;
        int randomTotal = 0;
        for (const auto& [step, total] : c.steps) {
            RenderTransitionStep(c.kind, step, a, b, blank, out, randomTotal);
            EXPECT_EQ(randomTotal, total);
        }
        const std::uint32_t nextDraw = TransitionRandom(0xFFFFFFFFu);

        ResetTransitionRandomForTesting();
        Image expected = a;
        int placed = 0;
        for (const auto& [step, total] : c.steps) {
            const int more = total - placed;
            placed = total;
            if (c.kind == TransitionKind::RandomPoints) {
                for (int y = 0; y < height; ++y) {
                    for (int k = 0; k < more; ++k) {
                        const int x = static_cast<int>(TransitionRandom(width));
                        std::copy_n(b.row(y) + 3 * x, 3, expected.row(y) + 3 * x);
                    }
                }
            } else {
                for (int k = 0; k < more; ++k) {
                    const int x = static_cast<int>(TransitionRandom(width) & ~7u);
                    const int y = static_cast<int>(TransitionRandom(height) & ~7u);
                    for (int r = y; r < y + 8; ++r) {
                        std::copy_n(b.row(r) + 3 * x, 24, expected.row(r) + 3 * x);
                    }
                }
            }
        }
        EXPECT_EQ(out, expected);
        EXPECT_NE(out, a);
        EXPECT_EQ(nextDraw, TransitionRandom(0xFFFFFFFFu));
    }
}

// Under 64 pixels there is no whole block to place: every step stays A and
// nothing is drawn from the random source.
TEST(TransitionRandomTest, RandomBoxesOnATinyPicturePlacesNothing) {
    const Image a = TaggedImage(7, 9, kTagA);
    const Image b = TaggedImage(7, 9, kTagB);
    ResetTransitionRandomForTesting();
    Image out = a;
    int randomTotal = 0;
    for (int step = 1; step < kTransitionSteps; ++step) {
        RenderTransitionStep(TransitionKind::RandomBoxes, step, a, b, BlankImage(7, 9), out,
                             randomTotal);
        EXPECT_EQ(out, a) << "step " << step;
    }
    EXPECT_EQ(randomTotal, 0);
    EXPECT_EQ(TransitionRandom(100), 0u);
}

TEST(TransitionEffectsTest, EmptyPicturesAreLeftAloneAndSizesMustAgree) {
    for (const auto& [width, height] : {std::pair{0, 0}, {0, 5}, {5, 0}}) {
        const Image empty(width, height);
        for (int k = 0; k < kTransitionKindCount; ++k) {
            Image out = empty;
            int randomTotal = 0;
            for (int step = 0; step <= kTransitionSteps; ++step) {
                RenderTransitionStep(static_cast<TransitionKind>(k), step, empty, empty, empty, out,
                                     randomTotal);
            }
            EXPECT_EQ(out, empty);
        }
    }

    const Image small(4, 3), large(5, 3);
    Image out(4, 3);
    int randomTotal = 0;
    try {
        RenderTransitionStep(TransitionKind::LeftRight, 1, small, large, small, out, randomTotal);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("4 x 3"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("5 x 3"), std::string::npos) << error.what();
    }
    EXPECT_THROW(
        RenderTransitionStep(TransitionKind::LeftRight, 11, small, small, small, out, randomTotal),
        Error);
}

}  // namespace
}  // namespace rw
