#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/base/bytes.h"
#include "core/codecs/animated_gif_encoder.h"
#include "core/gif/gif_project.h"

namespace rw {

inline constexpr int kGifMinDelay = 40;
inline constexpr int kGifMaxDelay = 5000;
inline constexpr int kAviMinDelay = 40;
inline constexpr int kAviMaxDelay = 1000;

// "The frame delay should be 40...5000 millisecond.\r\nPut the correct value."
// (with "\n" for "\r\n") when d is outside 40..5000; nothing otherwise.
std::optional<std::string> GifDelayProblem(int delayMs);
// "The frame delay value must be\nbetween 40 and 1000 milliseconds." when d
// is outside 40..1000.
std::optional<std::string> AviDelayProblem(int delayMs);

// trunc(d / 10): 505 -> 50.
int GifDelayHundredths(int delayMs);
// trunc(1000 / d): 300 -> 3, 45 -> 22.
int AviRateForDelay(int delayMs);

// Project positions in output order: 0..n-1 forward, n-1..0 backward.
std::vector<int> OutputPositions(int count, bool backward);

// The path last chosen in the Open GIF dialog with its extension changed to
// ".gif"; ".gif" when none was chosen.
std::string ProposedGifName(const std::string& lastOpenGifPath);

// Builds the project's animation in output order: each position whose frame
// file exists composed on the global canvas at its offsets (ComposeFrame),
// delay GifDelayHundredths(project.frameDelay()). Missing frame files are left
// out. `beforeItem` runs before each output position (index k). Throws
// rw::Error for a delay out of range (GifDelayProblem's text), an empty
// canvas, or when no frame file exists.
Bytes BuildProjectGif(const GifProject& project, const AnimatedGifOptions& options,
                      const BeforeItem& beforeItem);

// "Image000001" style base name of split file k (0-based): "Image" +
// GifProject::SixDigitNumber(k + 1).
std::string SplitBaseName(int position);

}  // namespace rw
