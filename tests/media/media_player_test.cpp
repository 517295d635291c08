/*
 * Tests MediaPlayer against short clips made by the ffmpeg program: 2 s of a moving test picture
 * at 25 frames a second with a 440 Hz tone, as WMV, MOV and VOB. FrameRecorder collects what the
 * player hands its frame sink under a mutex, since the sink runs on a playback thread while the
 * test reads on its own. Tests cover playing through, seeking, pausing, dropping late pictures,
 * errors thrown in the sink, closing while pictures flow, and files that cannot be opened. They
 * wait on the finished and failed signals with QSignalSpy, and clips are made once per suite and
 * reused.
 */
#include "media/playback/media_player.h"

#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "../support/qt_quiet_period.h"
#include "core/base/error.h"

namespace rw::media {
namespace {

using namespace std::chrono_literals;

// One frame period at 25 frames a second; frame i starts at i * kFrame.
constexpr MediaTime kFrame = kUnitsPerSecond / 25;
constexpr int kClipFrames = 50;  // 2 s at 25 frames per second
// Upper bound for every wait, so a player that never finishes fails the test instead of hanging
// it.
constexpr int kWaitMs = 20000;

// Clips with a moving test picture and a tone, as the window meets them.
struct ToneClip {
    // name labels the test instance and PrintTo output, file is made in the suite folder,
    // encoderArgs is appended to the ffmpeg command.
    const char* name;
    const char* file;
    const char* encoderArgs;
};

const ToneClip kToneClips[] = {
    {"Wmv", "tone.wmv", "-c:v wmv2 -c:a wmav2"},
    {"Mov", "tone.mov", "-c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac"},
    {"Vob", "tone.vob", "-f vob -c:v mpeg2video -c:a mp2"},
};

// Lets GoogleTest print a clip parameter by its name in failure messages.
void PrintTo(const ToneClip& clip, std::ostream* out) {
    *out << clip.name;
}

// Every picture the player handed out, in order.
class FrameRecorder {
public:
    struct Frame {
        Image picture;
        MediaTime start;
    };

    MediaPlayer::FrameSink sink() {
        // The lambda holds this, so the recorder must outlive any player using the sink; each
        // picture is stored with its start time.
        return [this](const Image& picture, MediaTime start) {
            std::lock_guard lock(mutex_);
            frames_.push_back({picture, start});
        };
    }
    // Returns a copy, so the caller can look at it while the player keeps adding pictures.
    std::vector<Frame> frames() {
        std::lock_guard lock(mutex_);
        return frames_;
    }
    std::size_t count() {
        std::lock_guard lock(mutex_);
        return frames_.size();
    }
    void clear() {
        std::lock_guard lock(mutex_);
        frames_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<Frame> frames_;
};

// Makes the clips once per test suite into a folder of its own, each when first asked for.
class MediaPlayerTest : public testing::Test {
protected:
    // One folder per suite; TearDownTestSuite deletes it and clears made_, so a later suite never
    // gets paths into a deleted folder.
    static void SetUpTestSuite() { folder_ = new QTemporaryDir; }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
        made_.clear();
    }

    // Empty when the ffmpeg program cannot make it.
    static std::string clip(const std::string& file, const std::string& encoderArgs,
                            const std::string& size = "320x240") {
        // Cached by file name plus size, e.g. "tone.wmv320x240", so a repeated request runs no
        // second command.
        const std::string key = file + size;
        if (const auto found = made_.find(key); found != made_.end()) {
            return found->second;
        }
        const std::string path = folder_->path().toStdString() + "/" + file;
        // Two lavfi inputs, the test picture at 25 frames a second and the sine, both 2 s long; -y
        // overwrites and the path is single-quoted. Encoder arguments may pick streams, as "-map
        // 1:a" keeps only the tone.
        const std::string command =
            std::string(RW_FFMPEG_PROGRAM) +
            " -nostdin -v error -y -f lavfi -i testsrc=size=" + size +
            ":rate=25:duration=2 -f lavfi -i sine=frequency=440:duration=2 " + encoderArgs + " '" +
            path + "'";
        // An empty program name or a non-zero exit gives an empty path, which is cached as well,
        // so a clip that fails is not tried again.
        const bool ok =
            !std::string(RW_FFMPEG_PROGRAM).empty() && std::system(command.c_str()) == 0;
        return made_[key] = ok ? path : std::string();
    }

    static QTemporaryDir* folder_;
    static std::map<std::string, std::string> made_;
};

QTemporaryDir* MediaPlayerTest::folder_ = nullptr;
std::map<std::string, std::string> MediaPlayerTest::made_;

// Runs each test once per clip in kToneClips and skips a clip the ffmpeg program cannot make.
class PlayerOnClip : public MediaPlayerTest, public testing::WithParamInterface<ToneClip> {
protected:
    void SetUp() override {
        path_ = clip(GetParam().file, GetParam().encoderArgs);
        if (path_.empty()) {
            GTEST_SKIP() << "the ffmpeg program cannot make " << GetParam().file;
        }
        player_.setFrameSink(recorder_.sink());
        // These tests look at every picture, however busy the machine.
        player_.setDropLatePictures(false);
    }

    // Plays from where the player stands to the end of the file.
    void playToTheEnd() {
        // The spy exists before play(), so a finished signal that comes quickly is not missed.
        QSignalSpy finished(&player_, &MediaPlayer::finished);
        player_.play();
        ASSERT_TRUE(finished.wait(kWaitMs));
    }

    std::string path_;
    FrameRecorder recorder_;
    // Declared after recorder_, so it is destroyed first and never calls a sink whose recorder is
    // gone.
    MediaPlayer player_{MediaPlayer::AudioOutput::None};
};

// The name generator gives test names ending in Wmv, Mov or Vob.
INSTANTIATE_TEST_SUITE_P(Clips, PlayerOnClip, testing::ValuesIn(kToneClips),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(PlayerOnClip, PlaysEveryPictureInOrderWithItsSound) {
    player_.open(path_);
    EXPECT_TRUE(player_.isOpen());
    EXPECT_EQ(player_.width(), 320);
    EXPECT_EQ(player_.height(), 240);
    EXPECT_NEAR(player_.duration(), 2 * kUnitsPerSecond, kUnitsPerSecond / 10);
    EXPECT_TRUE(player_.hasAudio());
    EXPECT_FALSE(player_.audible());
    EXPECT_EQ(recorder_.count(), 0U) << "opening presents nothing";

    playToTheEnd();
    const auto frames = recorder_.frames();
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(kClipFrames));
    for (int i = 0; i < kClipFrames; ++i) {
        SCOPED_TRACE(i);
        // Start times are exact multiples of the frame period, with none missing or repeated.
        EXPECT_EQ(frames[i].start, i * kFrame);
        EXPECT_EQ(frames[i].picture.width(), 320);
        EXPECT_EQ(frames[i].picture.height(), 240);
    }
    // The test picture moves, so neighbouring pictures differ; equal ones would mean the same
    // picture was handed out twice.
    EXPECT_NE(frames[0].picture, frames[1].picture);
    // At the end the position is the start of the last picture, 49 periods, not the duration.
    EXPECT_EQ(player_.position(), (kClipFrames - 1) * kFrame);
    EXPECT_TRUE(player_.isPlaying()) << "the end leaves it playing, as a running graph";

    // The sound was decoded and resampled even though it went nowhere.
    const MediaPlayer::Statistics statistics = player_.statistics();
    EXPECT_EQ(statistics.framesPresented, kClipFrames);
    EXPECT_EQ(statistics.audioSampleRate, 48000);
    // 2 s at 48000 samples a second, within a tenth of a second.
    EXPECT_NEAR(statistics.audioSamples, 2 * 48000, 48000 / 10);
}

TEST_P(PlayerOnClip, SeeksToTheKeyFrameBeforeTheTargetAndDecodesForwardToIt) {
    player_.open(path_);
    playToTheEnd();
    std::map<MediaTime, Image> played;
    // The pictures of a full play-through, keyed by start, are the reference every later picture
    // is compared with.
    for (const auto& frame : recorder_.frames()) {
        played[frame.start] = frame.picture;
    }
    ASSERT_EQ(played.size(), static_cast<std::size_t>(kClipFrames));

    // Not playing: the picture whose span holds the target comes at once.
    FrameRecorder seen;  // outlives the player
    MediaPlayer paused(MediaPlayer::AudioOutput::None);
    paused.setFrameSink(seen.sink());
    paused.setDropLatePictures(false);
    paused.open(path_);
    // 30.25 frame periods falls inside frame 30's span, so frame 30 is presented, yet position()
    // reports the target itself.
    const MediaTime target = 30 * kFrame + kFrame / 4;
    paused.seek(target);
    auto frames = seen.frames();
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_EQ(frames[0].start, 30 * kFrame);
    EXPECT_TRUE(frames[0].picture == played[30 * kFrame]) << "the same picture as played through";
    EXPECT_EQ(paused.position(), target);

    // Playing on from there presents the pictures after it.
    seen.clear();
    QSignalSpy finished(&paused, &MediaPlayer::finished);
    paused.play();
    ASSERT_TRUE(finished.wait(kWaitMs));
    frames = seen.frames();
    // Frame 30 is already shown, so playing on presents frames 31 to 49: 50 - 31 = 19 pictures.
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(kClipFrames - 31));
    for (const auto& frame : frames) {
        EXPECT_TRUE(frame.picture == played[frame.start]) << frame.start;
    }
    EXPECT_EQ(frames.front().start, 31 * kFrame);

    // Seeking a player that is playing (at its end here) plays on from the target; targets
    // beyond either end are clamped.
    const struct {
        MediaTime target;
        MediaTime firstStart;
        MediaTime position;  // right after the seek
    } cases[] = {
        {12 * kFrame + kFrame / 2, 12 * kFrame, 12 * kFrame + kFrame / 2},
        {-kUnitsPerSecond, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        seen.clear();
        // A new spy per case counts only the finished signal after this seek.
        QSignalSpy again(&paused, &MediaPlayer::finished);
        paused.seek(c.target);
        // At least, not equal: playback may already have moved past the target when position() is
        // read.
        EXPECT_GE(paused.position(), c.position);
        ASSERT_TRUE(again.wait(kWaitMs));
        frames = seen.frames();
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.front().start, c.firstStart);
        EXPECT_TRUE(frames.front().picture == played[c.firstStart]);
        EXPECT_EQ(frames.back().start, (kClipFrames - 1) * kFrame);
    }
    seen.clear();
    // Ten seconds lies beyond the 2 s clip, so the position is clamped to the duration.
    paused.seek(10 * kUnitsPerSecond);
    EXPECT_EQ(paused.position(), paused.duration());
}

// Paused, nothing comes but the picture on show, once more; playing on
// presents the pictures after it, so every picture is seen.
TEST_P(PlayerOnClip, PausesAtThePictureOnShowAndPlaysOnAfterIt) {
    player_.open(path_);
    player_.pause();
    EXPECT_EQ(recorder_.count(), 0U) << "a player that is not playing does not pause";
    player_.play();
    // Waits in real time for at least 10 pictures before pausing mid-clip.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder_.count() >= 10; }, kWaitMs));
    player_.pause();
    EXPECT_FALSE(player_.isPlaying());
    auto frames = recorder_.frames();
    const MediaTime shown = frames.back().start;
    ASSERT_GE(frames.size(), 2U);
    // Pausing hands out the picture on show once more, so the last two records share a start.
    EXPECT_EQ(shown, frames[frames.size() - 2].start) << "the picture on show, again";
    EXPECT_EQ(player_.position(), shown);
    // Five frame periods: a player still playing would have presented pictures.
    test::ProcessEventsThroughQuietPeriod(200ms);
    EXPECT_EQ(recorder_.count(), frames.size()) << "nothing comes while paused";

    playToTheEnd();
    frames = recorder_.frames();
    std::vector<MediaTime> starts;
    for (const auto& frame : frames) {
        // Drops the repeat made by pausing, so 50 distinct starts in order prove no picture was
        // skipped or shown out of order.
        if (starts.empty() || starts.back() != frame.start) {
            starts.push_back(frame.start);
        }
    }
    ASSERT_EQ(starts.size(), static_cast<std::size_t>(kClipFrames));
    for (int i = 0; i < kClipFrames; ++i) {
        EXPECT_EQ(starts[i], i * kFrame);
    }
}

TEST_F(MediaPlayerTest, PlaysSilentlyWhenThereIsNoAudioDevice) {
    const std::string path = clip("tone.mov", kToneClips[1].encoderArgs);
    if (path.empty()) {
        GTEST_SKIP() << "the ffmpeg program cannot make the clip";
    }
    // The default device is what the window uses; test machines have none.
    FrameRecorder recorder;
    // The default constructor plays to the default audio device, unlike the None players
    // elsewhere.
    MediaPlayer player;
    player.setFrameSink(recorder.sink());
    player.setDropLatePictures(false);
    player.open(path);
    const bool noDevice = QMediaDevices::defaultAudioOutput().isNull();
    if (noDevice) {
        // Checked only without a device: audible() depends on the machine.
        EXPECT_FALSE(player.audible());
    }
    QSignalSpy finished(&player, &MediaPlayer::finished);
    player.play();
    ASSERT_TRUE(finished.wait(kWaitMs));
    EXPECT_EQ(recorder.count(), static_cast<std::size_t>(kClipFrames));
    // Sound samples were still decoded while nothing could be heard.
    EXPECT_GT(player.statistics().audioSamples, 0);
}

TEST_F(MediaPlayerTest, PicturesThatComeTooLateAreLeftOutAndTheLastIsShown) {
    const std::string path = clip("tone.wmv", kToneClips[0].encoderArgs);
    if (path.empty()) {
        GTEST_SKIP() << "the ffmpeg program cannot make the clip";
    }
    // Showing a picture takes 2.5 frame periods: the pictures fall behind the clock.
    FrameRecorder recorder;
    MediaPlayer player(MediaPlayer::AudioOutput::None);
    const MediaPlayer::FrameSink record = recorder.sink();
    player.setFrameSink([&record](const Image& picture, MediaTime start) {
        record(picture, start);
        // 100 ms per picture against a 40 ms period: each call costs 2.5 periods, so later
        // pictures are late on arrival.
        std::this_thread::sleep_for(100ms);  // the slow sink is the test's input, not a wait
    });
    player.open(path);
    QSignalSpy finished(&player, &MediaPlayer::finished);
    player.play();
    ASSERT_TRUE(finished.wait(kWaitMs));

    const auto frames = recorder.frames();
    const MediaPlayer::Statistics statistics = player.statistics();
    EXPECT_GT(statistics.framesDropped, 0);
    // Every one of the 50 pictures is either presented or dropped, none lost another way.
    EXPECT_EQ(statistics.framesPresented + statistics.framesDropped, kClipFrames);
    EXPECT_EQ(static_cast<std::int64_t>(frames.size()), statistics.framesPresented);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().start, 0);
    // Starts keep rising, and both the first picture and the last one are presented even though
    // others are dropped.
    EXPECT_EQ(frames.back().start, (kClipFrames - 1) * kFrame) << "the last picture is shown";
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_GT(frames[i].start, frames[i - 1].start) << i;
    }
}

TEST_F(MediaPlayerTest, AnErrorOnAPlaybackThreadStopsPlaybackAndIsReported) {
    const std::string path = clip("tone.mov", kToneClips[1].encoderArgs);
    if (path.empty()) {
        GTEST_SKIP() << "the ffmpeg program cannot make the clip";
    }
    const struct {
        const char* what;
        std::function<void()> fault;
        std::string message;
    } cases[] = {
        {"a program error", [] { throw Error("The picture cannot be kept"); },
         "The picture cannot be kept"},
        {"any other exception", [] { throw std::bad_alloc(); },
         "Playback of the video " + path + " stopped: std::bad_alloc"},
        {"not even an exception", [] { throw 42; },
         "Playback of the video " + path + " stopped by an unknown error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The sink runs on the video thread; its third picture throws, once.
        std::atomic<int> pictures{0};
        MediaPlayer player(MediaPlayer::AudioOutput::None);
        player.setFrameSink([&](const Image&, MediaTime) {
            // Only the third call throws; the counter then goes past 3, so the fault happens once.
            if (++pictures == 3) {
                c.fault();
            }
        });
        player.open(path);
        QSignalSpy failed(&player, &MediaPlayer::failed);
        QSignalSpy finished(&player, &MediaPlayer::finished);
        player.play();
        ASSERT_TRUE(failed.wait(kWaitMs));
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed.at(0).at(0).toString().toStdString(), c.message);
        EXPECT_FALSE(player.isPlaying());
        // The failure stops playback but keeps the file open, which the seek and play below rely
        // on.
        EXPECT_TRUE(player.isOpen());
        // Two and a half frame periods: a picture thread going on would present one.
        test::ProcessEventsThroughQuietPeriod(100ms);
        EXPECT_EQ(pictures, 3) << "no picture after the error";
        EXPECT_EQ(finished.count(), 0);

        // The player goes on: a seek shows a picture, and playback runs to the end.
        player.seek(kUnitsPerSecond);
        // A seek while not playing presents one picture at once, the fourth, from the same sink.
        EXPECT_EQ(pictures, 4);
        player.play();
        ASSERT_TRUE(finished.wait(kWaitMs));
        // Playing through to the end reports no second failure.
        EXPECT_EQ(failed.count(), 1);
    }
}

TEST_F(MediaPlayerTest, ClosingWhilePicturesFlowStopsThemAndJoins) {
    const std::string path = clip("big.wmv", kToneClips[0].encoderArgs, "640x480");
    if (path.empty()) {
        GTEST_SKIP() << "the ffmpeg program cannot make the clip";
    }
    FrameRecorder recorder;
    auto player = std::make_unique<MediaPlayer>(MediaPlayer::AudioOutput::None);
    player->setFrameSink(recorder.sink());
    // Two rounds show a closed player can open a file again and play it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        recorder.clear();
        player->open(path);
        EXPECT_EQ(player->width(), 640);
        player->play();
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.count() >= 3; }, kWaitMs));
        player->close();
        EXPECT_FALSE(player->isOpen());
        EXPECT_FALSE(player->isPlaying());
        // close() also clears the duration back to 0.
        EXPECT_EQ(player->duration(), 0);
        const std::size_t presented = recorder.count();
        // Two and a half frame periods: a picture thread close() left running
        // would present one.
        test::ProcessEventsThroughQuietPeriod(100ms);
        EXPECT_EQ(recorder.count(), presented) << "nothing comes after close() returns";
        player->play();
        player->seek(kUnitsPerSecond);
        // play() and seek() on a closed player present nothing.
        EXPECT_EQ(recorder.count(), presented) << "a closed player ignores commands";
    }
    // Destroying a playing player closes it.
    player->open(path);
    player->play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.count() >= 3; }, kWaitMs));
    // Destroying the player while it plays must close it and return; the recorder, declared
    // earlier, still exists while it does.
    player.reset();
}

TEST_F(MediaPlayerTest, AFileThatCannotBeOpenedIsReportedWithItsReason) {
    const std::string garbage = folder_->path().toStdString() + "/garbage.mov";
    std::ofstream(garbage) << "this is not a movie";
    // Made with "-map 1:a", so the file holds only the tone and no video.
    const std::string toneOnly = clip("tone_only.wav", "-map 1:a");
    const struct {
        std::string path;
        const char* reason;  // "" when any reason does
    } cases[] = {
        {folder_->path().toStdString() + "/missing.wmv", "no such file or directory"},
        {garbage, ""},
        {toneOnly, "it holds no video"},
    };
    for (const auto& c : cases) {
        // toneOnly is empty when the ffmpeg program could not make it.
        if (c.path.empty()) {
            continue;  // no ffmpeg program
        }
        SCOPED_TRACE(c.path);
        MediaPlayer player(MediaPlayer::AudioOutput::None);
        try {
            player.open(c.path);
            ADD_FAILURE() << "opened";
        } catch (const Error& e) {
            const std::string message = e.what();
            EXPECT_TRUE(message.starts_with("Cannot open the video " + c.path + ": ")) << message;
            // Messages take the form "Cannot open the video PATH: REASON"; an empty reason, as for
            // the garbage file, makes ends_with accept any reason.
            EXPECT_TRUE(message.ends_with(c.reason)) << message;
        }
        // A failed open leaves the player closed, and play() then starts nothing.
        EXPECT_FALSE(player.isOpen());
        player.play();
        EXPECT_FALSE(player.isPlaying());
    }
}

}  // namespace
}  // namespace rw::media
