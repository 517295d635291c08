/*
 * Checks GIF and AVI frame delays, converts them to GIF hundredths and AVI frame rates, orders
 * project positions for output, and builds the project's animated GIF. BuildProjectGif validates
 * the delay and canvas, then feeds each existing frame file, composed on the canvas, to the
 * encoder in output order.
 */
#include "core/gif/gif_output.h"

#include <filesystem>

#include "core/base/error.h"

namespace rw {

std::optional<std::string> GifDelayProblem(int delayMs) {
    // Both bounds are inclusive: 40 and 5000 are accepted.
    if (delayMs < kGifMinDelay || delayMs > kGifMaxDelay) {
        return "The frame delay should be 40...5000 millisecond.\nPut the correct value.";
    }
    return std::nullopt;
}

std::optional<std::string> AviDelayProblem(int delayMs) {
    if (delayMs < kAviMinDelay || delayMs > kAviMaxDelay) {
        return "The frame delay value must be\nbetween 40 and 1000 milliseconds.";
    }
    return std::nullopt;
}

int GifDelayHundredths(int delayMs) {
    return delayMs / 10;
}

int AviRateForDelay(int delayMs) {
    // Guards the division below against zero. A delay above 1000 gives a rate of 0, for example
    // 1500 gives 0.
    if (delayMs <= 0) {
        throw Error("The frame delay must be above 0 milliseconds, not " + std::to_string(delayMs) +
                    ".");
    }
    return 1000 / delayMs;
}

// A count of 0 or less gives no positions. For example, count 3 backward gives 2, 1, 0.
std::vector<int> OutputPositions(int count, bool backward) {
    std::vector<int> positions;
    for (int k = 0; k < count; ++k) {
        positions.push_back(backward ? count - 1 - k : k);
    }
    return positions;
}

std::string ProposedGifName(const std::string& lastOpenGifPath) {
    return std::filesystem::path(lastOpenGifPath).replace_extension(".gif").string();
}

Bytes BuildProjectGif(const GifProject& project, const AnimatedGifOptions& options,
                      const BeforeItem& beforeItem) {
    // The delay is checked before the canvas, so a bad delay is reported even when the canvas is
    // also empty.
    if (const auto problem = GifDelayProblem(project.frameDelay())) {
        throw Error(*problem);
    }
    project.requireCanvas();
    AnimatedGifEncoder encoder(project.globalWidth(), project.globalHeight(), options);
    const int delay = GifDelayHundredths(project.frameDelay());
    const std::vector<int> positions = OutputPositions(project.count(), project.backward());
    for (std::size_t k = 0; k < positions.size(); ++k) {
        if (beforeItem) {
            // Receives the output index k, not the project position, and runs even when that
            // frame's file turns out to be missing.
            beforeItem(static_cast<int>(k));
        }
        if (std::filesystem::exists(project.frameFile(positions[k]))) {
            encoder.add(project.ComposeFrame(positions[k]), delay);
        }
    }
    // Checked only after the loop, since any file may be missing; with no frames, finish() is
    // never called.
    if (encoder.frameCount() == 0) {
        throw Error("The GIF animation has no frames: none of its image files exists.");
    }
    return encoder.finish();
}

std::string SplitBaseName(int position) {
    // Numbering starts at 1, so position 0 gives SixDigitNumber(1).
    return "Image" + GifProject::SixDigitNumber(position + 1);
}

}  // namespace rw
