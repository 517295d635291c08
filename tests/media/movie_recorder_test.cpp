#include "media/record/movie_recorder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <sstream>

#include "../core/temp_dir.h"
#include "../core/tiny_disk.h"
#include "../support/wait_until.h"
#include "avi_probe.h"
#include "core/base/error.h"
#include "core/rules/capture_cycle.h"

namespace rw::media {
namespace {

namespace fs = std::filesystem;

constexpr Rgb kTop{220, 30, 30};
constexpr Rgb kBottom{30, 30, 220};

// Red above, blue below, and a white bar that moves right a step a frame.
Image Pattern(int width, int height, int step) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        const Rgb colour = y < height / 2 ? kTop : kBottom;
        std::uint8_t* p = image.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const bool bar = (x / 4) % 8 == step % 8 && y % (height / 2) > 4;
            p[0] = bar ? 255 : colour.blue;
            p[1] = bar ? 255 : colour.green;
            p[2] = bar ? 255 : colour.red;
        }
    }
    return image;
}

std::int64_t SlotTime(int slot, int rate) {
    return static_cast<std::int64_t>(slot) * 1'000'000 / rate;
}

// The frames the writer has taken: written, or merged into the one before.
std::int64_t FramesTaken(const MovieRecorder& recorder) {
    return recorder.framesWritten() + recorder.mergedFrames();
}

// Waits (at most test::kWaitLimit) until the writer has taken a frame more
// than `before`, or has met an error.
bool WriterTakesTheNextFrame(const MovieRecorder& recorder, std::int64_t before) {
    return test::WaitUntil([&] { return FramesTaken(recorder) != before || recorder.error(); });
}

// Pushes a frame and waits until the writer has taken it: the queue never fills.
void PushAndWait(MovieRecorder& recorder, Image frame, std::int64_t timestampUs) {
    const std::int64_t before = FramesTaken(recorder);
    ASSERT_TRUE(recorder.push(std::move(frame), timestampUs));
    ASSERT_TRUE(WriterTakesTheNextFrame(recorder, before)) << "the writer never took the frame";
}

std::string Probe(const fs::path& file, const std::string& stream, const std::string& entries) {
    std::string text =
        test::RunCommand("ffprobe -v error -select_streams " + stream + " -show_entries " +
                         entries + " -of default=nw=1:nk=1 " + test::Quoted(file));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

double Seconds(const std::string& text) {
    return text.empty() || text == "N/A" ? -1 : std::stod(text);
}

// The length of the first sound stream as ffmpeg decodes it.
double SoundSeconds(const fs::path& file, int rate, int channels) {
    const std::string bytes = test::RunCommand("ffmpeg -nostdin -v error -i " + test::Quoted(file) +
                                               " -map 0:a:0 -f s16le -");
    return static_cast<double>(bytes.size()) / (2.0 * channels * rate);
}

std::uint32_t MainHeaderMicrosecondsPerFrame(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::size_t at = bytes.find("avih");
    if (at == std::string::npos || at + 12 > bytes.size()) {
        return 0;
    }
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + 8 + i]);
    }
    return value;
}

// A sound source the test drives: start() keeps the callback, deliver() calls
// it on the test's thread with a 440 Hz sine.
class SineSource : public AudioSource {
public:
    SineSource(int rate, int channels) : rate_(rate), channels_(channels) {}
    int sampleRate() const override { return rate_; }
    int channels() const override { return channels_; }
    void start(Callback callback) override { callback_ = std::move(callback); }
    void stop() override { callback_ = nullptr; }

    void deliver(int frames) {
        std::vector<std::int16_t> samples;
        for (int i = 0; i < frames; ++i, ++position_) {
            const double value = 8000 * std::sin(2 * M_PI * 440 * position_ / rate_);
            samples.insert(samples.end(), static_cast<std::size_t>(channels_),
                           static_cast<std::int16_t>(value));
        }
        if (callback_) {
            callback_(samples.data(), static_cast<std::size_t>(frames),
                      position_ * 1'000'000 / rate_);
        }
    }

private:
    int rate_;
    int channels_;
    std::int64_t position_ = 0;
    Callback callback_;
};

using MovieRecorderTest = test::MovieFileTest;

TEST(RecordingCodecs, TheListKeepsItsOrderAndTexts) {
    const std::vector<RecordingCodec> codecs = AvailableRecordingCodecs();
    ASSERT_FALSE(codecs.empty());
    EXPECT_TRUE(std::is_sorted(codecs.begin(), codecs.end()));
    EXPECT_EQ(RecordingCodecText(RecordingCodec::MsVideo1), "MS Video 1");
    EXPECT_EQ(RecordingCodecText(RecordingCodec::MotionJpeg), "Motion JPEG");
    EXPECT_EQ(RecordingCodecText(RecordingCodec::Mpeg4Part2), "MPEG-4 Part 2");
    EXPECT_EQ(RecordingCodecText(RecordingCodec::H264), "H.264");
    EXPECT_EQ(RecordingCodecText(RecordingCodec::Uncompressed), "Uncompressed");
}

// A 98 x 69 picture: MS Video 1 pads both sides to multiples of 4, 4:2:0
// codecs to even sides, uncompressed rows to whole words.
TEST_F(MovieRecorderTest, EveryCodecRecordsAMovieFfmpegPlays) {
    const struct {
        RecordingCodec codec;
        int rate;
        std::set<std::string> names;  // codec name and accepted tags
        std::set<std::string> tags;
        int codedWidth;
        int codedHeight;
    } cases[] = {
        {RecordingCodec::MsVideo1, 15, {"msvideo1"}, {"MSVC", "CRAM"}, 100, 72},
        {RecordingCodec::MotionJpeg, 30, {"mjpeg"}, {"MJPG"}, 98, 70},
        {RecordingCodec::Mpeg4Part2, 1, {"mpeg4"}, {"FMP4", "XVID"}, 98, 70},
        {RecordingCodec::H264, 25, {"h264"}, {"H264"}, 98, 70},
        {RecordingCodec::Uncompressed, 7, {"rawvideo"}, {"[0][0][0][0]"}, 100, 69},
    };
    constexpr int kFrames = 12;
    const std::vector<RecordingCodec> available = AvailableRecordingCodecs();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(RecordingCodecText(c.codec)));
        if (std::find(available.begin(), available.end(), c.codec) == available.end()) {
            continue;
        }
        MovieRecorder recorder;
        recorder.create(movie_, c.rate, c.codec);
        EXPECT_TRUE(recorder.isOpen());
        for (int k = 0; k < kFrames; ++k) {
            ASSERT_NO_FATAL_FAILURE(
                PushAndWait(recorder, Pattern(98, 69, k), 5'000'000 + SlotTime(k, c.rate)));
        }
        recorder.close();
        EXPECT_FALSE(recorder.isOpen());
        EXPECT_EQ(recorder.framesWritten(), kFrames);
        EXPECT_EQ(recorder.droppedFrames(), 0);
        EXPECT_EQ(recorder.mergedFrames(), 0);
        EXPECT_EQ(recorder.error(), std::nullopt);
        EXPECT_EQ(test::EntryNames(dir_.path()), (std::set<std::string>{"movie.avi"}));

        const test::AviStream stream = test::ProbeAvi(movie_);
        EXPECT_TRUE(c.names.contains(stream.codec)) << stream.codec;
        EXPECT_TRUE(c.tags.contains(stream.tag)) << stream.tag;
        EXPECT_EQ(stream.rate, std::to_string(c.rate) + "/1");
        EXPECT_EQ(stream.frames, kFrames);
        EXPECT_GE(stream.keyFrames, 1);
        EXPECT_EQ(stream.width, c.codedWidth);
        EXPECT_EQ(stream.height, c.codedHeight);
        EXPECT_EQ(MainHeaderMicrosecondsPerFrame(movie_),
                  static_cast<std::uint32_t>(MicrosecondsPerFrame(c.rate)));
        EXPECT_EQ(test::DecodingErrors(movie_), "");

        // The right way up, whatever the codec's row order.
        const std::vector<Image> frames = test::DecodeAvi(movie_, c.codedWidth, c.codedHeight);
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(kFrames));
        EXPECT_TRUE(test::ShowsColour(frames.back(), 90, 2, kTop, 40));
        EXPECT_TRUE(test::ShowsColour(frames.back(), 90, 66, kBottom, 40));
    }
}

// Frames are placed by their timestamps at 10 frames per second: the gap
// after 0.1 s stays in the movie as empty chunks, a frame 20 ms after another
// shares its slot and is left out.
TEST_F(MovieRecorderTest, TimestampsKeepRealTimeAndCloseFramesMerge) {
    MovieRecorder recorder;
    recorder.create(movie_, 10, RecordingCodec::MotionJpeg);
    const std::int64_t start = 123'456'789;
    for (const std::int64_t ms : {0, 100, 140, 500, 520, 990, 1000}) {
        ASSERT_NO_FATAL_FAILURE(
            PushAndWait(recorder, Pattern(64, 48, static_cast<int>(ms / 100)), start + ms * 1000));
    }
    recorder.close();
    // Slots 0, 1, 1, 5, 5, 10, 10.
    EXPECT_EQ(recorder.framesWritten(), 4);
    EXPECT_EQ(recorder.mergedFrames(), 3);
    EXPECT_EQ(recorder.droppedFrames(), 0);
    EXPECT_NEAR(Seconds(Probe(movie_, "v:0", "stream=duration")), 1.1, 0.001);
    EXPECT_EQ(Probe(movie_, "v:0", "stream=nb_frames"), "11");
    EXPECT_EQ(test::DecodingErrors(movie_), "");
}

// The writer is held before it takes a frame: a queue's worth of frames
// waits, the rest are dropped at once, and a frame of another size is
// dropped too.
TEST_F(MovieRecorderTest, AFullQueueDropsAndCountsWithoutBlocking) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    RecorderHooks hooks;
    hooks.beforeFrame = [released] { released.wait(); };
    MovieRecorder recorder;
    recorder.create(movie_, 30, RecordingCodec::MsVideo1, nullptr, hooks);
    const int pushed = MovieRecorder::kQueuedFrames + 6;
    int accepted = 0;
    for (int k = 0; k < pushed; ++k) {
        accepted += recorder.push(Pattern(64, 48, k), SlotTime(k, 30));
    }
    EXPECT_FALSE(recorder.push(Pattern(48, 64, 0), SlotTime(pushed, 30)));
    EXPECT_EQ(accepted, MovieRecorder::kQueuedFrames);
    EXPECT_EQ(recorder.droppedFrames(), pushed - MovieRecorder::kQueuedFrames + 1);
    release.set_value();
    recorder.close();
    EXPECT_EQ(recorder.framesWritten(), MovieRecorder::kQueuedFrames);
    EXPECT_EQ(test::ProbeAvi(movie_).frames, MovieRecorder::kQueuedFrames);
    EXPECT_FALSE(recorder.push(Pattern(64, 48, 0), 0));
}

// Sound given before the first frame is not in the movie; from it on, every
// sample is, as 16-bit PCM beside the video.
TEST_F(MovieRecorderTest, SoundFromTheSourceIsAPcmStreamOfItsRateAndChannels) {
    const struct {
        int rate;
        int channels;
    } cases[] = {{44100, 2}, {22050, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz x " + std::to_string(c.channels));
        auto source = std::make_unique<SineSource>(c.rate, c.channels);
        SineSource& sine = *source;
        MovieRecorder recorder;
        recorder.create(movie_, 10, RecordingCodec::MotionJpeg, std::move(source));
        for (int k = 0; k < 20; ++k) {
            ASSERT_NO_FATAL_FAILURE(PushAndWait(recorder, Pattern(64, 48, k), SlotTime(k, 10)));
            sine.deliver(c.rate / 10);
        }
        recorder.close();
        EXPECT_EQ(Probe(movie_, "a:0", "stream=codec_name"), "pcm_s16le");
        EXPECT_EQ(Probe(movie_, "a:0", "stream=sample_rate"), std::to_string(c.rate));
        EXPECT_EQ(Probe(movie_, "a:0", "stream=channels"), std::to_string(c.channels));
        EXPECT_NEAR(SoundSeconds(movie_, c.rate, c.channels), 2.0, 0.001);
        EXPECT_NEAR(Seconds(Probe(movie_, "v:0", "stream=duration")), 2.0, 0.01);
        EXPECT_EQ(test::ProbeAvi(movie_).frames, 20);
        EXPECT_EQ(test::DecodingErrors(movie_), "");
    }
}

TEST_F(MovieRecorderTest, AbortAndDestructionLeaveThePathAsItWas) {
    test::WriteTextFile(movie_, "old movie");
    for (const bool byAbort : {true, false}) {
        SCOPED_TRACE(byAbort ? "abort" : "destructor");
        {
            MovieRecorder recorder;
            recorder.create(movie_, 10, RecordingCodec::MsVideo1,
                            std::make_unique<SineSource>(8000, 1));
            ASSERT_NO_FATAL_FAILURE(PushAndWait(recorder, Pattern(32, 32, 0), 0));
            EXPECT_EQ(test::EntryNames(dir_.path()).size(), 2u);
            if (byAbort) {
                recorder.abort();
                EXPECT_FALSE(recorder.isOpen());
                EXPECT_FALSE(recorder.push(Pattern(32, 32, 1), 100'000));
            }
        }
        EXPECT_EQ(test::EntryNames(dir_.path()), (std::set<std::string>{"movie.avi"}));
        std::ifstream in(movie_);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old movie");
    }
}

TEST_F(MovieRecorderTest, CreateRefusesWhatItCannotWrite) {
    const fs::path readOnly = dir_ / "read-only";
    fs::create_directory(readOnly);
    ::chmod(readOnly.c_str(), 0555);
    struct Case {
        const char* what;
        fs::path path;
        int rate;
    };
    std::vector<Case> cases = {
        {"rate 0", movie_, 0},
        {"rate 31", movie_, 31},
        {"missing folder", dir_ / "missing" / "movie.avi", 10},
    };
    if (!test::RunningAsRoot()) {  // root writes into read-only folders
        cases.push_back({"read-only folder", readOnly / "movie.avi", 10});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovieRecorder recorder;
        try {
            recorder.create(c.path, c.rate, RecordingCodec::MsVideo1);
            ADD_FAILURE() << "created";
        } catch (const Error& e) {
            EXPECT_TRUE(
                std::string(e.what()).starts_with("unable to create AVI file " + c.path.string()))
                << e.what();
        }
        EXPECT_FALSE(recorder.isOpen());
        EXPECT_FALSE(recorder.push(Pattern(32, 32, 0), 0));
        EXPECT_EQ(test::EntryNames(dir_.path()), (std::set<std::string>{"read-only"}));
        EXPECT_TRUE(test::EntryNames(readOnly).empty());
    }
}

TEST_F(MovieRecorderTest, AMovieWithoutFramesIsNotWritten) {
    MovieRecorder recorder;
    recorder.create(movie_, 10, RecordingCodec::MsVideo1);
    try {
        recorder.close();
        ADD_FAILURE() << "closed";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("has no frames"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(test::EntryNames(dir_.path()).empty());
}

// Kept empty on request: a movie of no frames that ffprobe opens, of the size
// asked for; a recording that got frames closes as close() does.
TEST_F(MovieRecorderTest, AMovieWithoutFramesIsKeptWhenAskedFor) {
    MovieRecorder recorder;
    recorder.create(movie_, 10, RecordingCodec::MsVideo1);
    recorder.closeKeepingEmpty(64, 48);
    test::AviStream stream = test::ProbeAvi(movie_);
    EXPECT_EQ(stream.codec, "msvideo1");
    EXPECT_EQ(stream.width, 64);
    EXPECT_EQ(stream.height, 48);
    EXPECT_EQ(stream.rate, "10/1");
    EXPECT_EQ(stream.frames, 0);

    recorder.create(movie_, 10, RecordingCodec::MsVideo1);
    ASSERT_TRUE(recorder.push(Image(32, 16), 0));
    recorder.closeKeepingEmpty(64, 48);
    stream = test::ProbeAvi(movie_);
    EXPECT_EQ(stream.width, 32);
    EXPECT_EQ(stream.frames, 1);
}

// The disk fills up mid-way: the recording stops with the system's message,
// and close() still puts in place a movie ffmpeg plays, holding the frames
// (and sound) that were on the disk. A file size limit stands in for a full
// disk; as root a real tmpfs fills up too.
TEST_F(MovieRecorderTest, AWriteErrorStopsTheRecordingAndKeepsWhatWasWritten) {
    const struct {
        RecordingCodec codec;
        bool sound;
        bool realDisk;
    } cases[] = {{RecordingCodec::Uncompressed, false, false},
                 {RecordingCodec::MotionJpeg, true, false},
                 {RecordingCodec::Uncompressed, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(RecordingCodecText(c.codec)) + (c.realDisk ? " on tmpfs" : ""));
        const fs::path folder = dir_ / (c.realDisk ? "tmpfs" : "plain");
        fs::create_directory(folder);
        std::optional<test::TinyDisk> disk;
        if (c.realDisk && !disk.emplace(folder).mounted()) {
            continue;
        }
        const fs::path movie = folder / "movie.avi";
        const std::uintmax_t limit = c.realDisk ? 256u << 10 : 120'000u;
        RecorderHooks hooks;
        if (!c.realDisk) {
            hooks.fileSizeLimit = limit;
        }
        auto source = std::make_unique<SineSource>(8000, 1);
        SineSource& sine = *source;
        MovieRecorder recorder;
        recorder.create(movie, 10, c.codec, c.sound ? std::move(source) : nullptr, hooks);
        int pushed = 0;
        // The sound is written on the recorder's own thread, so the disk can
        // fill up between the check and the push: a refused push ends the loop.
        while (!recorder.error() && pushed < 1000) {
            const std::int64_t before = FramesTaken(recorder);
            if (!recorder.push(Pattern(64, 48, pushed), SlotTime(pushed, 10))) {
                ASSERT_TRUE(recorder.error());
                break;
            }
            ASSERT_TRUE(WriterTakesTheNextFrame(recorder, before))
                << "the writer never took frame " << pushed;
            sine.deliver(800);
            ++pushed;
        }
        ASSERT_TRUE(recorder.error());
        EXPECT_NE(recorder.error()->find(movie.string()), std::string::npos) << *recorder.error();
        EXPECT_NE(recorder.error()->find("No space left on device"), std::string::npos)
            << *recorder.error();
        EXPECT_FALSE(recorder.push(Pattern(64, 48, 0), SlotTime(pushed, 10)));
        EXPECT_GE(recorder.droppedFrames(), 1);
        try {
            recorder.close();
            ADD_FAILURE() << "closed without an error";
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), *recorder.error());
        }
        EXPECT_EQ(test::EntryNames(folder), (std::set<std::string>{"movie.avi"}));
        EXPECT_LE(fs::file_size(movie), limit);
        const std::int64_t kept = recorder.framesWritten();
        EXPECT_GT(kept, 0);
        EXPECT_LT(kept, pushed);
        EXPECT_EQ(test::ProbeAvi(movie).frames, kept);
        EXPECT_EQ(Probe(movie, "v:0", "stream=nb_frames"), std::to_string(kept));
        EXPECT_EQ(test::DecodingErrors(movie), "");
        if (c.sound) {
            EXPECT_EQ(Probe(movie, "a:0", "stream=codec_name"), "pcm_s16le");
            EXPECT_GT(SoundSeconds(movie, 8000, 1), 0.1);
        }
        fs::remove(movie);
    }
}

// This machine may have no sound input: then the error names the devices
// tried instead of waiting for one.
TEST(AudioInput, OpensTheDefaultInputOrSaysThereIsNone) {
    try {
        const std::unique_ptr<AudioSource> source = OpenAudioInput();
        EXPECT_GT(source->sampleRate(), 0);
        EXPECT_GT(source->channels(), 0);
    } catch (const Error& e) {
        const std::string message = e.what();
        EXPECT_TRUE(message.starts_with("No audio input device is available: ")) << message;
        EXPECT_NE(message.find("alsa"), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace rw::media
