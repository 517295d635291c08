/*
 * Tests the capture helpers and test sources: naming four-character codes, formatting driver
 * versions, choosing the nearest allowed size, converting packed rows, and reading back drawn
 * frame numbers. Further tests cover the device list controlled by kTestDevicesVariable, and the
 * test pattern and video file sources run on a fake clock. Collector supplies a device's frame and
 * error callbacks, guards what they record with a mutex, and signals a condition variable so a
 * test can wait for them. A typical test opens a source, starts it with Collector's callbacks,
 * waits, stops it, and then checks the frames, counts and the sleeps the clock recorded.
 */
#include "media/capture/capture_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "../core/scoped_environment.h"
#include "../core/temp_dir.h"
#include "core/base/error.h"
#include "fake_capture_clock.h"
#include "media/capture/capture_rules.h"
#include "media/capture/test_capture_sources.h"
#include "media/capture/test_pattern.h"
#include "test_clips.h"

namespace rw::media {
namespace {

using namespace std::chrono_literals;

// Packs four characters with the first in the lowest byte: FourCc("MJPG") holds 'M' in bits 0-7
// and 'G' in bits 24-31.
constexpr std::uint32_t FourCc(const char (&code)[5]) {
    return static_cast<std::uint32_t>(code[0]) | static_cast<std::uint32_t>(code[1]) << 8 |
           static_cast<std::uint32_t>(code[2]) << 16 | static_cast<std::uint32_t>(code[3]) << 24;
}

TEST(CaptureRules, FourCcNames) {
    const struct {
        std::uint32_t code;
        const char* name;
    } cases[] = {
        {FourCc("YUYV"), "YUYV"},   {FourCc("MJPG"), "MJPG"},       {FourCc("BGR3"), "BGR3"},
        {FourCc("Y16 "), "Y16"},    {FourCc("GREY"), "GREY"},       {0x00000001, "0x00000001"},
        {0x9f4a5059, "0x9f4a5059"}, {FourCc("    "), "0x20202020"},
    };
    // A code made of printable characters prints as its letters with trailing spaces dropped, so
    // "Y16 " gives "Y16". Other codes, including four spaces, print as 0x and eight hex digits.
    for (const auto& c : cases) {
        EXPECT_EQ(FourCcName(c.code), c.name) << std::hex << c.code;
    }
}

// The version holds major, minor and patch in bits 16-23, 8-15 and 0-7, so 6, 1 and 55 print as
// "6.1.55".
TEST(CaptureRules, DriverVersionText) {
    const struct {
        std::uint32_t version;
        const char* text;
    } cases[] = {
        {(6u << 16) | (1u << 8) | 55u, "6.1.55"},
        {(5u << 16) | (10u << 8), "5.10.0"},
        {0, "0.0.0"},
        {(255u << 16) | (255u << 8) | 255u, "255.255.255"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VersionText(c.version), c.text);
    }
}

TEST(CaptureRules, NearestAllowedSize) {
    // The camera offers an unsorted list of sizes, while the other two give a range of minimum,
    // maximum and step.
    const FrameSizes camera{{{640, 480}, {320, 240}, {1280, 720}, {160, 120}}, {}};
    const FrameSizes stepwise{{}, FrameSizeRange{{48, 32}, {1920, 1080}, {16, 8}}};
    const FrameSizes continuous{{}, FrameSizeRange{{1, 1}, {800, 600}, {1, 1}}};
    const struct {
        const char* name;
        const FrameSizes& sizes;
        FrameSize wanted;
        FrameSize granted;
    } cases[] = {
        {"offered", camera, {320, 240}, {320, 240}},
        {"between, nearer the larger", camera, {600, 450}, {640, 480}},
        {"between, nearer the smaller", camera, {400, 300}, {320, 240}},
        {"tie of areas takes the smaller", camera, {400, 240}, {320, 240}},
        {"above all", camera, {4000, 3000}, {1280, 720}},
        {"below all", camera, {10, 10}, {160, 120}},
        {"other aspect, nearest area", camera, {1000, 400}, {640, 480}},
        {"stepwise on a step", stepwise, {640, 480}, {640, 480}},
        {"stepwise snaps down", stepwise, {647, 483}, {640, 480}},
        {"stepwise snaps up", stepwise, {657, 485}, {656, 488}},
        {"stepwise clamps", stepwise, {4000, 10}, {1920, 32}},
        {"steps count from the minimum", stepwise, {55, 35}, {48, 32}},
        {"continuous", continuous, {333, 222}, {333, 222}},
        {"continuous clamps", continuous, {0, 900}, {1, 600}},
        {"nothing offered grants the wish", FrameSizes{}, {123, 45}, {123, 45}},
    };
    for (const auto& c : cases) {
        const FrameSize got = NearestAllowedSize(c.sizes, c.wanted);
        EXPECT_EQ(got, c.granted) << c.name << ": " << got.width << "x" << got.height;
    }
}

TEST(CaptureRules, PackedRowsBecomeBgrImage) {
    // 2 x 2 pixels, rows 8 bytes apart (2 bytes of padding).
    const std::vector<std::uint8_t> packed = {1, 2, 3, 4,  5,  6,  99, 99,
                                              7, 8, 9, 10, 11, 12, 99, 99};
    // The arguments say rows lie 8 bytes apart and the picture is 2 x 2. With the last flag true,
    // each pixel's first and third bytes swap, so 1, 2, 3 becomes 3, 2, 1.
    const Image bgr = ImageFromPacked24(packed.data(), 8, 2, 2, false);
    const Image rgb = ImageFromPacked24(packed.data(), 8, 2, 2, true);
    ASSERT_EQ(bgr.width(), 2);
    ASSERT_EQ(bgr.height(), 2);
    // Row 1 starts at byte 8, so the two padding bytes of row 0 are skipped.
    EXPECT_EQ(std::vector<int>(bgr.row(1), bgr.row(1) + 6),
              (std::vector<int>{7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(std::vector<int>(rgb.row(0), rgb.row(0) + 6), (std::vector<int>{3, 2, 1, 6, 5, 4}));
    EXPECT_EQ(std::vector<int>(rgb.row(1), rgb.row(1) + 6),
              (std::vector<int>{9, 8, 7, 12, 11, 10}));
}

TEST(CaptureRules, StoppedDeliveringMessage) {
    EXPECT_EQ(StoppedDeliveringMessage("Cam 1.2.3", "it was disconnected"),
              "The capture device Cam 1.2.3 stopped delivering pictures: it was disconnected.");
}

TEST(TestPatternFont, NumbersReadBack) {
    for (const std::int64_t number : {0LL, 7LL, 42LL, 1234567890LL}) {
        for (const int scale : {2, 5}) {
            Image image(400, 60);
            image.fill(255, 255, 255);
            DrawNumber(image, number, 3, 4, scale);
            EXPECT_EQ(ReadNumber(image, 3, 4, scale), number) << scale;
        }
    }
    // An image with no number drawn on it reads as -1.
    EXPECT_EQ(ReadNumber(Image(100, 40), 0, 0, 2), -1);
}

TEST(CaptureDeviceList, TestSourcesOnlyWhenAsked) {
    // Keeps every entry that is not V4L2 and checks that each V4L2 entry lives under /dev/video.
    // The test therefore passes whether or not real cameras are attached.
    const auto testEntries = [] {
        std::vector<CaptureDeviceEntry> tests;
        for (const CaptureDeviceEntry& entry : ListCaptureDevices()) {
            if (entry.kind != CaptureDeviceEntry::Kind::V4l2) {
                tests.push_back(entry);
            } else {
                EXPECT_TRUE(entry.path.starts_with("/dev/video")) << entry.path;
            }
        }
        return tests;
    };
    {
        const test::ScopedEnvironment unset(kTestDevicesVariable, std::nullopt);
        EXPECT_TRUE(testEntries().empty());
    }
    {
        const test::ScopedEnvironment empty(kTestDevicesVariable, "");
        EXPECT_TRUE(testEntries().empty());
    }
    {
        // "1" lists the pattern source, while a path lists a video file source named after the
        // file's base name. The file is not looked at until it is opened.
        const test::ScopedEnvironment pattern(kTestDevicesVariable, "1");
        const auto entries = testEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].kind, CaptureDeviceEntry::Kind::TestPattern);
        EXPECT_EQ(entries[0].text, "Reelwright test pattern 1.0.0");
    }
    {
        const test::ScopedEnvironment file(kTestDevicesVariable, "/videos/holiday.mp4");
        const auto entries = testEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].kind, CaptureDeviceEntry::Kind::VideoFile);
        EXPECT_EQ(entries[0].text, "Test video holiday.mp4 1.0.0");
        EXPECT_EQ(entries[0].path, "/videos/holiday.mp4");
        try {
            OpenCaptureDevice(entries[0]);
            ADD_FAILURE() << "a missing file opened";
        } catch (const Error& error) {
            EXPECT_TRUE(std::string(error.what())
                            .starts_with("Cannot open the capture device Test video holiday.mp4 "
                                         "1.0.0: Cannot open the video"))
                << error.what();
        }
    }
}

// Keeps the first `wanted` frames a device hands over, counts the rest, and
// the errors.
class Collector {
public:
    explicit Collector(std::size_t wanted) : wanted_(wanted) {}

    // Counts every frame, keeps only the first wanted_, and wakes any waiter, all under the lock.
    // The lambda holds this, so the device must be stopped or destroyed before the Collector goes.
    CaptureDevice::FrameCallback frames() {
        return [this](Image&& frame) {
            const std::lock_guard lock(mutex_);
            ++count_;
            if (kept_.size() < wanted_) {
                kept_.push_back(std::move(frame));
            }
            changed_.notify_all();
        };
    }
    CaptureDevice::ErrorCallback errors() {
        return [this](const std::string& message) {
            const std::lock_guard lock(mutex_);
            errors_.push_back(message);
            changed_.notify_all();
        };
    }
    // Waits (at most 20 s) until `wanted` frames or an error came.
    bool waitForFramesOrError() {
        std::unique_lock lock(mutex_);
        // Returns false if 20 s pass with neither condition true, so a stuck source fails the test
        // rather than hanging it.
        return changed_.wait_for(lock, 20s,
                                 [&] { return kept_.size() >= wanted_ || !errors_.empty(); });
    }
    // Returns a copy taken under the lock, so it can be read while the source is still delivering.
    std::vector<Image> kept() {
        const std::lock_guard lock(mutex_);
        return kept_;
    }
    std::int64_t count() {
        const std::lock_guard lock(mutex_);
        return count_;
    }
    std::vector<std::string> errorMessages() {
        const std::lock_guard lock(mutex_);
        return errors_;
    }

private:
    const std::size_t wanted_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Image> kept_;
    // Counts all delivered frames, including those past wanted_.
    std::int64_t count_ = 0;
    std::vector<std::string> errors_;
};

TEST(TestPatternSource, DescribesItselfAndGrantsOfferedSizes) {
    // Empty hooks mean the real clock and no disconnect.
    const auto device = OpenTestPatternSource({});
    EXPECT_EQ(device->name(), "Reelwright test pattern 1.0.0");
    const auto formats = device->formats();
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].name, "BGR3");
    EXPECT_EQ(formats[0].sizes.discrete, kTestPatternSizes);
    EXPECT_EQ(device->size(), (FrameSize{640, 480}));
    // Asking for 1300 x 700 grants 1280 x 720, the nearest of the offered sizes.
    EXPECT_EQ(device->setSize({1300, 700}), (FrameSize{1280, 720}));
    EXPECT_EQ(device->size(), (FrameSize{1280, 720}));
    EXPECT_EQ(device->inputs(), std::vector<std::string>{"Camera"});
    // There is only one input, so index 1 is refused.
    EXPECT_THROW(device->selectInput(1), Error);
    const auto controls = device->controls();
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].name, "Brightness");
    device->setControl(controls[0].id, 40);
    EXPECT_EQ(device->controls()[0].value, 40);
    EXPECT_THROW(device->setControl(controls[0].id, 1000), Error);
}

TEST(TestPatternSource, CountsFramesAtItsRateUntilStopped) {
    const auto clock = std::make_shared<test::FakeCaptureClock>();
    // Uses the fake clock, no disconnect, and 30 frames a second.
    const auto device = OpenTestPatternSource({clock, std::nullopt}, 30);
    EXPECT_EQ(device->setSize({320, 240}), (FrameSize{320, 240}));
    Collector collector(5);
    device->start(collector.frames(), collector.errors());
    // The size cannot change while the source runs.
    EXPECT_THROW(device->setSize({640, 480}), Error);
    ASSERT_TRUE(collector.waitForFramesOrError());
    device->stop();
    // Taken right after stop(), so a frame delivered later would show as a larger count below.
    const std::int64_t afterStop = collector.count();

    const std::vector<Image> frames = collector.kept();
    ASSERT_EQ(frames.size(), 5u);
    const int scale = PatternNumberScale({320, 240});
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].width(), 320);
        EXPECT_EQ(frames[i].height(), 240);
        // Each frame shows its own index, so frame i reads back as i.
        EXPECT_EQ(ReadNumber(frames[i], kPatternNumberX, kPatternNumberY, scale),
                  static_cast<std::int64_t>(i));
        if (i > 0) {
            EXPECT_NE(frames[i], frames[i - 1]);
        }
    }
    // Frame k is due k/30 s after the start.
    const auto sleeps = clock->sleeps();
    ASSERT_GE(sleeps.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        // Each recorded sleep is a time measured from the start rather than a gap between frames:
        // sleep k is (k + 1)/30 s, so the fourth is about 133,333,333 ns, within 1 ns.
        EXPECT_NEAR(static_cast<double>(sleeps[k].count()), (k + 1) * 1e9 / 30, 1.0) << k;
    }
    EXPECT_TRUE(collector.errorMessages().empty());
    EXPECT_EQ(collector.count(), afterStop);
    device->stop();  // a second stop does nothing

    // It starts again, from picture 0.
    Collector again(1);
    // A new start restarts the frame numbers at 0.
    device->start(again.frames(), again.errors());
    ASSERT_TRUE(again.waitForFramesOrError());
    device->stop();
    EXPECT_EQ(ReadNumber(again.kept().at(0), kPatternNumberX, kPatternNumberY, scale), 0);
}

TEST(TestPatternSource, VanishingEndsTheStreamWithOneError) {
    // The second hook makes the source deliver 3 frames and then report one disconnection.
    const auto device = OpenTestPatternSource({std::make_shared<test::FakeCaptureClock>(), 3});
    Collector collector(100);
    device->start(collector.frames(), collector.errors());
    ASSERT_TRUE(collector.waitForFramesOrError());
    device->stop();
    EXPECT_EQ(collector.count(), 3);
    EXPECT_EQ(collector.errorMessages(),
              std::vector<std::string>{"The capture device Reelwright test pattern 1.0.0 stopped "
                                       "delivering pictures: it was disconnected."});
}

// The source's thread paints until it is stopped; a source destroyed while it
// runs stops that thread before the painter it calls is gone. The fake clock
// keeps the thread painting all the time, so a late stop is caught.
TEST(TestPatternSource, DestroyingARunningSourceStopsItFirst) {
    // Repeated 20 times, since destruction overlapping the painting thread may show only now and
    // then.
    for (int round = 0; round < 20; ++round) {
        auto device = OpenTestPatternSource({std::make_shared<test::FakeCaptureClock>(), {}}, 30);
        Collector collector(2);
        device->start(collector.frames(), collector.errors());
        ASSERT_TRUE(collector.waitForFramesOrError());
        // Destroys the source while it is still running, without calling stop() first.
        device.reset();
        EXPECT_TRUE(collector.errorMessages().empty());
    }
}

// A camera giving a picture every 20 s, on the real clock: stopping it right
// after its first picture does not wait for the second.
TEST(TestPatternSource, StoppingASlowSourceDoesNotWaitForItsNextPicture) {
    // One picture every 20 s, using the real clock.
    const auto device = OpenTestPatternSource({}, 1.0 / 20);
    Collector collector(1);
    device->start(collector.frames(), collector.errors());
    ASSERT_TRUE(collector.waitForFramesOrError());
    const auto stopping = std::chrono::steady_clock::now();
    device->stop();
    // stop() must return long before the next picture, which is 20 s away.
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 5s);
    EXPECT_EQ(collector.count(), 1);
}

TEST(TestPatternSource, HooksReachSourcesOpenedFromTheList) {
    const test::ScopedEnvironment pattern(kTestDevicesVariable, "1");
    // Hooks set before opening reach a source opened from the list. Clearing them afterwards does
    // not change that source, which still stops after 2 frames with one error.
    SetTestSourceHooks({std::make_shared<test::FakeCaptureClock>(), 2});
    // The test source is the last entry, after any V4L2 cameras.
    const auto device = OpenCaptureDevice(ListCaptureDevices().back());
    SetTestSourceHooks({});
    Collector collector(100);
    device->start(collector.frames(), collector.errors());
    ASSERT_TRUE(collector.waitForFramesOrError());
    device->stop();
    EXPECT_EQ(collector.count(), 2);
    EXPECT_EQ(collector.errorMessages().size(), 1u);
}

TEST(VideoFileSource, LoopsTheFileAtItsOwnSizeAndRate) {
    const std::string ffmpeg = RW_FFMPEG_PROGRAM;
    if (ffmpeg.empty()) {
        GTEST_SKIP() << test::kNoFfmpeg;
    }
    const test::TempDir folder;
    const std::filesystem::path clip = folder / "second.mp4";
    // Makes a 1 s clip at 10 frames a second: 10 pictures of 176 x 144.
    const std::string command =
        ffmpeg +
        " -nostdin -v error -y -f lavfi -i testsrc=size=176x144:rate=10:d=1 "
        "-pix_fmt yuv420p " +
        clip.string();
    ASSERT_EQ(std::system(command.c_str()), 0);

    const test::ScopedEnvironment file(kTestDevicesVariable, clip.string());
    const auto clock = std::make_shared<test::FakeCaptureClock>();
    SetTestSourceHooks({clock, std::nullopt});
    const CaptureDeviceEntry entry = ListCaptureDevices().back();
    const auto device = OpenCaptureDevice(entry);
    SetTestSourceHooks({});
    EXPECT_EQ(device->name(), "Test video second.mp4 1.0.0");
    EXPECT_EQ(device->size(), (FrameSize{176, 144}));
    // A file source offers only its own size, whatever is asked for.
    EXPECT_EQ(device->setSize({640, 480}), (FrameSize{176, 144}));

    // 25 frames take the clip around two and a half times.
    Collector collector(25);
    device->start(collector.frames(), collector.errors());
    ASSERT_TRUE(collector.waitForFramesOrError());
    device->stop();
    EXPECT_TRUE(collector.errorMessages().empty());
    const std::vector<Image> frames = collector.kept();
    ASSERT_EQ(frames.size(), 25u);
    for (const Image& frame : frames) {
        EXPECT_EQ(frame.width(), 176);
        EXPECT_EQ(frame.height(), 144);
    }
    // Ten pictures a second, then the first again.
    for (std::size_t i = 1; i < 10; ++i) {
        EXPECT_NE(frames[i], frames[i - 1]) << i;
    }
    EXPECT_EQ(frames[10], frames[0]);
    // Frame 23 lands on picture 23 mod 10 = 3.
    EXPECT_EQ(frames[23], frames[3]);
    const auto sleeps = clock->sleeps();
    ASSERT_GE(sleeps.size(), 2u);
    // sleeps[1] is 2 x 10^8 ns, or 0.2 s: the time frame 2 is due at 10 frames a second, counted
    // from the start.
    EXPECT_NEAR(static_cast<double>(sleeps[1].count()), 2 * 1e8, 1.0);
}

}  // namespace
}  // namespace rw::media
