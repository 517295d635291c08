#include "media/record/motion_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "../core/temp_dir.h"
#include "../support/wait_until.h"
#include "avi_probe.h"
#include "core/base/error.h"
#include "core/image/rgb.h"
#include "fake_capture_clock.h"
#include "media/capture/test_capture_sources.h"
#include "motion_clip.h"

namespace rw::media {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The fake clock, whose sleeps also wait until the recorder has written every
// frame queued so far: a source running flat out then drops nothing. Collects
// the frames' outcomes of the session it watches.
class SettlingClock final : public CaptureClock {
public:
    void watch(MotionSession& session) {
        const std::lock_guard lock(mutex_);
        session_ = &session;
        watched_.notify_all();
    }
    TimePoint now() override { return clock_.now(); }
    void sleepUntil(TimePoint time, std::stop_token) override {
        MotionSession* session = nullptr;
        {
            std::unique_lock lock(mutex_);
            watched_.wait(lock, [&] { return session_ != nullptr; });
            session = session_;
            for (const MotionFrame& frame : session->takeFrames()) {
                queued_ += frame.written;
                frames_.push_back(frame);
            }
        }
        if (!test::WaitUntil([&] {
                return session->framesWritten() + session->droppedFrames() >= queued_ ||
                       session->error();
            })) {
            ADD_FAILURE() << "the recorder never wrote the frames queued";
        }
        clock_.sleepUntil(time, {});
    }
    // Every outcome so far: call once the device has stopped.
    std::vector<MotionFrame> frames() {
        const std::lock_guard lock(mutex_);
        for (const MotionFrame& frame : session_->takeFrames()) {
            frames_.push_back(frame);
        }
        return frames_;
    }

private:
    test::FakeCaptureClock clock_;
    std::mutex mutex_;
    std::condition_variable watched_;
    MotionSession* session_ = nullptr;
    std::vector<MotionFrame> frames_;
    std::int64_t queued_ = 0;
};

// Waits (in real time, at most 30 s: the whole clip goes through) until the
// session meets an error, as it does when its source vanishes.
bool MeetsAnError(const MotionSession& session) {
    return test::WaitUntil([&] { return session.error().has_value(); }, 30s);
}

// Whether the stamp's white text is in the top-left corner, and nowhere below it.
bool ShowsStamp(const Image& picture) {
    const auto whiteIn = [&](int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            const std::uint8_t* p = picture.row(y);
            for (int x = 0; x < picture.width(); ++x, p += 3) {
                count += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        }
        return count;
    };
    return whiteIn(0, 16) > 10 && whiteIn(16, picture.height()) == 0;
}

class MotionSessionTest : public test::MovieFileTest {
protected:
    std::unique_ptr<CaptureDevice> openClip(const fs::path& clip, int frames) {
        return OpenVideoFileSource(clip, {clock_, frames});
    }
    MotionSessionOptions options(std::function<std::string()> stamp = [] {
        return std::string("13.12.2026 20.15.07");
    }) {
        MotionSessionOptions options;
        options.output = movie_;
        options.framesPerSecond = test::kMotionClipRate;
        options.stampText = std::move(stamp);
        options.clock = clock_;
        return options;
    }
    const std::shared_ptr<SettlingClock> clock_ = std::make_shared<SettlingClock>();
};

// 8 s of a still scene, then 6 s of motion, through to the source vanishing:
// learning in the first 5 s, nothing written while still, then back-to-back
// blocks from the first frame that moved to the last, stamped, in the movie.
TEST_F(MotionSessionTest, WritesTheBlocksThatFollowMotion) {
    const fs::path clip = test::MakeMotionClip(dir_.path(), 8, 6);
    const auto device = openClip(clip, 140);
    MotionDetector detector;
    MotionSession session(*device, detector, options());
    clock_->watch(session);
    ASSERT_TRUE(MeetsAnError(session)) << "the session never stopped";
    EXPECT_EQ(session.error(),
              "The capture device Test video scene.avi 1.0.0 stopped delivering "
              "pictures: it was disconnected.");
    session.stop();

    const std::vector<MotionFrame> frames = clock_->frames();
    ASSERT_EQ(frames.size(), 140u);
    int blocks = 0;
    int written = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const MotionFrame& frame = frames[i];
        EXPECT_EQ(frame.timeUs, static_cast<std::int64_t>(i) * 100'000) << i;
        // The first frame has none before it to be scored against.
        if (i >= 1 && i < 50) {
            EXPECT_EQ(frame.mode, MotionMode::Learning) << i;
        }
        // The square first moves in frame 81; from there on every frame is written.
        EXPECT_EQ(frame.written, i >= 81) << i;
        EXPECT_EQ(frame.mode == MotionMode::Recording, i >= 81) << i;
        blocks += frame.blockStarted;
        written += frame.written;
    }
    EXPECT_TRUE(frames[81].blockStarted);
    EXPECT_EQ(blocks, 2);  // 5 s, then the next block at once
    EXPECT_DOUBLE_EQ(session.threshold(), 1.0);
    EXPECT_EQ(session.framesWritten(), written);
    EXPECT_EQ(session.droppedFrames(), 0);

    const test::AviStream stream = test::ProbeAvi(movie_);
    EXPECT_EQ(stream.codec, "msvideo1");
    EXPECT_EQ(stream.rate, "10/1");
    EXPECT_EQ(stream.frames, written);
    EXPECT_EQ(test::DecodingErrors(movie_), "");
    const std::vector<Image> movie = test::DecodeAvi(movie_, 160, 120);
    ASSERT_EQ(movie.size(), static_cast<std::size_t>(written));
    // Frame 81: the square has left x 20..29 and covers 30..49.
    const Rgb grey{0x40, 0x40, 0x40};
    const Rgb red{255, 0, 0};
    EXPECT_TRUE(test::ShowsColour(movie[0], test::kSquareX + 4, test::kSquareY + 10, grey, 24));
    EXPECT_TRUE(test::ShowsColour(movie[0], test::kSquareX + 14, test::kSquareY + 10, red, 40));
    EXPECT_TRUE(ShowsStamp(movie.front()));
    EXPECT_TRUE(ShowsStamp(movie.back()));

    const std::optional<Image> picture = session.takePicture();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(ShowsStamp(*picture));
    EXPECT_FALSE(session.takePicture());
}

// Nothing moves, but the stamp changes every frame once learning is over: it
// is drawn after scoring, so nothing is written, and the movie has no frames.
TEST_F(MotionSessionTest, AStillSceneGivesAMovieWithoutFrames) {
    const fs::path clip = test::MakeMotionClip(dir_.path(), 3, 0);
    const auto device = openClip(clip, 100);
    MotionDetector detector;
    int stamps = 0;
    MotionSession session(*device, detector, options([&stamps] {
        ++stamps;
        return stamps <= 60 ? std::string() : std::to_string(stamps);
    }));
    clock_->watch(session);
    ASSERT_TRUE(MeetsAnError(session)) << "the session never stopped";
    session.stop();

    const std::vector<MotionFrame> frames = clock_->frames();
    ASSERT_EQ(frames.size(), 100u);
    for (const MotionFrame& frame : frames) {
        EXPECT_FALSE(frame.written);
        EXPECT_FALSE(frame.blockStarted);
    }
    EXPECT_EQ(frames.back().mode, MotionMode::Pause);
    EXPECT_EQ(session.framesWritten(), 0);
    const std::optional<Image> picture = session.takePicture();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(ShowsStamp(*picture));

    const test::AviStream stream = test::ProbeAvi(movie_);
    EXPECT_EQ(stream.codec, "msvideo1");
    EXPECT_EQ(stream.width, 160);
    EXPECT_EQ(stream.height, 120);
    EXPECT_EQ(stream.frames, 0);
}

// The movie cannot be written on: error() tells the recorder's error, and
// stop() throws it after putting in place what reached the disk.
TEST_F(MotionSessionTest, AWriteErrorEndsTheRecordingAndKeepsWhatWasWritten) {
    const fs::path clip = test::MakeMotionClip(dir_.path(), 6, 4);
    const auto device = openClip(clip, 1000);
    MotionDetector detector;
    MotionSessionOptions limited = options();
    limited.recorderHooks.fileSizeLimit = 60'000;
    MotionSession session(*device, detector, std::move(limited));
    clock_->watch(session);
    ASSERT_TRUE(MeetsAnError(session)) << "the session never stopped";
    const std::optional<std::string> error = session.error();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->starts_with("Cannot write the movie " + movie_.string())) << *error;
    EXPECT_THROW(session.stop(), Error);
    EXPECT_GT(test::ProbeAvi(movie_).frames, 0);
    EXPECT_EQ(test::DecodingErrors(movie_), "");
}

// A movie that cannot be made starts nothing; a device that cannot start
// leaves no movie behind.
TEST_F(MotionSessionTest, ASessionThatCannotStartLeavesNothing) {
    MotionDetector detector;
    {
        const auto device = OpenTestPatternSource({clock_, 1});
        MotionSessionOptions nowhere = options();
        nowhere.output = dir_ / "missing" / "movie.avi";
        try {
            MotionSession session(*device, detector, nowhere);
            ADD_FAILURE() << "started";
        } catch (const Error& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with("unable to create AVI file " +
                                                          nowhere.output.string()))
                << e.what();
        }
    }
    {
        const auto device = OpenTestPatternSource({std::make_shared<test::FakeCaptureClock>(), 1});
        device->start([](Image&&) {}, [](const std::string&) {});
        EXPECT_THROW(MotionSession(*device, detector, options()), Error);
        device->stop();
    }
    EXPECT_TRUE(test::EntryNames(dir_.path()).empty());
}

}  // namespace
}  // namespace rw::media
