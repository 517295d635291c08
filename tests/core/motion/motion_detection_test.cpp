#include "core/motion/motion_detection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "test_image.h"

namespace rw {
namespace {

using std::chrono::milliseconds;
using test::Bgr;
using test::PixelAt;
using test::SetPixel;

constexpr Bgr kBlack{0, 0, 0};
constexpr Bgr kWhite{255, 255, 255};
constexpr Bgr kRed{0, 0, 255};

Image Filled(int width, int height, Bgr colour) {
    Image image(width, height);
    image.fill(colour.blue, colour.green, colour.red);
    return image;
}

// A black 10 x 10 picture with its first `whitePixels` pixels white: against
// the black picture it scores exactly 1 - whitePixels / 100.
Image WithWhitePixels(int whitePixels) {
    Image image(10, 10);
    for (int i = 0; i < whitePixels; ++i) {
        SetPixel(image, i % 10, i / 10, kWhite);
    }
    return image;
}

TEST(SimilarityScoreTest, ScoresHandComputedPairs) {
    // Only the shared top-left 2 x 2 counts: A's third column and B's third
    // row are white, the shared area differs in one pixel.
    Image wide(3, 2);
    Image tall(2, 3);
    for (int y = 0; y < 2; ++y) {
        SetPixel(wide, 2, y, kWhite);
    }
    for (int x = 0; x < 2; ++x) {
        SetPixel(tall, x, 2, kWhite);
    }
    SetPixel(wide, 0, 0, kWhite);

    // Grey in whole numbers: (21*100 + 71*50 + 8*10) div 100 = 57 against 0,
    // and 21*255 div 100 = 53 against 71*255 div 100 = 181.
    Image left(2, 1);
    Image right(2, 1);
    SetPixel(left, 0, 0, {10, 50, 100});
    SetPixel(left, 1, 0, {0, 0, 255});
    SetPixel(right, 1, 0, {0, 255, 0});

    const struct {
        const char* name;
        Image a;
        Image b;
        double score;
    } cases[] = {
        {"identical", test::PatternImage(7, 5), test::PatternImage(7, 5), 1.0},
        {"black against white", Filled(3, 2, kBlack), Filled(3, 2, kWhite), 0.0},
        {"only the shared area", wide, tall, 0.75},
        {"whole-number grey", left, right, 1.0 - (57 / 255.0 + 128 / 255.0) / 2},
        {"empty first", Image(), Filled(2, 2, kBlack), 0.0},
        {"empty second", Filled(2, 2, kBlack), Image(), 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SimilarityScore(c.a, c.b), c.score);
        EXPECT_EQ(SimilarityScore(c.b, c.a), c.score);
    }
    EXPECT_NEAR(SimilarityScore(left, right), 0.637254902, 1e-9);
}

// The differences are added one pixel at a time, row by row from the top:
// the result is that sum's, to the last bit, on pictures with runs of equal
// pixels and rows of every width.
TEST(SimilarityScoreTest, AddsThePixelSharesInRowOrder) {
    for (const int width : {1, 7, 8, 9, 17, 63}) {
        SCOPED_TRACE(width);
        const int height = 9;
        const Image a = test::PatternImage(width, height);
        Image b = test::PatternImage(width, height, 3);
        for (int y = 0; y < height; y += 2) {
            for (int x = 0; x < width / 2; ++x) {
                SetPixel(b, x, y, PixelAt(a, x, y));
            }
        }
        double sum = 0.0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Bgr p = PixelAt(a, x, y);
                const Bgr q = PixelAt(b, x, y);
                const int greyA = (21 * p.red + 71 * p.green + 8 * p.blue) / 100;
                const int greyB = (21 * q.red + 71 * q.green + 8 * q.blue) / 100;
                sum += (greyA > greyB ? greyA - greyB : greyB - greyA) / 255.0;
            }
        }
        EXPECT_EQ(SimilarityScore(a, b), 1.0 - sum / (width * height));
    }
}

class MotionDetectorTest : public ::testing::Test {
protected:
    // Frame i of a 10 frames a second stream.
    static MotionDetector::Clock::time_point At(int frame) {
        return MotionDetector::Clock::time_point{} + std::chrono::hours(1) +
               milliseconds(100) * frame;
    }

    // Feeds `pictures` as frames first, first + 1, ... and returns the steps.
    std::vector<MotionDetector::Step> Feed(MotionDetector& detector, int first,
                                           const std::vector<const Image*>& pictures) {
        std::vector<MotionDetector::Step> steps;
        for (const Image* picture : pictures) {
            steps.push_back(detector.frame(*picture, At(first++)));
        }
        return steps;
    }

    static std::vector<const Image*> Repeat(const Image& picture, int count) {
        return std::vector<const Image*>(count, &picture);
    }

    static std::vector<const Image*> Alternate(const Image& a, const Image& b, int count) {
        std::vector<const Image*> pictures;
        for (int i = 0; i < count; ++i) {
            pictures.push_back(i % 2 == 0 ? &a : &b);
        }
        return pictures;
    }

    const Image black_ = WithWhitePixels(0);
    const Image moved_ = WithWhitePixels(20);  // 0.8 against black
};

TEST_F(MotionDetectorTest, FirstFrameAfterAStartIsComparedWithItself) {
    MotionDetector detector;
    detector.start();
    MotionDetector::Step step = detector.frame(moved_, At(0));
    EXPECT_EQ(step.score, 1.0);
    EXPECT_EQ(step.mode, MotionMode::Pause);
    EXPECT_FALSE(step.write);
    EXPECT_FALSE(step.blockStarted);
    EXPECT_FALSE(detector.periodRunning());
    EXPECT_TRUE(detector.learning());
    EXPECT_EQ(detector.scoreSum(), 1.0);
    EXPECT_EQ(detector.scoreCount(), 1);

    // After a new start the frame before does not count.
    detector.start();
    step = detector.frame(black_, At(1));
    EXPECT_EQ(step.score, 1.0);
    EXPECT_EQ(detector.scoreCount(), 1);
    EXPECT_EQ(detector.frame(moved_, At(2)).score, 0.8);
}

// Learning starts its 5 s at the first frame that fires (the second: any
// score is below the growing sum), and the threshold is the mean of every
// score before its end, the first frame's 1.0 included.
TEST_F(MotionDetectorTest, LearningFixesTheThresholdAtTheMeanOfItsScores) {
    MotionDetector detector;
    detector.start();
    const std::vector<MotionDetector::Step> steps =
        Feed(detector, 0, Alternate(black_, moved_, 51));
    EXPECT_EQ(steps[0].mode, MotionMode::Pause);
    double sum = 0.0;
    for (const MotionDetector::Step& step : steps) {
        sum += step.score;
        EXPECT_FALSE(step.write);
        EXPECT_FALSE(step.blockStarted);
    }
    EXPECT_EQ(steps[1].mode, MotionMode::Learning);
    EXPECT_EQ(steps[50].mode, MotionMode::Learning);
    EXPECT_EQ(detector.scoreSum(), sum);
    EXPECT_EQ(detector.scoreCount(), 51);

    // Frame 51 is 5 s after frame 1: the period ends before it is scored.
    EXPECT_FALSE(detector.endPeriodIfDue(At(51) - milliseconds(1)));
    EXPECT_TRUE(detector.endPeriodIfDue(At(51)));
    EXPECT_FALSE(detector.learning());
    EXPECT_FALSE(detector.periodRunning());
    EXPECT_EQ(detector.mode(), MotionMode::Pause);
    EXPECT_EQ(detector.scoreSum(), sum / 51);
    EXPECT_NEAR(detector.scoreSum(), (1.0 + 50 * 0.8) / 51, 1e-12);
    EXPECT_FALSE(detector.endPeriodIfDue(At(60)));
}

// Lasting motion after learning: blocks of exactly 5 s, each frame of them
// written, the frame that fires a block included, back to back. Nothing is
// written while learning or in Pause, and a block goes on to its end even
// when the scene stands still.
TEST_F(MotionDetectorTest, RecordsBlocksOfFiveSecondsBackToBack) {
    MotionDetector detector;
    detector.start();
    Feed(detector, 0, Alternate(black_, moved_, 51));  // threshold (1 + 50 * 0.8) / 51

    std::vector<const Image*> pictures = Alternate(moved_, black_, 100);  // frames 51..150
    const std::vector<const Image*> still = Repeat(black_, 60);           // frames 151..210
    pictures.insert(pictures.end(), still.begin(), still.end());
    const std::vector<MotionDetector::Step> steps = Feed(detector, 51, pictures);

    std::vector<int> written;
    std::vector<int> fired;
    for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
        if (steps[i].write) {
            written.push_back(51 + i);
            EXPECT_EQ(steps[i].mode, MotionMode::Recording);
        } else {
            EXPECT_EQ(steps[i].mode, MotionMode::Pause);
        }
        if (steps[i].blockStarted) {
            fired.push_back(51 + i);
        }
    }
    // Frame 51 fires the first block (to 101), frame 101 the second (to 151);
    // frame 151 stands still and ends in Pause.
    std::vector<int> expectedWritten;
    for (int frame = 51; frame < 151; ++frame) {
        expectedWritten.push_back(frame);
    }
    EXPECT_EQ(fired, (std::vector<int>{51, 101}));
    EXPECT_EQ(written, expectedWritten);
}

TEST_F(MotionDetectorTest, StillSceneLearnsOneAndAScoreEqualToTheThresholdDoesNotFire) {
    MotionDetector detector;
    detector.start();
    Feed(detector, 0, Repeat(black_, 52));
    EXPECT_FALSE(detector.learning());
    EXPECT_EQ(detector.scoreSum(), 1.0);

    const std::vector<MotionDetector::Step> steps = Feed(detector, 52, Repeat(black_, 20));
    for (const MotionDetector::Step& step : steps) {
        EXPECT_EQ(step.score, 1.0);
        EXPECT_FALSE(step.write);
    }
    const MotionDetector::Step step = detector.frame(WithWhitePixels(1), At(72));
    EXPECT_EQ(step.score, 0.99);
    EXPECT_TRUE(step.blockStarted);
    EXPECT_TRUE(step.write);

    // The block runs its 5 s although the scene stands still again.
    const std::vector<MotionDetector::Step> after = Feed(detector, 73, Repeat(black_, 60));
    for (int i = 0; i < static_cast<int>(after.size()); ++i) {
        SCOPED_TRACE(73 + i);
        EXPECT_EQ(after[i].write, 73 + i < 122);
        EXPECT_FALSE(after[i].blockStarted);
    }
}

// The margin lowers the learned threshold (1.0 for a still scene here) but
// plays no part in learning, where the score is held against the sum.
TEST_F(MotionDetectorTest, MarginLowersTheThresholdAfterLearningOnly) {
    const struct {
        double margin;
        int whitePixels;
        bool fires;
    } cases[] = {
        {0.0, 1, true},  {0.1, 5, false},  {0.1, 10, false},
        {0.1, 11, true}, {0.5, 40, false}, {0.5, 60, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "margin " << c.margin << ", " << c.whitePixels);
        MotionDetector detector(c.margin);
        EXPECT_EQ(detector.margin(), c.margin);
        detector.start();
        Feed(detector, 0, Repeat(black_, 52));
        ASSERT_FALSE(detector.learning());
        const MotionDetector::Step step = detector.frame(WithWhitePixels(c.whitePixels), At(52));
        EXPECT_EQ(step.blockStarted, c.fires);
        EXPECT_EQ(step.write, c.fires);
    }

    MotionDetector detector(1.5);
    detector.start();
    Feed(detector, 0, Repeat(black_, 1));
    EXPECT_EQ(detector.frame(black_, At(1)).mode, MotionMode::Learning);
}

// A start during a recording block leaves the block's period running: nothing
// more is written, and its end ends the new learning with the scores so far.
TEST_F(MotionDetectorTest, StartDuringABlockLearnsUntilTheBlockEnds) {
    MotionDetector detector;
    detector.start();
    Feed(detector, 0, Repeat(black_, 52));
    ASSERT_TRUE(detector.frame(moved_, At(52)).blockStarted);  // ends at frame 102

    detector.start();
    EXPECT_EQ(detector.mode(), MotionMode::Recording);
    EXPECT_TRUE(detector.periodRunning());
    const std::vector<MotionDetector::Step> steps =
        Feed(detector, 53, Alternate(moved_, black_, 49));
    EXPECT_EQ(steps[0].mode, MotionMode::Recording);  // 1.0 against itself fires nothing
    double sum = 0.0;
    for (const MotionDetector::Step& step : steps) {
        sum += step.score;
        EXPECT_FALSE(step.write);
        EXPECT_FALSE(step.blockStarted);
    }
    EXPECT_EQ(steps[1].mode, MotionMode::Learning);
    EXPECT_EQ(detector.scoreCount(), 49);
    EXPECT_TRUE(detector.endPeriodIfDue(At(102)));
    EXPECT_FALSE(detector.learning());
    EXPECT_EQ(detector.mode(), MotionMode::Pause);
    EXPECT_EQ(detector.scoreSum(), sum / 49);
    EXPECT_NEAR(detector.scoreSum(), (1.0 + 48 * 0.8) / 49, 1e-12);
}

// A period that ends before the new learning scored anything: learning goes
// on, and its own period begins at the next frame that fires.
TEST_F(MotionDetectorTest, PeriodEndingBeforeAnyNewScoreKeepsLearning) {
    MotionDetector detector;
    detector.start();
    Feed(detector, 0, Repeat(black_, 10));  // learning period from frame 1 to 51
    detector.start();
    EXPECT_TRUE(detector.endPeriodIfDue(At(51)));
    EXPECT_TRUE(detector.learning());
    EXPECT_EQ(detector.scoreSum(), 0.0);
    EXPECT_EQ(detector.scoreCount(), 0);
    EXPECT_EQ(detector.mode(), MotionMode::Pause);
    EXPECT_FALSE(detector.periodRunning());

    EXPECT_EQ(detector.frame(black_, At(60)).mode, MotionMode::Pause);
    const MotionDetector::Step step = detector.frame(moved_, At(61));
    EXPECT_EQ(step.mode, MotionMode::Learning);
    EXPECT_FALSE(step.write);
    EXPECT_FALSE(detector.endPeriodIfDue(At(110)));
    EXPECT_TRUE(detector.endPeriodIfDue(At(111)));
    EXPECT_EQ(detector.scoreSum(), (1.0 + 0.8) / 2);
}

// The graph of a 16 x 17 view is 10 x 11: a score's bar starts at row
// trunc(10 * (score - 0.95) / 0.04) and never reaches the last row.
TEST(MotionGraphTest, DrawsTheScoreBarInTheNewColumn) {
    const struct {
        double score;
        int firstRow;  // 10: no bar
    } cases[] = {
        {1.0, 10}, {0.99, 10}, {0.97, 5}, {0.969, 4}, {0.9625, 3}, {0.95, 0}, {0.2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        Image graph;
        AdvanceMotionGraph(graph, 16, 17, c.score);
        ASSERT_EQ(graph.width(), 10);
        ASSERT_EQ(graph.height(), 11);
        for (int y = 0; y < 11; ++y) {
            SCOPED_TRACE(y);
            EXPECT_EQ(PixelAt(graph, 9, y), y >= c.firstRow && y < 10 ? kWhite : kBlack);
            EXPECT_EQ(PixelAt(graph, 8, y), kBlack);
        }
    }
}

TEST(MotionGraphTest, ShiftsThePictureOneColumnLeft) {
    const Image before = test::PatternImage(10, 11);
    Image graph = before;
    AdvanceMotionGraph(graph, 16, 17, 1.0);
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 9; ++x) {
            ASSERT_EQ(PixelAt(graph, x, y), PixelAt(before, x + 1, y)) << x << ", " << y;
        }
        EXPECT_EQ(PixelAt(graph, 9, y), kBlack);
    }

    AdvanceMotionGraph(graph, 16, 17, 0.95);
    AdvanceMotionGraph(graph, 16, 17, 1.0);
    EXPECT_EQ(PixelAt(graph, 8, 0), kWhite);
    EXPECT_EQ(PixelAt(graph, 9, 0), kBlack);
}

TEST(MotionGraphTest, NewViewSizeStartsABlackGraph) {
    Image graph = test::PatternImage(10, 11);
    AdvanceMotionGraph(graph, 17, 17, 1.0);
    EXPECT_EQ(graph, Image(11, 11));

    for (const auto& [width, height] : {std::pair{6, 20}, std::pair{20, 6}, std::pair{3, 3}}) {
        AdvanceMotionGraph(graph, width, height, 0.5);
        EXPECT_TRUE(graph.isEmpty()) << width << " x " << height;
    }
}

// The threshold's row is red in the new column, over the bar; a threshold
// beyond the graph's range marks its nearest edge.
TEST(MotionGraphTest, MarksTheThresholdRowInRed) {
    const struct {
        double threshold;
        int row;
    } cases[] = {
        {0.97, 5}, {0.95, 0}, {0.99, 10}, {1.0, 10}, {0.9, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threshold);
        Image graph;
        AdvanceMotionGraph(graph, 16, 17, 0.95, c.threshold);
        for (int y = 0; y < 11; ++y) {
            const Bgr expected = y == c.row ? kRed : y < 10 ? kWhite : kBlack;
            EXPECT_EQ(PixelAt(graph, 9, y), expected) << y;
        }
    }
}

}  // namespace
}  // namespace rw
