#include "media/capture/test_capture_sources.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

#include "core/base/error.h"
#include "media/capture/capture_rules.h"
#include "media/capture/test_pattern.h"
#include "media/decode/video_decoder.h"

namespace rw::media {
namespace {

// A function-local static, so the hooks exist on first use from any caller.
TestSourceHooks& Hooks() {
    static TestSourceHooks hooks;
    return hooks;
}

// Packed with the first character in the lowest byte, the order FourCcName reads back.
constexpr std::uint32_t kBgr24 = 'B' | ('G' << 8) | ('R' << 16) | ('3' << 24);
constexpr const char* kVersion = "1.0.0";

// A source that makes its pictures itself, one every 1/rate seconds by its
// clock, on a thread of its own. Each source stops in its own destructor: the
// thread calls produce(), which uses the source's members, and those are gone
// by the time ~PacedSource runs.
class PacedSource : public CaptureDevice {
public:
    // The period is 1/framesPerSecond seconds, so 25 gives 40 ms. Hooks without a clock fall back
    // to the shared steady clock.
    PacedSource(std::string name, double framesPerSecond, const TestSourceHooks& hooks)
        : name_(std::move(name)),
          period_(std::chrono::duration<double>(1.0 / framesPerSecond)),
          clock_(hooks.clock ? hooks.clock : SteadyCaptureClock()),
          vanishAfter_(hooks.vanishAfterFrames) {}

    std::string name() const override { return name_; }
    std::vector<std::string> inputs() const override { return {"Camera"}; }
    int currentInput() const override { return 0; }
    void selectInput(int index) override {
        if (index != 0) {
            throw Error("The capture device " + name_ + " has no input " + std::to_string(index) +
                        ".");
        }
    }

    void start(FrameCallback onFrame, ErrorCallback onError) override {
        // A thread that has ended after the error callback is still joinable, so stop() must come
        // before a new start.
        if (thread_.joinable()) {
            throw Error("The capture device " + name_ + " is already running.");
        }
        // A fresh stop source is made for each run, because a stop request cannot be withdrawn.
        stop_ = std::stop_source();
        thread_ = std::thread([this, token = stop_.get_token(), onFrame = std::move(onFrame),
                               onError = std::move(onError)] { run(token, onFrame, onError); });
    }

    void stop() override {
        if (!thread_.joinable()) {
            return;
        }
        stop_.request_stop();  // also ends the wait for the next picture
        thread_.join();
    }

protected:
    // Picture number `frame` (from 0); a thrown rw::Error ends the stream.
    virtual Image produce(std::int64_t frame) = 0;

    void refuseWhileRunning() const {
        if (thread_.joinable()) {
            throw Error("The size of the capture device " + name_ +
                        " cannot change while it runs.");
        }
    }

private:
    void run(const std::stop_token& stop, const FrameCallback& onFrame,
             const ErrorCallback& onError) {
        const CaptureClock::TimePoint begin = clock_->now();
        for (std::int64_t frame = 0; !stop.stop_requested(); ++frame) {
            // With vanishAfter_ = 3, pictures 0, 1 and 2 are delivered and the error is reported
            // in place of the fourth.
            if (vanishAfter_ && frame >= *vanishAfter_) {
                onError(StoppedDeliveringMessage(name_, "it was disconnected"));
                return;
            }
            Image picture;
            try {
                picture = produce(frame);
            } catch (const Error& error) {
                onError(StoppedDeliveringMessage(name_, error.what()));
                return;
            }
            onFrame(std::move(picture));
            // Deadlines are counted from `begin` as (frame+1) periods, not from now, so a slow
            // picture does not push the later ones back. At 25 fps, the wait after picture 9 ends
            // at 400 ms.
            clock_->sleepUntil(begin + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           period_ * static_cast<double>(frame + 1)),
                               stop);
        }
    }

    const std::string name_;
    const std::chrono::duration<double> period_;
    const std::shared_ptr<CaptureClock> clock_;
    const std::optional<int> vanishAfter_;
    std::stop_source stop_;
    std::thread thread_;
};

constexpr std::uint32_t kBrightnessControl = 0x00980900;  // as V4L2 numbers it

class TestPatternSource final : public PacedSource {
public:
    TestPatternSource(const TestSourceHooks& hooks, double framesPerSecond)
        : PacedSource(kTestPatternName, framesPerSecond, hooks),
          painter_(std::make_unique<TestPatternPainter>(kTestPatternSizes[1])) {}
    ~TestPatternSource() override { stop(); }

    std::vector<CaptureFormat> formats() const override {
        return {{kBgr24, FourCcName(kBgr24), "24-bit BGR 8-8-8", {kTestPatternSizes, {}}}};
    }
    FrameSize size() const override { return painter_->size(); }
    FrameSize setSize(FrameSize wanted) override {
        refuseWhileRunning();
        const FrameSize granted = NearestAllowedSize({kTestPatternSizes, {}}, wanted);
        // The painter is rebuilt only when the granted size differs from the current one.
        if (granted != size()) {
            painter_ = std::make_unique<TestPatternPainter>(granted);
        }
        return granted;
    }

    std::vector<CaptureControl> controls() const override {
        CaptureControl brightness;
        brightness.id = kBrightnessControl;
        brightness.name = "Brightness";
        brightness.minimum = -128;
        brightness.maximum = 127;
        brightness.value = brightness_;
        return {brightness};
    }
    void setControl(std::uint32_t id, std::int64_t value) override {
        // Only brightness exists, and only within -128..127; any other id or value is refused.
        if (id != kBrightnessControl || value < -128 || value > 127) {
            throw Error("The capture device " + name() + " refuses the value " +
                        std::to_string(value) + ".");
        }
        brightness_ = static_cast<int>(value);
    }

private:
    // brightness_ is atomic because setControl may change it on the owning thread while the
    // source's thread reads it here.
    Image produce(std::int64_t frame) override { return painter_->paint(frame, brightness_); }

    std::unique_ptr<TestPatternPainter> painter_;
    std::atomic<int> brightness_{0};
};

class VideoFileSource final : public PacedSource {
public:
    VideoFileSource(VideoDecoder decoder, const std::filesystem::path& file,
                    const TestSourceHooks& hooks)
        : PacedSource(VideoFileSourceName(file), RateOf(decoder), hooks),
          size_{decoder.info().width, decoder.info().height},
          decoder_(std::move(decoder)) {}
    ~VideoFileSource() override { stop(); }

    std::vector<CaptureFormat> formats() const override {
        return {{kBgr24, FourCcName(kBgr24), "24-bit BGR 8-8-8", {{size_}, {}}}};
    }
    FrameSize size() const override { return size_; }
    FrameSize setSize(FrameSize) override {
        refuseWhileRunning();
        return size_;
    }
    std::vector<CaptureControl> controls() const override { return {}; }
    void setControl(std::uint32_t id, std::int64_t) override {
        throw Error("The capture device " + name() + " has no control " + std::to_string(id) + ".");
    }

private:
    static double RateOf(const VideoDecoder& decoder) {
        const double rate = decoder.info().frameRate;
        // A missing, zero or non-finite rate falls back to 25 pictures per second.
        return rate > 0 && std::isfinite(rate) ? rate : 25.0;
    }

    Image produce(std::int64_t frame) override {
        // Picture 0 is whatever the decoder shows after opening, and each later picture steps one
        // forward. When step(+1) returns false, the decoder seeks back to 0, so the file loops.
        if (frame > 0 && !decoder_.step(+1)) {
            decoder_.seek(0);
        }
        return decoder_.currentImage();
    }

    const FrameSize size_;
    VideoDecoder decoder_;
};

}  // namespace

void SetTestSourceHooks(TestSourceHooks hooks) {
    Hooks() = std::move(hooks);
}

const TestSourceHooks& CurrentTestSourceHooks() {
    return Hooks();
}

std::unique_ptr<CaptureDevice> OpenTestPatternSource(const TestSourceHooks& hooks,
                                                     double framesPerSecond) {
    return std::make_unique<TestPatternSource>(hooks, framesPerSecond);
}

std::string VideoFileSourceName(const std::filesystem::path& file) {
    return "Test video " + file.filename().string() + " " + kVersion;
}

std::unique_ptr<CaptureDevice> OpenVideoFileSource(const std::filesystem::path& file,
                                                   const TestSourceHooks& hooks) {
    return std::make_unique<VideoFileSource>(VideoDecoder(file, 1), file, hooks);
}

}  // namespace rw::media
