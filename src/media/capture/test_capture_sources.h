#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "media/capture/capture_clock.h"
#include "media/capture/capture_device.h"

namespace rw::media {

// What tests change in the test sources: the clock (the real one when unset),
// and a number of pictures after which the source behaves as an unplugged
// camera: the stream ends and the error callback gets the vanished-device text.
struct TestSourceHooks {
    std::shared_ptr<CaptureClock> clock;
    std::optional<int> vanishAfterFrames;
};

// The hooks OpenCaptureDevice gives the test sources it opens from now on, for
// tests that reach them through the device list (a window's). Not thread-safe:
// set them before opening.
void SetTestSourceHooks(TestSourceHooks hooks);
const TestSourceHooks& CurrentTestSourceHooks();

// The sizes the test pattern offers; it starts at the second.
inline const std::vector<FrameSize> kTestPatternSizes = {
    {320, 240}, {640, 480}, {1280, 720}, {1920, 1080}};
inline constexpr double kTestPatternRate = 30;

inline constexpr const char* kTestPatternName = "Reelwright test pattern 1.0.0";

// The moving test pattern (see TestPatternPainter) at `framesPerSecond`.
std::unique_ptr<CaptureDevice> OpenTestPatternSource(const TestSourceHooks& hooks,
                                                     double framesPerSecond = kTestPatternRate);

// The name of a video file source: "Test video FILE-NAME 1.0.0".
std::string VideoFileSourceName(const std::filesystem::path& file);

// A video file looping as a camera, at the file's own size and frame rate (25
// when it states none). Throws rw::Error when the file cannot be read.
std::unique_ptr<CaptureDevice> OpenVideoFileSource(const std::filesystem::path& file,
                                                   const TestSourceHooks& hooks);

}  // namespace rw::media
