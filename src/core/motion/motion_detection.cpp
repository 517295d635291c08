#include "core/motion/motion_detection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/base/sanitizer_build.h"

namespace rw {
namespace {

// d / 255.0 for every byte difference d: the very doubles the division gives,
// looked up instead of divided per pixel.
const std::array<double, 256> kDifferenceShares = [] {
    std::array<double, 256> shares{};
    for (int d = 0; d < 256; ++d) {
        shares[d] = d / 255.0;
    }
    return shares;
}();

// |greyA - greyB| of `width` BGR pixels into `out`: whole-number work the
// compiler vectorises. Taking the three bytes of each pixel apart needs byte
// shuffles the baseline x86-64 instruction set lacks, so an AVX2 version is
// built beside the plain one and picked at load time where the processor has it.
// Not under ThreadSanitizer: the picking runs while the program is loaded, before
// the sanitizer's runtime is set up, and its instrumented code crashes there.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(RW_THREAD_SANITIZER)
__attribute__((target_clones("avx2", "default")))
#endif
void GreyDifferences(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b,
                     std::size_t width, std::uint8_t* __restrict out) {
    for (std::size_t x = 0; x < width; ++x) {
        const unsigned greyA = (21u * a[3 * x + 2] + 71u * a[3 * x + 1] + 8u * a[3 * x]) / 100u;
        const unsigned greyB = (21u * b[3 * x + 2] + 71u * b[3 * x + 1] + 8u * b[3 * x]) / 100u;
        out[x] = static_cast<std::uint8_t>(greyA > greyB ? greyA - greyB : greyB - greyA);
    }
}

// Adds the shares of one row's differences to `sum` one by one, left to
// right. A difference of 0 adds +0.0, which leaves a sum >= 0 as it is, so a
// run of eight zeros is passed over without changing a bit of the result.
double AddRowShares(double sum, const std::uint8_t* differences, int width) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, differences + x, sizeof eight);
        if (eight == 0) {
            continue;
        }
        for (int k = 0; k < 8; ++k) {
            sum += kDifferenceShares[differences[x + k]];
        }
    }
    for (; x < width; ++x) {
        sum += kDifferenceShares[differences[x]];
    }
    return sum;
}

void SetPixel(Image& image, int x, int y, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    std::uint8_t* p = image.row(y) + 3 * static_cast<std::size_t>(x);
    p[0] = blue;
    p[1] = green;
    p[2] = red;
}

// The graph row of a score: trunc((height - 1) * (score - 0.95) / 0.04),
// clamped into -1 .. height so that far-off scores stay in int range.
int GraphRow(int height, double score) {
    const double row = std::trunc((height - 1) * (score - 0.95) / 0.04);
    if (std::isnan(row)) {
        return height;
    }
    return static_cast<int>(std::clamp(row, -1.0, static_cast<double>(height)));
}

}  // namespace

double SimilarityScore(const Image& a, const Image& b) {
    if (a.isEmpty() || b.isEmpty()) {
        return 0.0;
    }
    const int width = std::min(a.width(), b.width());
    const int height = std::min(a.height(), b.height());
    std::vector<std::uint8_t> differences(static_cast<std::size_t>(width));
    double sum = 0.0;
    for (int y = 0; y < height; ++y) {
        GreyDifferences(a.row(y), b.row(y), static_cast<std::size_t>(width), differences.data());
        sum = AddRowShares(sum, differences.data(), width);
    }
    return 1.0 - sum / (static_cast<double>(width) * height);
}

MotionDetector::MotionDetector(double margin) : margin_(margin) {}

void MotionDetector::start() {
    hasPrevious_ = false;
    scoreSum_ = 0.0;
    learning_ = true;
    scoreCount_ = 0;
}

MotionDetector::Step MotionDetector::frame(const Image& picture, Clock::time_point now) {
    endPeriodIfDue(now);

    Step step;
    // The first frame after a start is both frames of the pair.
    step.score = SimilarityScore(hasPrevious_ ? previous_ : picture, picture);
    previous_ = picture;  // same size: copied into the buffer already there
    hasPrevious_ = true;

    if (!periodRunning_ || learning_) {
        if (learning_) {
            scoreSum_ += step.score;
            ++scoreCount_;
        }
        // While learning the sum only grows, so the plain comparison applies;
        // the margin lowers the learned threshold.
        const double limit = learning_ ? scoreSum_ : scoreSum_ - margin_;
        if (step.score < limit) {
            if (!periodRunning_) {
                periodRunning_ = true;
                periodEnd_ = now + kPeriod;
            }
            const MotionMode before = mode_;
            mode_ = learning_ ? MotionMode::Learning : MotionMode::Recording;
            step.blockStarted = mode_ == MotionMode::Recording && before != MotionMode::Recording;
        }
    }
    step.mode = mode_;
    step.write = periodRunning_ && !learning_;
    return step;
}

bool MotionDetector::endPeriodIfDue(Clock::time_point now) {
    if (!periodRunning_ || now < periodEnd_) {
        return false;
    }
    if (learning_ && scoreCount_ > 0) {
        learning_ = false;
        scoreSum_ /= scoreCount_;
    }
    mode_ = MotionMode::Pause;
    periodRunning_ = false;
    return true;
}

void AdvanceMotionGraph(Image& graph, int viewWidth, int viewHeight, double score,
                        std::optional<double> threshold) {
    const int width = viewWidth - 6;
    const int height = viewHeight - 6;
    if (width <= 0 || height <= 0) {
        graph = Image();
        return;
    }
    if (graph.width() != width || graph.height() != height) {
        graph = Image(width, height);
    }
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = graph.row(y);
        std::memmove(row, row + 3, rowBytes - 3);
        std::memset(row + rowBytes - 3, 0, 3);
    }
    const int last = width - 1;
    for (int y = std::max(GraphRow(height, score), 0); y < height - 1; ++y) {
        SetPixel(graph, last, y, 255, 255, 255);
    }
    if (threshold) {
        // Kept inside the picture: a threshold of 0.99 or more, above every
        // bar, marks the bottom row, one of 0.95 or less the top.
        const int y = std::clamp(GraphRow(height, *threshold), 0, height - 1);
        SetPixel(graph, last, y, 0, 0, 255);
    }
}

}  // namespace rw
