// Damaged inputs and outputs that cannot be written, through every subcommand
// that reads or writes files: each ends with exit code 1, one line naming the
// file and the reason, and nothing left under an output name or beside it. A
// movie cut off is the exception: it is read as far as it goes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../core/scoped_environment.h"
#include "../core/temp_dir.h"
#include "../core/tiny_disk.h"
#include "media/capture/capture_device.h"
#include "run_cli.h"

namespace rw::cli {
namespace {

namespace fs = std::filesystem;

// Sources made once with ffmpeg: a movie with sound, a picture and a GIF,
// all large enough that none of their outputs fits into one page of disk.
class FaultCasesTest : public testing::Test {
protected:
    // Runs once for the whole suite. The folder name includes the process id, so concurrent runs
    // do not share sources. The three commands are joined with &&, so made_ is true only if all
    // three succeed, and a failure skips the later ones. The results are a two-second 320x240
    // movie at 10 frames per second with a sine tone as 16-bit PCM, a single frame as PNG, and
    // half a second, five frames, as GIF.
    static void SetUpTestSuite() {
        sources_ = fs::temp_directory_path() / ("rw_cli_faults_" + std::to_string(::getpid()));
        fs::create_directories(sources_);
        const std::string ffmpeg = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi ";
        const std::string pattern = "-i testsrc=size=320x240:rate=10 ";
        made_ =
            std::system((ffmpeg + pattern + "-f lavfi -i sine=sample_rate=22050 -t 2 " +
                         "-c:v mpeg4 -c:a pcm_s16le '" + (sources_ / "clip.avi").string() + "'")
                            .c_str()) == 0 &&
            std::system((ffmpeg + pattern + "-frames:v 1 '" + (sources_ / "a.png").string() + "'")
                            .c_str()) == 0 &&
            std::system(
                (ffmpeg + pattern + "-t 0.5 '" + (sources_ / "anim.gif").string() + "'").c_str()) ==
                0;
    }
    // The error_code overload keeps a failed cleanup from throwing at the end of the suite.
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(sources_, ignored);
    }
    // Every test in the suite needs the sources, so each one is skipped when they could not be
    // made.
    void SetUp() override {
        if (!made_) {
            GTEST_SKIP() << "the ffmpeg command cannot make the sources";
        }
    }

    static std::string source(const std::string& name) { return (sources_ / name).string(); }

    static inline fs::path sources_;
    static inline bool made_ = false;
};

void WriteBytes(const fs::path& path, const std::string& bytes) {
    // A temporary stream, closed at the end of the statement, so the file is complete before any
    // subcommand reads it. An empty string leaves an empty file.
    std::ofstream(path, std::ios::binary) << bytes;
}

enum class InputFault { Empty, Truncated, Corrupt, Directory, Unreadable };

const char* FaultName(InputFault fault) {
    switch (fault) {
        case InputFault::Empty:
            return "empty";
        case InputFault::Truncated:
            return "truncated";
        case InputFault::Corrupt:
            return "corrupt";
        case InputFault::Directory:
            return "a directory";
        case InputFault::Unreadable:
            return "unreadable";
    }
    // Reached only by a value outside the enumerators; the name is used only in traces.
    return "";
}

// `good` damaged as `fault`, at `path`. A truncated file keeps its first
// eighth (headers, no whole picture); a corrupt one has its bytes after the
// signature overwritten.
void MakeDamaged(const fs::path& good, InputFault fault, const fs::path& path) {
    const std::string bytes = ReadBytes(good);
    switch (fault) {
        case InputFault::Empty:
            WriteBytes(path, "");
            break;
        case InputFault::Truncated:
            // Integer division: a 16000-byte file keeps 2000 bytes, and a file under 8 bytes
            // becomes empty.
            WriteBytes(path, bytes.substr(0, bytes.size() / 8));
            break;
        case InputFault::Corrupt: {
            std::string damaged = bytes;
            // Bytes from offset 12 on are XORed with a fixed mask, one byte in every three. The
            // first twelve are kept so the signature still identifies the format, and the damage
            // is found in the data rather than when recognising the file type.
            for (std::size_t i = 12; i < damaged.size(); i += 3) {
                damaged[i] = static_cast<char>(0xA5 ^ damaged[i]);
            }
            WriteBytes(path, damaged);
            break;
        }
        case InputFault::Directory:
            // A folder under the input's name, for a subcommand that expects a file.
            fs::create_directory(path);
            break;
        case InputFault::Unreadable:
            WriteBytes(path, bytes);
            // Mode 000, so an ordinary user cannot open the file, although it exists and has the
            // right contents.
            fs::permissions(path, fs::perms::none);
            break;
    }
}

// Every entry is tried with every fault in a new temporary folder. out starts empty, so any file
// left behind shows up in the last check.
TEST_F(FaultCasesTest, DamagedInputsAreRefusedNamingTheFileAndNothingIsWritten) {
    using Args =
        std::function<std::vector<std::string>(const std::string& in, const fs::path& out)>;
    const struct {
        const char* entry;
        const char* good;  // the source damaged for the entry
        Args args;
        // A cut-off movie (or GIF) is read as far as it goes, with this
        // warning ("": none); nullptr: it is refused like the other damage.
        const char* cutOffWarning = nullptr;
        bool folderIsAList = false;  // a folder given stands for its pictures
    } entries[] = {
        {"info", "clip.avi",
         [](const auto& in, const auto&) -> std::vector<std::string> {
             return {"info", in};
         },
         ""},
        {"grab", "clip.avi",
         [](const auto& in, const auto& out) -> std::vector<std::string> {
             return {"grab", in, "--at", "0:00:01", "-o", (out / "still.bmp").string()};
         },
         ""},
        {"grab a range", "clip.avi",
         [](const auto& in, const auto& out) -> std::vector<std::string> {
             return {"grab",    in,        "--from", "0:00:00", "--to",
                     "0:00:01", "--every", "0.5",    "-o",      (out / "still.bmp").string()};
         },
         ""},
        {"split", "clip.avi",
         [](const auto& in, const auto& out) -> std::vector<std::string> {
             return {"split",   in,
                     "--video", (out / "v.avi").string(),
                     "--audio", (out / "a.wav").string()};
         },
         " is damaged or cut short: it was split up to "},
        {"convert", "a.png",
         [](const auto& in, const auto& out) -> std::vector<std::string> {
             return {"convert", in, "-o", (out / "a.bmp").string()};
         }},
        // A GIF cut in its first image's data gives what they hold, as a
        // cut-off movie does.
        {"convert a GIF", "anim.gif",
         [](const auto& in, const auto& out) -> std::vector<std::string> {
             return {"convert", in, "-o", (out / "a.bmp").string()};
         },
         ""},
        {"edit", "a.png",
         [](const auto& in, const auto& out) -> std::vector<std::string> {
             return {"edit", in, "-o", (out / "a.bmp").string(), "--negative"};
         }},
        {"gif", "a.png",
         [](const auto& in, const auto& out) -> std::vector<std::string> {
             // The first picture is undamaged, so a fault in a later input must still stop the
             // whole run.
             return {"gif", source("a.png"), in, "-o", (out / "a.gif").string()};
         }},
        {"avi", "a.png",
         [](const auto& in, const auto& out) -> std::vector<std::string> {
             // For avi a folder stands for the pictures in it, so an empty folder fails on the
             // picture count instead of naming the path.
             return {"avi", source("a.png"), in, "-o", (out / "a.avi").string()};
         },
         nullptr, true},
        {"transition", "a.png",
         [](const auto& in, const auto& out) -> std::vector<std::string> {
             return {"transition", source("a.png"),         in, "--kind", "FadeOutIn",
                     "-o",         (out / "t.bmp").string()};
         }},
    };
    const InputFault faults[] = {InputFault::Empty, InputFault::Truncated, InputFault::Corrupt,
                                 InputFault::Directory, InputFault::Unreadable};
    for (const auto& e : entries) {
        for (const InputFault fault : faults) {
            if (fault == InputFault::Unreadable && test::RunningAsRoot()) {
                continue;  // root reads a file of mode 000
            }
            SCOPED_TRACE(std::string(e.entry) + ", input " + FaultName(fault));
            const test::TempDir dir;
            // The damaged input keeps the good file's extension, in case a subcommand picks its
            // reader by file name.
            const fs::path in = dir / ("in" + fs::path(e.good).extension().string());
            const fs::path out = dir / "out";
            fs::create_directory(out);
            MakeDamaged(source(e.good), fault, in);

            const CliOutcome result = RunCli(e.args(in.string(), out));
            // Only a truncated input of an entry with a warning is accepted. find("") returns 0,
            // so an empty warning accepts any stderr, including none.
            if (fault == InputFault::Truncated && e.cutOffWarning) {
                // Read up to the cut: what is there is written.
                EXPECT_EQ(result.exitCode, kExitOk) << result.err;
                EXPECT_NE(result.err.find(e.cutOffWarning), std::string::npos) << result.err;
                continue;
            }
            EXPECT_EQ(result.exitCode, kExitFailure) << result.out;
            // A folder given to an entry that treats folders as lists fails on its empty list,
            // with a fixed message.
            if (fault == InputFault::Directory && e.folderIsAList) {
                EXPECT_EQ(result.err, "reelwright: The images quantity must be more, than 1\n");
            } else {
                EXPECT_NE(result.err.find(in.string()), std::string::npos) << result.err;
                // Exactly one newline: the error takes one line, whatever the reason.
                EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
            }
            // Nothing may remain in out, neither the output nor any partial or temporary file next
            // to it.
            EXPECT_EQ(test::EntryNames(out), std::set<std::string>{});
        }
    }
}

// The number `reelwright devices` gives the test source: after the real devices.
std::string TestSourceNumber() {
    // Valid only while the test variable is set, which the next test sets for its record entry.
    return std::to_string(media::ListCaptureDevices().size() - 1);
}

TEST_F(FaultCasesTest, OutputsThatCannotBeWrittenLeaveNothingUnderTheirNames) {
    // record needs a capture device, so the test pattern source is turned on for the whole test.
    const test::ScopedEnvironment pattern(media::kTestDevicesVariable, "1");
    using Args = std::function<std::vector<std::string>(const fs::path& out)>;
    const struct {
        const char* entry;
        Args args;
    } entries[] = {
        {"grab",
         [](const fs::path& out) -> std::vector<std::string> {
             return {"grab", source("clip.avi"),          "--at", "0:00:01",
                     "-o",   (out / "still.bmp").string()};
         }},
        {"grab a range",
         [](const fs::path& out) -> std::vector<std::string> {
             return {
                 "grab",    source("clip.avi"), "--from", "0:00:00", "--to",
                 "0:00:01", "--every",          "0.5",    "-o",      (out / "still.bmp").string()};
         }},
        {"split",
         [](const fs::path& out) -> std::vector<std::string> {
             return {"split",   source("clip.avi"),      "--video", (out / "v.avi").string(),
                     "--audio", (out / "a.wav").string()};
         }},
        {"convert",
         [](const fs::path& out) -> std::vector<std::string> {
             return {"convert", source("anim.gif"), "-o", (out / "a.bmp").string()};
         }},
        {"edit",
         [](const fs::path& out) -> std::vector<std::string> {
             return {"edit", source("a.png"), "-o", (out / "a.jpg").string(), "--negative"};
         }},
        {"gif",
         [](const fs::path& out) -> std::vector<std::string> {
             return {"gif", source("a.png"), source("anim.gif"), "-o", (out / "a.gif").string()};
         }},
        {"avi",
         [](const fs::path& out) -> std::vector<std::string> {
             return {"avi", source("a.png"), source("a.png"), "-o", (out / "a.avi").string()};
         }},
        {"transition",
         [](const fs::path& out) -> std::vector<std::string> {
             return {"transition", source("a.png"),         source("a.png"), "--kind", "FadeOutIn",
                     "-o",         (out / "t.png").string()};
         }},
        {"record",
         [](const fs::path& out) -> std::vector<std::string> {
             // The raw codec at 320x240 for one second gives a movie that cannot fit on the small
             // disk used by the DiskFull fault.
             return {
                 "record",    "--device", TestSourceNumber(), "-o",      (out / "m.avi").string(),
                 "--seconds", "1",        "--size",           "320x240", "--codec",
                 "raw"};
         }},
    };
    for (const test::FolderFault fault :
         {test::FolderFault::ReadOnly, test::FolderFault::Vanished, test::FolderFault::DiskFull}) {
        for (const auto& e : entries) {
            SCOPED_TRACE(std::string(e.entry) + " into a " + test::FolderFaultName(fault));
            const test::TempDir dir;
            const fs::path out = dir / "out";
            fs::create_directory(out);
            // Breaks out in the chosen way for the life of this object. made() is false when it
            // cannot, as the comment below gives for DiskFull.
            const test::BrokenFolder broken(out, fault);
            if (!broken.made()) {
                continue;  // only root mounts a small disk
            }

            const CliOutcome result = RunCli(e.args(out));
            EXPECT_EQ(result.exitCode, kExitFailure) << result.out;
            // The message must name the output folder's path and the reason the fault produces, on
            // one line.
            EXPECT_NE(result.err.find(out.string()), std::string::npos) << result.err;
            EXPECT_NE(result.err.find(broken.reason()), std::string::npos) << result.err;
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
            // A failed write must remove whatever it had started under the output name or next to
            // it.
            EXPECT_EQ(test::EntryNames(out), std::set<std::string>{});
        }
    }
}

}  // namespace
}  // namespace rw::cli
