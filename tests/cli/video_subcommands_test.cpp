#include "cli/video_subcommands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/builtin_subcommands.h"
#include "cli/command_line.h"
#include "core/bmp_codec.h"
#include "media/video_decoder.h"

namespace rw::cli {
namespace {

namespace fs = std::filesystem;

// A 2-second, 25 frames-per-second clip made once for all tests here.
class VideoSubcommandsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = fs::temp_directory_path() / ("rw_cli_video_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        const fs::path clip = folder_ / "clip.avi";
        const std::string command =
            "ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=96x64:rate=25 -t 2 "
            "-c:v mpeg4 -g 25 -y '" +
            clip.string() + "'";
        clipMade_ = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    void SetUp() override {
        if (!clipMade_) {
            GTEST_SKIP() << "the ffmpeg command cannot make the test clip";
        }
    }

    struct Outcome {
        int exitCode;
        std::string out;
        std::string err;
    };
    static Outcome run(const std::vector<std::string>& args) {
        Registry registry;
        RegisterBuiltinSubcommands(registry);
        std::ostringstream out;
        std::ostringstream err;
        const int code = RunCommandLine(args, registry, out, err, false);
        return {code, out.str(), err.str()};
    }
    static std::string clip() { return (folder_ / "clip.avi").string(); }

    static inline fs::path folder_;
    static inline bool clipMade_ = false;
};

TEST_F(VideoSubcommandsTest, InfoTellsWhatTheFileHolds) {
    const Outcome info = run({"info", clip()});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    for (const char* line :
         {"Container:   avi\n", "Codec:       mpeg4\n", "Size:        96 x 64\n",
          "Duration:    0:00:02 (20000000 x 100 ns)\n", "Frame rate:  25 frames/s\n"}) {
        EXPECT_NE(info.out.find(line), std::string::npos) << line << " in\n" << info.out;
    }
}

TEST_F(VideoSubcommandsTest, GrabWritesTheFrameTheDecoderShowsThere) {
    const std::string bmp = (folder_ / "one.bmp").string();
    const Outcome grab = run({"grab", clip(), "--at", "0:00:01.02", "-o", bmp});
    ASSERT_EQ(grab.exitCode, 0) << grab.err;
    EXPECT_EQ(grab.out, bmp + ": frame at 0.00.01,00, 96 x 64\n");

    media::VideoDecoder video(clip());
    video.seek(10'200'000);
    EXPECT_EQ(ReadBmp(bmp).image, video.currentImage());
}

TEST_F(VideoSubcommandsTest, GrabWritesTheFormatTheExtensionNames) {
    const std::string png = (folder_ / "one.PNG").string();
    const Outcome grab =
        run({"grab", clip(), "--at", "0:00:01", "-o", png, "--colors", "256", "--interlace"});
    ASSERT_EQ(grab.exitCode, 0) << grab.err;
    std::ifstream in(png, std::ios::binary);
    char header[29] = {};
    in.read(header, sizeof header);
    EXPECT_EQ(std::string(header + 1, 3), "PNG");
    EXPECT_EQ(header[25], 3);  // palette, as --colors 256 asks
    EXPECT_EQ(header[28], 1);  // interlaced
}

TEST_F(VideoSubcommandsTest, BadRequestsAreRefusedWithOneLine) {
    const std::string bmp = (folder_ / "x.bmp").string();
    const std::string missing = (folder_ / "missing.avi").string();
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string errHas;
    } cases[] = {
        {{"info"}, 2, "missing FILE"},
        {{"grab", clip(), "-o", bmp}, 2, "missing --at TIME"},
        {{"grab", clip(), "--at", "1:75", "-o", bmp}, 2, "'1:75' is not a time"},
        {{"grab", clip(), "--at", "0:00:01", "-o", (folder_ / "x.webp").string()},
         2,
         "the output must end in .bmp, .jpg"},
        {{"grab", clip(), "--at"}, 2, "missing value after --at"},
        {{"grab", clip(), "--at", "0:00:01", "-o", bmp, "--quality", "9"},
         2,
         "--quality does not apply to BMP files"},
        {{"info", missing}, 1, "Cannot open the video " + missing},
        {{"grab", missing, "--at", "0:00:01", "-o", bmp}, 1, "Cannot open the video " + missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_NE(outcome.err.find(c.errHas), std::string::npos) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    }
    EXPECT_FALSE(fs::exists(bmp));
}

}  // namespace
}  // namespace rw::cli
