#include "media/avi/avi_splitter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../core/temp_dir.h"
#include "../support/wait_until.h"
#include "avi_probe.h"
#include "core/base/error.h"

namespace rw::media {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

// The 'strf' block of the file's first audio stream, found by its bytes: the
// first 'strh' of type 'auds' and the 'strf' chunk after it.
std::string AudioStrf(const fs::path& avi) {
    const std::string bytes = ReadBytes(avi);
    for (std::size_t at = bytes.find("strh"); at != std::string::npos;
         at = bytes.find("strh", at + 4)) {
        if (bytes.compare(at + 8, 4, "auds") == 0) {
            const std::size_t strf = bytes.find("strf", at);
            return bytes.substr(strf + 8, Le32(bytes, strf + 4));
        }
    }
    ADD_FAILURE() << avi << " declares no audio stream";
    return {};
}

// The audio packets' bytes one after another, as ffmpeg reads them unparsed.
std::string AudioPacketBytes(const fs::path& avi) {
    return test::RunCommand("ffmpeg -nostdin -v error -fflags +noparse -i " + test::Quoted(avi) +
                            " -map 0:a:0 -c copy -f data -");
}

// Every video packet's times, size and checksum, with the stream's time base,
// codec and size in the heading.
std::string VideoPackets(const fs::path& avi) {
    return test::RunCommand("ffmpeg -nostdin -v error -i " + test::Quoted(avi) +
                            " -map 0:v:0 -c copy -f framemd5 -");
}

std::string ProbeEntry(const fs::path& file, const std::string& selection,
                       const std::string& entry) {
    std::string value =
        test::RunCommand("ffprobe -v error -select_streams " + selection + " -show_entries " +
                         entry + " -of csv=p=0 " + test::Quoted(file));
    while (!value.empty() && (value.back() == '\n' || value.back() == ',')) {
        value.pop_back();
    }
    return value;
}

// Collects what onEnd reports.
class EndReports {
public:
    std::function<void(const SplitEnd&)> callback() {
        return [this](const SplitEnd& end) {
            const std::lock_guard lock(mutex_);
            ends_.push_back(end);
            changed_.notify_all();
        };
    }
    // The first report, waiting for it.
    SplitEnd wait() {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, 60s, [this] { return !ends_.empty(); })) {
            ADD_FAILURE() << "the split never ended";
            return {SplitEnd::Kind::Failed, "timeout"};
        }
        return ends_.front();
    }
    std::size_t count() {
        const std::lock_guard lock(mutex_);
        return ends_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<SplitEnd> ends_;
};

// Waits (at most test::kWaitLimit) until the split has ended or its position
// has stood still for 50 ms. The splitter tells nothing of its worker holding
// at a pause; a worker going on through many small packets moves the position
// microseconds apart, so a position still for that long is one that stopped.
bool PositionSettles(const AviSplitter& splitter) {
    std::int64_t last = splitter.position();
    auto stillSince = std::chrono::steady_clock::now();
    return test::WaitUntil([&] {
        const std::int64_t now = splitter.position();
        if (now != last) {
            last = now;
            stillSince = std::chrono::steady_clock::now();
        }
        return !splitter.running() || std::chrono::steady_clock::now() - stillSince >= 50ms;
    });
}

class AviSplitterTest : public testing::Test {
protected:
    void SetUp() override {
        if (!test::HaveFfmpegTools()) {
            GTEST_SKIP() << "ffmpeg makes the sources and ffprobe reads the results";
        }
    }
    // Makes `name` in the test's folder with ffmpeg and the arguments given.
    fs::path make(const std::string& name, const std::string& args) {
        const fs::path file = dir_ / name;
        const std::string command =
            "ffmpeg -nostdin -v error -y " + args + " " + test::Quoted(file) + " 2>&1";
        test::RunCommand(command);
        EXPECT_TRUE(fs::exists(file)) << command;
        return file;
    }
    // 2 s of a test picture at 10 frames/s, frame 7 dropped (an empty chunk),
    // with a tone, in the codecs given.
    fs::path makeMovie(const std::string& name, const std::string& codecs) {
        return make(name,
                    "-f lavfi -i testsrc=size=160x120:rate=10 -f lavfi -i "
                    "sine=frequency=440:sample_rate=22050 -t 2 -vf \"select='not(eq(n\\,7))'\" "
                    "-vsync passthrough " +
                        codecs);
    }
    SplitEnd split(AviSplitter& splitter, const fs::path& video, const fs::path& audio) {
        EndReports reports;
        splitter.run(video, audio, reports.callback());
        const SplitEnd end = reports.wait();
        EXPECT_FALSE(splitter.running());
        // Once only: a second report would come from the worker right after the
        // first, within microseconds; 10 ms is ample for it to show.
        test::SleepThroughQuietPeriod(10ms);
        EXPECT_EQ(reports.count(), 1u);
        return end;
    }

    test::TempDir dir_;
};

TEST_F(AviSplitterTest, SplitsBothStreamsWithTheirBytesAndTimingUnchanged) {
    const struct {
        const char* what;
        const char* codecs;
        const char* audioCodec;
        const char* fourCc;
        std::size_t headerSize;
    } cases[] = {
        {"pcm", "-c:v mjpeg -c:a pcm_s16le -ac 2", "pcm_s16le", "MJPG", 44},
        {"mp3", "-c:v mpeg4 -vtag DX50 -c:a libmp3lame -b:a 64k", "mp3", "DX50", 58},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path source = makeMovie(std::string(c.what) + ".avi", c.codecs);
        const fs::path video = dir_ / (std::string(c.what) + "-video.avi");
        const fs::path audio = dir_ / (std::string(c.what) + "-audio.wav");
        AviSplitter splitter(source);
        EXPECT_TRUE(splitter.hasVideo());
        EXPECT_TRUE(splitter.hasAudio());
        EXPECT_NEAR(static_cast<double>(splitter.duration()), 2e7, 1e6);

        const SplitEnd end = split(splitter, video, audio);
        EXPECT_EQ(end.kind, SplitEnd::Kind::Completed) << end.message;
        EXPECT_EQ(end.message, "");
        // The last packet: the last video frame, at 1.9 s, or the audio's last, about 2 s.
        EXPECT_GE(splitter.position(), 19'000'000);
        EXPECT_LT(splitter.position(), 21'000'000);

        // The format chunk is the source's strf block byte for byte, the data its packets.
        const std::string wav = ReadBytes(audio);
        const std::string strf = AudioStrf(source);
        ASSERT_GE(wav.size(), c.headerSize);
        EXPECT_EQ(strf.size() + 28, c.headerSize);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(Le32(wav, 16), strf.size());
        EXPECT_EQ(wav.substr(20, strf.size()), strf);
        EXPECT_EQ(wav.substr(c.headerSize - 8, 4), "data");
        // Odd data end with a pad byte that the data size leaves out.
        const std::size_t dataSize = Le32(wav, c.headerSize - 4);
        EXPECT_EQ(wav.size(), c.headerSize + dataSize + dataSize % 2);
        EXPECT_EQ(wav.substr(c.headerSize, dataSize), AudioPacketBytes(source));
        EXPECT_EQ(ProbeEntry(audio, "a:0", "stream=codec_name,sample_rate"),
                  std::string(c.audioCodec) + ",22050");

        // The video: the same packets at the same times, the dropped frame kept.
        EXPECT_EQ(VideoPackets(video), VideoPackets(source));
        const test::AviStream stream = test::ProbeAvi(video);
        EXPECT_EQ(stream.tag, c.fourCc);
        EXPECT_EQ(stream.rate, "10/1");
        EXPECT_EQ(ProbeEntry(video, "v:0", "stream=nb_frames,duration"),
                  ProbeEntry(source, "v:0", "stream=nb_frames,duration"));
        EXPECT_EQ(ProbeEntry(video, "a", "stream=index"), "");
        EXPECT_EQ(test::DecodingErrors(video), "");
        EXPECT_EQ(test::EntryNames(dir_.path()),
                  (std::set<std::string>{source.filename().string(), video.filename().string(),
                                         audio.filename().string(), "pcm.avi", "pcm-video.avi",
                                         "pcm-audio.wav"}));
    }
    // The PCM track is an ordinary WAV file: its samples are what ffmpeg decodes.
    EXPECT_EQ(ReadBytes(dir_ / "pcm-audio.wav").substr(44),
              test::RunCommand("ffmpeg -nostdin -v error -i " + test::Quoted(dir_ / "pcm.avi") +
                               " -map 0:a:0 -f s16le -"));
}

// Dropped frames at the end have empty chunks and no packets; the copy keeps
// them, so it lasts as long as the source.
TEST_F(AviSplitterTest, DroppedFramesAtTheEndAreKept) {
    const fs::path dropped = makeMovie("dropped.avi", "-c:v mjpeg -c:a pcm_s16le");
    // The last packet made 6 frames long: the muxer fills 5 with empty chunks.
    const fs::path source = make("tail.avi", "-i " + test::Quoted(dropped) +
                                                 " -map 0 -c copy -bsf:v "
                                                 "\"setts=duration='if(eq(N\\,18)\\,6\\,1)'\"");
    ASSERT_EQ(ProbeEntry(source, "v:0", "stream=nb_frames"), "25");
    const fs::path video = dir_ / "video.avi";
    AviSplitter splitter(source);
    EXPECT_EQ(split(splitter, video, {}).kind, SplitEnd::Kind::Completed);
    EXPECT_EQ(ProbeEntry(video, "v:0", "stream=nb_frames,duration"), "2.500000,25");
    EXPECT_EQ(VideoPackets(video), VideoPackets(source));
    EXPECT_EQ(test::DecodingErrors(video), "");
}

TEST_F(AviSplitterTest, AStreamTheSourceLacksIsRefusedAndTheOtherSplitAlone) {
    const fs::path videoOnly = make("video-only.avi",
                                    "-f lavfi -i testsrc=size=64x48:rate=5 "
                                    "-t 1 -c:v mjpeg");
    const fs::path audioOnly =
        make("audio-only.avi", "-f lavfi -i sine=sample_rate=8000 -t 1 -c:a pcm_u8");
    // An audio stream without a packet: its file is a header alone.
    const fs::path silent = make("silent.avi",
                                 "-f lavfi -i testsrc=size=64x48:rate=5 -f lavfi -i "
                                 "sine=sample_rate=8000 -t 1 -af atrim=end=0 -c:v mjpeg -c:a "
                                 "pcm_u8");
    const fs::path video = dir_ / "out.avi";
    const fs::path audio = dir_ / "out.wav";
    const struct {
        fs::path source;
        bool hasVideo;
        bool hasAudio;
        std::string missing;
        std::size_t audioBytes;
    } cases[] = {
        {videoOnly, true, false, "audio", 0},
        {audioOnly, false, true, "video", 8000},
        {silent, true, true, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.filename().string());
        const std::set<std::string> before = test::EntryNames(dir_.path());
        AviSplitter splitter(c.source);
        EXPECT_EQ(splitter.hasVideo(), c.hasVideo);
        EXPECT_EQ(splitter.hasAudio(), c.hasAudio);
        EXPECT_NEAR(static_cast<double>(splitter.duration()), 1e7, 1e6);
        if (!c.missing.empty()) {
            try {
                splitter.run(video, audio, [](const SplitEnd&) { ADD_FAILURE() << "ran"; });
                ADD_FAILURE() << "split a missing stream";
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()),
                          c.source.string() + " has no " + c.missing + " stream.");
            }
            EXPECT_FALSE(splitter.running());
            EXPECT_EQ(test::EntryNames(dir_.path()), before);
        }
        const SplitEnd end =
            split(splitter, c.hasVideo ? video : fs::path(), c.hasAudio ? audio : fs::path());
        EXPECT_EQ(end.kind, SplitEnd::Kind::Completed) << end.message;
        EXPECT_EQ(fs::exists(video), c.hasVideo);
        EXPECT_EQ(fs::exists(audio), c.hasAudio);
        if (c.hasAudio) {
            const std::string wav = ReadBytes(audio);
            EXPECT_EQ(wav.size(), 44 + c.audioBytes);
            EXPECT_EQ(Le32(wav, 40), c.audioBytes);
            EXPECT_EQ(ProbeEntry(audio, "a:0", "stream=codec_name"), "pcm_u8");
        }
        if (c.hasVideo) {
            EXPECT_EQ(VideoPackets(video), VideoPackets(c.source));
        }
        fs::remove(video);
        fs::remove(audio);
    }
}

TEST_F(AviSplitterTest, WithNeitherOutputItEndsAtOnceWritingNothing) {
    const fs::path source = makeMovie("movie.avi", "-c:v mjpeg -c:a pcm_s16le");
    AviSplitter splitter(source);
    EXPECT_EQ(split(splitter, {}, {}).kind, SplitEnd::Kind::Completed);
    EXPECT_EQ(test::EntryNames(dir_.path()), (std::set<std::string>{"movie.avi"}));
}

TEST_F(AviSplitterTest, AFileThatIsNotAnAviIsRefused) {
    const fs::path mp4 = make("movie.mp4", "-f lavfi -i testsrc=size=64x48:rate=5 -t 1");
    const fs::path text = dir_ / "notes.avi";
    test::WriteTextFile(text, "not a movie at all, just some words");
    const fs::path missing = dir_ / "missing.avi";
    const struct {
        fs::path file;
        std::string message;
    } cases[] = {
        {mp4, mp4.string() + " is not an AVI file."},
        {text, text.string() + " is not an AVI file."},
        {missing, "Cannot open " + missing.string() + ": no such file or directory"},
    };
    for (const auto& c : cases) {
        try {
            AviSplitter splitter(c.file);
            ADD_FAILURE() << c.file << " was opened";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// Cut at 60 %, in the middle of a chunk: what is whole is split, and the
// warning says how far.
TEST_F(AviSplitterTest, ACutShortSourceIsSplitAsFarAsItCanBeRead) {
    const fs::path whole = makeMovie("whole.avi", "-c:v mpeg4 -c:a libmp3lame -b:a 64k");
    const std::string bytes = ReadBytes(whole);
    const fs::path source = dir_ / "cut.avi";
    std::ofstream(source, std::ios::binary) << bytes.substr(0, bytes.size() * 6 / 10);
    const fs::path video = dir_ / "video.avi";
    const fs::path audio = dir_ / "audio.wav";

    AviSplitter splitter(source);
    const SplitEnd end = split(splitter, video, audio);
    EXPECT_EQ(end.kind, SplitEnd::Kind::Completed);
    EXPECT_EQ(end.message,
              source.string() + " is damaged or cut short: it was split up to 0:00:01.");

    // Whole packets from the start, every one of them, none cut.
    const std::string wav = ReadBytes(audio);
    EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(Le32(wav, 54), wav.size() - 58);
    const std::string sourceAudio = AudioPacketBytes(whole);
    const std::string audioData = wav.substr(58);
    EXPECT_GT(audioData.size(), sourceAudio.size() / 3);
    EXPECT_EQ(sourceAudio.substr(0, audioData.size()), audioData);
    EXPECT_EQ(ProbeEntry(audio, "a:0", "stream=codec_name"), "mp3");
    EXPECT_EQ(
        test::RunCommand("ffmpeg -nostdin -v error -i " + test::Quoted(audio) + " -f null - 2>&1"),
        "");

    const std::string copied = VideoPackets(video);
    const std::string all = VideoPackets(whole);
    EXPECT_GT(copied.size(), all.size() / 3);
    EXPECT_EQ(all.substr(0, copied.size()), copied);
    EXPECT_EQ(test::DecodingErrors(video), "");
}

// The index ('idx1') entries of an AVI file: where each names its chunk.
struct IndexEntry {
    std::string tag;
    std::size_t offsetAt;  // the byte of the file holding the entry's offset
    std::uint32_t offset;
};

std::vector<IndexEntry> IndexEntries(const std::string& avi) {
    const std::size_t index = avi.rfind("idx1");
    std::vector<IndexEntry> entries;
    for (std::size_t at = index + 8; at + 16 <= avi.size(); at += 16) {
        entries.push_back({avi.substr(at, 4), at + 8, Le32(avi, at + 8)});
    }
    return entries;
}

void PutLe32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
}

// One wrong offset in the index, the data intact: a demuxer following the
// index ended at it, a fifth of the way in, and called the split whole. The
// data list is read chunk by chunk instead, and the warning says so.
TEST_F(AviSplitterTest, AnIndexThatDoesNotMatchTheDataIsSetAsideAndTheDataRead) {
    // Long enough for the demuxer to take the damaged file for one not
    // interleaved, which it reads by the index.
    const fs::path whole = make("whole.avi",
                                "-f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i "
                                "sine=frequency=440:sample_rate=22050 -t 5 -c:v mpeg4 -c:a "
                                "pcm_s16le");
    const fs::path wholeVideo = dir_ / "whole-video.avi";
    const fs::path wholeAudio = dir_ / "whole-audio.wav";
    {
        AviSplitter splitter(whole);
        const SplitEnd end = split(splitter, wholeVideo, wholeAudio);
        ASSERT_EQ(end.kind, SplitEnd::Kind::Completed);
        ASSERT_EQ(end.message, "");
    }
    const std::string bytes = ReadBytes(whole);
    const std::vector<IndexEntry> entries = IndexEntries(bytes);
    ASSERT_GT(entries.size(), 100u);
    // An audio entry a fifth of the way in, and the one of its stream before it.
    std::size_t wrong = entries.size() / 5;
    while (entries[wrong].tag != "01wb") {
        ++wrong;
    }
    std::size_t before = wrong - 1;
    while (entries[before].tag != "01wb") {
        --before;
    }
    const struct {
        const char* what;
        std::uint32_t offset;
    } cases[] = {
        {"past the data", 0xFFFFFF},
        // Its stream's chunk before: without the check, a chunk of sound
        // twice and one left out.
        {"at the chunk before", entries[before].offset},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = bytes;
        PutLe32(damaged, entries[wrong].offsetAt, c.offset);
        const fs::path source = dir_ / "damaged.avi";
        std::ofstream(source, std::ios::binary | std::ios::trunc) << damaged;
        const fs::path video = dir_ / "video.avi";
        const fs::path audio = dir_ / "audio.wav";

        AviSplitter splitter(source);
        const SplitEnd end = split(splitter, video, audio);
        EXPECT_EQ(end.kind, SplitEnd::Kind::Completed);
        EXPECT_EQ(end.message, "The index of " + source.string() +
                                   " does not match its data; the streams were read from the "
                                   "data itself.");
        const std::string sound = ReadBytes(audio);
        const std::string wholeSound = ReadBytes(wholeAudio);
        EXPECT_EQ(sound.size(), wholeSound.size());
        EXPECT_TRUE(sound == wholeSound) << "the sound of the whole file, byte for byte";
        EXPECT_EQ(VideoPackets(video), VideoPackets(wholeVideo));
        EXPECT_EQ(test::DecodingErrors(video), "");
        fs::remove(video);
        fs::remove(audio);
    }
}

// The first stream declared as audio has no format block, so the demuxer
// takes the next one for the sound: the WAV file's format is that stream's
// own, not the first audio header's.
TEST_F(AviSplitterTest, TheWavFormatIsThatOfTheStreamWhosePacketsItHolds) {
    const fs::path three = make("three.avi",
                                "-f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i "
                                "sine=sample_rate=8000 -f lavfi -i sine=sample_rate=11025 -t 1 "
                                "-map 0 -map 1 -map 2 -c:v mjpeg -c:a:0 pcm_u8 -c:a:1 pcm_s16le");
    std::string bytes = ReadBytes(three);
    const std::size_t firstAudio = bytes.find("auds");
    const std::size_t firstFormat = bytes.find("strf", firstAudio);
    const std::size_t secondAudio = bytes.find("auds", firstAudio + 4);
    ASSERT_NE(secondAudio, std::string::npos);
    ASSERT_LT(firstFormat, secondAudio);
    const std::size_t secondFormat = bytes.find("strf", secondAudio);
    const std::string expectedFormat =
        bytes.substr(secondFormat + 8, Le32(bytes, secondFormat + 4));
    bytes.replace(firstFormat, 4, "JUNK");
    const fs::path source = dir_ / "source.avi";
    std::ofstream(source, std::ios::binary) << bytes;
    ASSERT_EQ(ProbeEntry(source, "a", "stream=index"), "2");

    const fs::path audio = dir_ / "audio.wav";
    AviSplitter splitter(source);
    ASSERT_TRUE(splitter.hasAudio());
    EXPECT_EQ(split(splitter, {}, audio).kind, SplitEnd::Kind::Completed);
    const std::string wav = ReadBytes(audio);
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(Le32(wav, 16), expectedFormat.size());
    EXPECT_EQ(wav.substr(20, expectedFormat.size()), expectedFormat);
    EXPECT_TRUE(wav.substr(44) == AudioPacketBytes(source)) << "the packets of that stream";
    EXPECT_EQ(ProbeEntry(audio, "a:0", "stream=codec_name,sample_rate"), "pcm_s16le,11025");
}

TEST_F(AviSplitterTest, AnOutputThatCannotBeMadeStopsRunWritingNothing) {
    const fs::path source = makeMovie("movie.avi", "-c:v mjpeg -c:a pcm_s16le");
    const fs::path folder = dir_ / "folder";
    fs::create_directory(folder);
    const fs::path readOnly = dir_ / "read-only";
    fs::create_directory(readOnly);
    ::chmod(readOnly.c_str(), 0555);
    struct Case {
        const char* what;
        fs::path video;
        fs::path audio;
        std::string message;
    };
    std::vector<Case> cases = {
        {"missing folder", dir_ / "missing" / "v.avi", dir_ / "a.wav",
         "Cannot create the file " + (dir_ / "missing" / "v.avi").string()},
        {"a folder's name", dir_ / "v.avi", folder, folder.string()},
        {"the source", dir_ / "v.avi", source, source.string() + " is the file being split"},
        {"the same file twice", dir_ / "same", dir_ / "same",
         "The video and the audio cannot both go to " + (dir_ / "same").string()},
    };
    if (!test::RunningAsRoot()) {  // root writes into read-only folders
        cases.push_back({"read-only folder", dir_ / "v.avi", readOnly / "a.wav",
                         (readOnly / "a.wav").string()});
    }
    AviSplitter splitter(source);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            splitter.run(c.video, c.audio, [](const SplitEnd&) { ADD_FAILURE() << "ran"; });
            ADD_FAILURE() << "ran";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_FALSE(splitter.running());
        EXPECT_EQ(test::EntryNames(dir_.path()),
                  (std::set<std::string>{"movie.avi", "folder", "read-only"}));
        EXPECT_TRUE(test::EntryNames(folder).empty());
        EXPECT_TRUE(test::EntryNames(readOnly).empty());
    }
    // The splitter still works after the failed starts.
    EXPECT_EQ(split(splitter, dir_ / "v.avi", dir_ / "a.wav").kind, SplitEnd::Kind::Completed);
    EXPECT_EQ(VideoPackets(dir_ / "v.avi"), VideoPackets(source));
}

// The process may not make files larger than a limit, so writing fails part
// way as on a full disk: the error names the file and nothing stays behind.
TEST_F(AviSplitterTest, AWriteErrorFailsNamingTheFileAndLeavesNothing) {
    // Noise keeps the pictures large; 48 kHz stereo PCM is 192 KB a second.
    const fs::path source = make("noise.avi",
                                 "-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i "
                                 "sine=sample_rate=48000 -t 2 -vf noise=alls=100:allf=t -c:v "
                                 "mjpeg -q:v 2 -c:a pcm_s16le -ac 2");
    const fs::path video = dir_ / "video.avi";
    const fs::path audio = dir_ / "audio.wav";
    test::WriteTextFile(audio, "old sound");
    const struct {
        const char* what;
        fs::path video;
        fs::path audio;
        fs::path failing;
    } cases[] = {
        {"video", video, audio, video},
        {"audio", {}, audio, audio},
    };
    AviSplitter splitter(source);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rlimit original{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &original), 0);
        const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit small = original;
        small.rlim_cur = 256 * 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const SplitEnd end = split(splitter, c.video, c.audio);
        ::setrlimit(RLIMIT_FSIZE, &original);
        ::signal(SIGXFSZ, previousHandler);

        EXPECT_EQ(end.kind, SplitEnd::Kind::Failed);
        EXPECT_NE(end.message.find(c.failing.string()), std::string::npos) << end.message;
        EXPECT_NE(end.message.find("File too large"), std::string::npos) << end.message;
        EXPECT_EQ(test::EntryNames(dir_.path()), (std::set<std::string>{"noise.avi", "audio.wav"}));
        EXPECT_EQ(ReadBytes(audio), "old sound");
    }
}

// A source of many small packets, long enough to be caught in the middle:
// the worker is quick, and a busy machine may let it finish before the test
// acts, so the tests start it again until they catch it.
class AviSplitterControlTest : public AviSplitterTest {
protected:
    void SetUp() override {
        AviSplitterTest::SetUp();
        if (!IsSkipped()) {
            source_ = make("long.avi",
                           "-f lavfi -i testsrc=size=32x24:rate=200 -f lavfi -i "
                           "sine=sample_rate=8000 -t 20 -c:v mjpeg -c:a pcm_u8");
            test::WriteTextFile(video_, "old video");
        }
    }
    // Puts the outputs back as they were before a split that was not caught.
    void restore() {
        fs::remove(audio_);
        test::WriteTextFile(video_, "old video");
    }
    void expectAsBefore() {
        EXPECT_EQ(ReadBytes(video_), "old video");
        EXPECT_EQ(test::EntryNames(dir_.path()), (std::set<std::string>{"long.avi", "video.avi"}));
    }

    static constexpr int kAttempts = 20;
    fs::path source_;
    const fs::path video_ = dir_ / "video.avi";
    const fs::path audio_ = dir_ / "audio.wav";
};

TEST_F(AviSplitterControlTest, AbortStopsTheSplitAndLeavesThePathsAsTheyWere) {
    AviSplitter splitter(source_);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        EndReports reports;
        splitter.run(video_, audio_, reports.callback());
        splitter.abort();
        EXPECT_FALSE(splitter.running());  // abort() waits for the worker
        EXPECT_EQ(reports.count(), 1u);
        const SplitEnd end = reports.wait();
        if (end.kind == SplitEnd::Kind::Aborted) {
            expectAsBefore();
            splitter.abort();  // nothing is running: nothing happens
            return;
        }
        EXPECT_EQ(end.kind, SplitEnd::Kind::Completed) << end.message;
        restore();
    }
    ADD_FAILURE() << "every split ended before abort()";
}

// Read while the worker writes it, the position only ever goes forward.
TEST_F(AviSplitterControlTest, ThePositionRisesWhileTheSplitRuns) {
    AviSplitter splitter(source_);
    EndReports reports;
    splitter.run(video_, audio_, reports.callback());
    std::int64_t last = 0;
    while (splitter.running()) {
        const std::int64_t now = splitter.position();
        EXPECT_GE(now, last);
        last = now;
        EXPECT_FALSE(splitter.paused());
    }
    EXPECT_EQ(reports.wait().kind, SplitEnd::Kind::Completed);
    EXPECT_GE(splitter.position(), last);
    EXPECT_GT(splitter.position(), 199'000'000);
}

TEST_F(AviSplitterControlTest, PauseHoldsTheWorkerUntilResumeOrAbort) {
    AviSplitter splitter(source_);
    for (const bool resumed : {true, false}) {
        SCOPED_TRACE(resumed ? "resumed" : "aborted while paused");
        bool caught = false;
        for (int attempt = 0; attempt < kAttempts && !caught; ++attempt) {
            EndReports reports;
            splitter.run(video_, audio_, reports.callback());
            splitter.pause();
            EXPECT_TRUE(splitter.paused() || !splitter.running());
            // The packet under way, if any, is written before the worker holds.
            ASSERT_TRUE(PositionSettles(splitter)) << "the worker never held";
            if (!splitter.running()) {
                reports.wait();
                restore();
                continue;
            }
            caught = true;
            const std::int64_t held = splitter.position();
            // A worker going on writes the source's small packets microseconds
            // apart: in 200 ms it would have moved the position far.
            test::SleepThroughQuietPeriod(200ms);
            EXPECT_EQ(splitter.position(), held);
            EXPECT_TRUE(splitter.running());
            EXPECT_TRUE(splitter.paused());
            EXPECT_EQ(reports.count(), 0u);
            EXPECT_EQ(ReadBytes(video_), "old video");
            EXPECT_FALSE(fs::exists(audio_));
            if (resumed) {
                splitter.resume();
                EXPECT_FALSE(splitter.paused());
                const SplitEnd end = reports.wait();
                EXPECT_EQ(end.kind, SplitEnd::Kind::Completed) << end.message;
                EXPECT_LT(held, 190'000'000);
                EXPECT_GT(splitter.position(), 199'000'000);
                EXPECT_EQ(VideoPackets(video_), VideoPackets(source_));
                restore();
            } else {
                splitter.abort();
                EXPECT_EQ(reports.wait().kind, SplitEnd::Kind::Aborted);
                expectAsBefore();
            }
            EXPECT_FALSE(splitter.paused());
        }
        EXPECT_TRUE(caught) << "every split ended before pause()";
    }
}

}  // namespace
}  // namespace rw::media
