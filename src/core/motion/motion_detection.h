#pragma once

#include <chrono>
#include <optional>

#include "core/image/image.h"

namespace rw {

// How alike two pictures are, 0.0 to 1.0: over the top-left area both share,
// the mean of |greyA - greyB| / 255 subtracted from 1, with
// grey = (21 R + 71 G + 8 B) div 100 in whole numbers and the differences
// summed in double precision row by row. Identical pictures give exactly 1.0,
// black against white 0.0; an empty picture gives 0.0.
double SimilarityScore(const Image& a, const Image& b);

enum class MotionMode { Pause, Learning, Recording };

// The motion detector's rules, frame by frame, on a clock its caller gives.
// After a start it learns how alike consecutive frames of the quiet scene are
// (a learning period of kPeriod from the first frame that fires), then a
// frame pair less alike than the learned mean starts a recording block of
// exactly kPeriod; every frame of a block is written, and a block that ends
// lets the next frame fire at once, so lasting motion gives back-to-back
// blocks with no frame lost. Not thread-safe.
class MotionDetector {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kPeriod{5000};

    // `margin` >= 0: detection fires only when the score is below the
    // threshold less the margin (0 is the plain rule: strictly below it).
    explicit MotionDetector(double margin = 0.0);

    // A new start: both frame buffers are filled by the next frame, learning
    // begins afresh (sum 0, count 0). A period still running goes on: it ends
    // the new learning period early when it is due. When it ends before the
    // new learning has scored a frame there is nothing to average: learning
    // then stays on with its sum at 0, and its own period begins at the next
    // frame that fires.
    void start();

    struct Step {
        double score = 1.0;
        MotionMode mode = MotionMode::Pause;  // after this frame
        bool write = false;                   // append this frame to the movie
        bool blockStarted = false;            // this frame fired a recording block
    };
    // One frame at `now`: first the running period ends when it is due, then
    // the frame goes into the buffers, is scored against the frame before it
    // and detection runs (only outside a recording block).
    Step frame(const Image& picture, Clock::time_point now);

    // Ends the running period when it is due at `now` (the period timer's
    // event): a learning period fixes the threshold at the mean of its scores;
    // either kind returns to Pause. Returns whether a period ended.
    bool endPeriodIfDue(Clock::time_point now);

    MotionMode mode() const { return mode_; }
    bool learning() const { return learning_; }
    bool periodRunning() const { return periodRunning_; }
    // While learning the sum of the scores; afterwards the threshold.
    double scoreSum() const { return scoreSum_; }
    int scoreCount() const { return scoreCount_; }
    double margin() const { return margin_; }
    // Takes effect from the next frame; a period running goes on.
    void setMargin(double margin) { margin_ = margin; }

private:
    // Only the frame before is kept: it is scored against the new one, then
    // overwritten by it in place.
    Image previous_;
    bool hasPrevious_ = false;
    Clock::time_point periodEnd_{};
    double margin_;
    MotionMode mode_ = MotionMode::Pause;
    bool learning_ = false;
    bool periodRunning_ = false;
    double scoreSum_ = 0.0;
    int scoreCount_ = 0;
};

// Advances the similarity graph drawn in a view of viewWidth x viewHeight: the
// graph picture is (viewWidth - 6) x (viewHeight - 6), made afresh in black
// when it is not that size; it moves one pixel left, and the new rightmost
// column gets a white bar from row trunc((Hp - 1) * (score - 0.95) / 0.04) to
// the bottom (so 0.99 or more draws nothing and 0.95 or less the whole
// column). With a threshold, the row of that score in the new column is drawn
// in red (on the nearest edge when it lies beyond the graph), so the columns
// together show where the threshold lies.
void AdvanceMotionGraph(Image& graph, int viewWidth, int viewHeight, double score,
                        std::optional<double> threshold = std::nullopt);

}  // namespace rw
