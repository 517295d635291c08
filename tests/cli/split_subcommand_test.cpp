/*
 * Runs the split subcommand through RunCli on a one-second AVI that ffmpeg makes in a fresh
 * TempDir for each test. Each test checks the exit code, standard output and error, and exactly
 * which files the folder holds afterwards. ffprobe reports the codec of each written stream, and
 * test::DecodingErrors checks that the written video decodes. Refused requests must leave the
 * folder exactly as it was. Damaged sources, either cut in half or with an index entry pointing
 * past the data, must still split, with one warning line. Every test is skipped when the ffmpeg
 * tools are missing.
 */
#include "cli/split_subcommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../core/temp_dir.h"
#include "../media/avi_probe.h"
#include "run_cli.h"

namespace rw::cli {
namespace {

namespace fs = std::filesystem;

// ffprobe prints one codec name per stream, each on its own line. Dropping the newlines leaves the
// bare name for the single-stream files these tests write.
std::string CodecOf(const fs::path& file) {
    std::string codec = test::RunCommand(
        "ffprobe -v error -show_entries stream=codec_name -of csv=p=0 " + test::Quoted(file));
    codec.erase(std::remove(codec.begin(), codec.end(), '\n'), codec.end());
    return codec;
}

class SplitSubcommandTest : public testing::Test {
protected:
    void SetUp() override {
        if (!test::HaveFfmpegTools()) {
            GTEST_SKIP() << "ffmpeg makes the sources and ffprobe reads the results";
        }
        // One second of a 96 x 64 test pattern as MPEG-4 video, with a sine tone as MP3 audio.
        // Both streams are present so that either one can be split out.
        make(source_,
             "-f lavfi -i testsrc=size=96x64:rate=10 -f lavfi -i sine=sample_rate=22050 "
             "-t 1 -c:v mpeg4 -c:a libmp3lame");
    }
    // -y lets ffmpeg overwrite and -nostdin keeps it off the terminal's input. 2>&1 puts its
    // errors into what RunCommand returns, so they do not go to the test log.
    void make(const fs::path& file, const std::string& args) {
        test::RunCommand("ffmpeg -nostdin -v error -y " + args + " " + test::Quoted(file) +
                         " 2>&1");
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    test::TempDir dir_;
    // Declared after dir_, so the temporary folder already exists when this path is built from it.
    const fs::path source_ = dir_ / "movie.avi";
};

TEST_F(SplitSubcommandTest, WritesTheStreamsAskedFor) {
    const struct {
        std::vector<std::string> options;
        std::set<std::string> files;
    } cases[] = {
        {{"--video", "v.avi", "--audio", "a.wav"}, {"v.avi", "a.wav"}},
        {{"--audio", "a.wav"}, {"a.wav"}},
        {{"--video", "v.avi"}, {"v.avi"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.front());
        std::vector<std::string> args = {"split", source_.string()};
        for (const std::string& option : c.options) {
            // Option names pass through as written. The file names after them become paths inside
            // dir_, so the folder check below can see them.
            args.push_back(option.starts_with("--") ? option : path(option));
        }
        const CliOutcome outcome = RunCli(args);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        // The folder must hold the source and exactly the files asked for, with nothing left from
        // a stream that was not requested or from an earlier case.
        std::set<std::string> expected = c.files;
        expected.insert("movie.avi");
        EXPECT_EQ(test::EntryNames(dir_.path()), expected);
        if (c.files.count("v.avi") != 0) {
            EXPECT_NE(outcome.out.find(path("v.avi") + ": the video of " + source_.string()),
                      std::string::npos)
                << outcome.out;
            // The video keeps the source's codec and decodes without errors.
            EXPECT_EQ(CodecOf(path("v.avi")), "mpeg4");
            EXPECT_EQ(test::DecodingErrors(path("v.avi")), "");
        }
        if (c.files.count("a.wav") != 0) {
            EXPECT_NE(outcome.out.find(path("a.wav") + ": the audio of " + source_.string()),
                      std::string::npos)
                << outcome.out;
            // Despite the .wav name, the audio keeps the source's MP3 codec.
            EXPECT_EQ(CodecOf(path("a.wav")), "mp3");
        }
        // Removing this case's outputs keeps the next case's folder check exact.
        for (const std::string& file : c.files) {
            fs::remove(path(file));
        }
    }
}

TEST_F(SplitSubcommandTest, BadRequestsAreRefusedWritingNothing) {
    const fs::path silent = dir_ / "silent.avi";
    // An MJPEG video made with no audio input, so asking for its audio fails.
    make(silent, "-f lavfi -i testsrc=size=64x48:rate=5 -t 1 -c:v mjpeg");
    const fs::path text = dir_ / "notes.avi";
    // Plain text under an .avi name, to be refused as not an AVI file.
    test::WriteTextFile(text, "just words");
    const std::string video = path("v.avi");
    const std::string audio = path("a.wav");
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string errHas;
    } cases[] = {
        {{"split"}, 2, "missing IN.avi"},
        {{"split", source_.string()}, 2, "missing --video OUT.avi or --audio OUT.wav"},
        {{"split", source_.string(), "--video"}, 2, "missing value after --video"},
        {{"split", source_.string(), "--audio", ""}, 2, "an output file name cannot be empty"},
        {{"split", source_.string(), "--wav", audio}, 2, "unknown option '--wav'"},
        {{"split", source_.string(), text.string(), "--video", video},
         2,
         "unexpected argument '" + text.string() + "'"},
        {{"split", silent.string(), "--video", video, "--audio", audio},
         1,
         silent.string() + " has no audio stream."},
        {{"split", text.string(), "--video", video}, 1, text.string() + " is not an AVI file."},
        {{"split", source_.string(), "--video", path("none/v.avi")},
         1,
         "Cannot create the file " + path("none/v.avi")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errHas);
        const CliOutcome outcome = RunCli(c.args);
        // Usage mistakes end with 2, and failures on the files end with 1. Either way the message
        // is one line, standard output stays empty and no file appears. That includes v.avi in the
        // silent case, even though its video alone could have been split.
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_NE(outcome.err.find(c.errHas), std::string::npos) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(test::EntryNames(dir_.path()),
                  (std::set<std::string>{"movie.avi", "silent.avi", "notes.avi"}));
    }
}

// The files are written as far as the source goes; a warning says how far,
// and the command still succeeds.
TEST_F(SplitSubcommandTest, ACutShortSourceIsSplitWithAWarning) {
    const std::string bytes = ReadBytes(source_);
    const fs::path cut = dir_ / "cut.avi";
    // Keeps the first half of the source's bytes, so the file ends in the middle of its data; the
    // warning reports 0:00:00 as how far the split went.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    const CliOutcome outcome =
        RunCli({"split", cut.string(), "--video", path("v.avi"), "--audio", path("a.wav")});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "reelwright: " + cut.string() +
                               " is damaged or cut short: it was split up to 0:00:00.\n");
    EXPECT_EQ(CodecOf(path("v.avi")), "mpeg4");
    EXPECT_EQ(CodecOf(path("a.wav")), "mp3");
}

// The streams are read from the data itself, and standard error says why.
TEST_F(SplitSubcommandTest, AnIndexThatDoesNotMatchTheDataIsSaidOnStandardError) {
    std::string bytes = ReadBytes(source_);
    // Skips the idx1 tag and its 4-byte size, then three 16-byte index entries, landing on the
    // fourth entry. That entry's offset field lies 8 bytes in.
    const std::size_t entry = bytes.rfind("idx1") + 8 + 3 * 16;
    ASSERT_LT(entry + 16, bytes.size());
    bytes.replace(entry + 8, 4, "\xff\xff\xff\x00", 4);  // its offset, past the data
    const fs::path damaged = dir_ / "damaged.avi";
    std::ofstream(damaged, std::ios::binary) << bytes;
    const CliOutcome outcome =
        RunCli({"split", damaged.string(), "--video", path("v.avi"), "--audio", path("a.wav")});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "reelwright: The index of " + damaged.string() +
                               " does not match its data; the streams were read from the data "
                               "itself.\n");
    // The bytes of a.wav after its first 58 must equal ffmpeg's raw copy of the intact source's
    // first audio stream, so reading from the data kept every audio byte.
    EXPECT_EQ(ReadBytes(path("a.wav")).substr(58),
              test::RunCommand("ffmpeg -nostdin -v error -fflags +noparse -i " +
                               test::Quoted(source_) + " -map 0:a:0 -c copy -f data -"));
}

}  // namespace
}  // namespace rw::cli
