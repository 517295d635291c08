// What the subcommands do with what is already at their output names: a
// device or pipe is refused, never replaced; split's two outputs take their
// names together or not at all; avi never takes one of its pictures' names.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../core/immutable_file.h"
#include "../core/temp_dir.h"
#include "../media/avi_probe.h"
#include "core/base/write_bytes.h"
#include "core/codecs/picture_encoders.h"
#include "core/image/image.h"
#include "run_cli.h"

namespace rw::cli {
namespace {

namespace fs = std::filesystem;

// Each picture is one uniform grey. The different greys give a.bmp and b.bmp different bytes, so
// overwriting one with the other would show.
Bytes Picture(int width, int height, std::uint8_t grey) {
    Image image(width, height);
    image.fill(grey, grey, grey);
    return EncodeBmp(image, 72, {3, 8}, {});
}

class OutputFilesTest : public testing::Test {
protected:
    void SetUp() override {
        WriteBytesToFile(dir_ / "a.bmp", Picture(16, 12, 40));
        WriteBytesToFile(dir_ / "b.bmp", Picture(16, 12, 200));
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // A movie with sound, as split takes apart.
    void makeSource() {
        // Makes one second of 64x48 MJPEG video at 10 frames a second, with a 22050 Hz sine wave
        // as PCM sound.
        test::RunCommand(
            "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i "
            "sine=sample_rate=22050 -t 1 -c:v mjpeg -c:a pcm_s16le " +
            test::Quoted(dir_ / "movie.avi") + " 2>&1");
    }

    test::TempDir dir_;
};

TEST_F(OutputFilesTest, ADeviceOrPipeAtTheOutputIsRefusedAndKept) {
    const bool haveFfmpeg = test::HaveFfmpegTools();
    if (haveFfmpeg) {
        makeSource();
    }
    // Any user may create a FIFO, so this node is always tested. The character device needs
    // privilege and is added only when mknod succeeds.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0644), 0);
    std::vector<std::string> nodes = {"pipe"};
    if (::mknod(path("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
        nodes.push_back("null");  // a copy of /dev/null's node
    }
    for (const std::string& node : nodes) {
        // The node's type is recorded first, so the check can show it was neither replaced by a
        // regular file nor removed.
        const fs::file_type type = fs::symlink_status(path(node)).type();
        std::vector<std::vector<std::string>> commands = {
            {"gif", path("a.bmp"), path("b.bmp"), "-o", path(node)},
            {"avi", path("a.bmp"), path("b.bmp"), "-o", path(node)},
        };
        // split needs the ffmpeg-made movie, so without the tools only gif and avi are tried.
        if (haveFfmpeg) {
            commands.push_back({"split", path("movie.avi"), "--video", path(node)});
            commands.push_back({"split", path("movie.avi"), "--audio", path(node)});
        }
        for (const auto& args : commands) {
            SCOPED_TRACE(args.front() + " into " + node);
            // Comparing the whole listing also catches temporary files that a refused command
            // might leave.
            const auto before = test::EntryNames(dir_.path());
            const CliOutcome outcome = RunCli(args);
            EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
            EXPECT_NE(outcome.err.find(path(node) + ": it is not a regular file"),
                      std::string::npos)
                << outcome.err;
            EXPECT_EQ(fs::symlink_status(path(node)).type(), type);
            EXPECT_EQ(test::EntryNames(dir_.path()), before);
        }
    }
}

// The video's name cannot be taken (an immutable file, as another user's file
// in a sticky folder is to anybody else): the sound's old file stays too, and
// a link there stays a link to it.
TEST_F(OutputFilesTest, SplitTakesBothNamesOrNeither) {
    // The loop runs twice: once with a.wav a plain file, once with a.wav a relative link to
    // sounds.wav, which holds the old sound.
    if (!test::HaveFfmpegTools()) {
        GTEST_SKIP() << "ffmpeg makes the source";
    }
    makeSource();
    for (const bool audioIsALink : {false, true}) {
        SCOPED_TRACE(audioIsALink ? "a.wav a link" : "a.wav a file");
        const fs::path sound = dir_ / (audioIsALink ? "sounds.wav" : "a.wav");
        test::WriteTextFile(sound, "old sound");
        if (audioIsALink) {
            fs::create_symlink("sounds.wav", dir_ / "a.wav");
        }
        test::WriteTextFile(dir_ / "v.avi", "old video");
        const auto before = test::EntryNames(dir_.path());
        {
            // The file stays immutable only while locked is in scope, so it unlocks before the
            // contents are compared below. Making a file immutable usually needs privilege, hence
            // the skip.
            const test::ImmutableFile locked(dir_ / "v.avi");
            if (!locked.made()) {
                GTEST_SKIP() << "cannot make a file immutable here";
            }
            const CliOutcome outcome = RunCli(
                {"split", path("movie.avi"), "--video", path("v.avi"), "--audio", path("a.wav")});
            EXPECT_EQ(outcome.exitCode, 1);
            EXPECT_NE(outcome.err.find(path("v.avi")), std::string::npos) << outcome.err;
        }
        // The audio name was free, yet split must not have replaced it, because the video name
        // could not be taken.
        EXPECT_EQ(ReadBytes(dir_ / "a.wav"), "old sound");
        EXPECT_EQ(fs::is_symlink(fs::symlink_status(dir_ / "a.wav")), audioIsALink);
        EXPECT_EQ(ReadBytes(dir_ / "v.avi"), "old video");
        EXPECT_EQ(test::EntryNames(dir_.path()), before);
        // Both are removed so the next pass starts clean. When a.wav is no link, sound is a.wav
        // itself and the second remove finds nothing.
        fs::remove(dir_ / "a.wav");
        fs::remove(sound);
    }
}

TEST_F(OutputFilesTest, AviRefusesAnOutputThatIsOneOfItsPictures) {
    const fs::path folder = dir_ / "series";
    fs::create_directory(folder);
    WriteBytesToFile(folder / "c.bmp", Picture(16, 12, 90));
    WriteBytesToFile(folder / "d.bmp", Picture(16, 12, 120));
    const struct {
        std::vector<std::string> args;
        fs::path output;
    } cases[] = {
        {{"avi", path("a.bmp"), path("b.bmp"), "-o", path("b.bmp")}, dir_ / "b.bmp"},
        {{"avi", folder.string(), "-o", (folder / "c.bmp").string()}, folder / "c.bmp"},
        // The same file by another name.
        {{"avi", path("a.bmp"), path("b.bmp"), "-o", (folder / ".." / "a.bmp").string()},
         dir_ / "a.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const std::string before = ReadBytes(c.output);
        const auto entries = test::EntryNames(dir_.path());
        const auto inFolder = test::EntryNames(folder);
        const CliOutcome outcome = RunCli(c.args);
        EXPECT_EQ(outcome.exitCode, 1);
        // The message repeats the output argument as given, not the resolved path.
        EXPECT_NE(outcome.err.find(c.args.back() + " is one of the pictures"), std::string::npos)
            << outcome.err;
        EXPECT_EQ(ReadBytes(c.output), before);
        EXPECT_EQ(test::EntryNames(dir_.path()), entries);
        EXPECT_EQ(test::EntryNames(folder), inFolder);
    }
}

}  // namespace
}  // namespace rw::cli
