/*
 * Tests the `capture` subcommand and its helpers SaveStillFile and LocalDateAndTime. Setting
 * kTestDevicesVariable adds a test-pattern source after the real devices, and
 * ScopedTestSourceHooks can give that source a fake clock and a picture at which it stops. Saved
 * stills are checked by splitting their names with ParseStillName, by comparing them pixel for
 * pixel with PatternPicture, and by reading the frame number painted into the pattern with
 * PictureNumber. Other tests cover usage errors, unusable folders and devices, numbering of taken
 * names, saves from several threads at once into one folder, and local date and time texts under
 * different TZ values.
 */
#include "cli/capture_subcommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../core/scoped_environment.h"
#include "../core/temp_dir.h"
#include "../media/fake_capture_clock.h"
#include "cli/local_time_texts.h"
#include "cli/still_files.h"
#include "core/codecs/image_readers.h"
#include "core/ops/text_stamp.h"
#include "media/capture/capture_device.h"
#include "media/capture/test_capture_sources.h"
#include "media/capture/test_pattern.h"
#include "run_cli.h"

namespace rw::cli {
namespace {

namespace fs = std::filesystem;

// Matches the "--size 320x240" every capture here asks for, so the pattern painted here equals
// what the device delivered.
constexpr media::FrameSize kStillSize{320, 240};

// The number `reelwright devices` gives the test source: after the real devices.
std::string TestSourceNumber() {
    // Relies on the test source being listed last, so its number is the device count minus one.
    return std::to_string(media::ListCaptureDevices().size() - 1);
}

// The test source's picture `frame` at kStillSize.
Image PatternPicture(std::int64_t frame) {
    // The painter gives the same picture for the same frame number, so this is the exact still
    // expected before any stamp is drawn.
    return media::TestPatternPainter(kStillSize).paint(frame);
}

// The number's position and scale depend on the picture size, so this only reads pictures taken at
// kStillSize.
int PictureNumber(const Image& picture) {
    return static_cast<int>(media::ReadNumber(picture, media::kPatternNumberX,
                                              media::kPatternNumberY,
                                              media::PatternNumberScale(kStillSize)));
}

// A still's name split into its date and time texts; nothing for any other
// name. The pattern is "dd.mm.yyyy_HH.MM.SS.EXT".
struct StillName {
    std::string date;
    std::string time;
    // timegm reads the fields as UTC whatever TZ is, so differences between two names are plain
    // seconds.
    std::time_t seconds;  // the date and time read as UTC, for differences
};
std::optional<StillName> ParseStillName(const std::string& name, const std::string& extension) {
    // For "13.12.2026_20.15.07.bmp" this gives date "13.12.2026", time "20.15.07"; a numbered name
    // such as "... (2).bmp" does not match.
    static const std::regex pattern(R"((\d\d)\.(\d\d)\.(\d{4})_(\d\d)\.(\d\d)\.(\d\d)\.(\w+))");
    std::smatch match;
    // Group 7 is the extension, so a png still is refused when bmp is asked for.
    if (!std::regex_match(name, match, pattern) || match[7] != extension) {
        return std::nullopt;
    }
    std::tm fields{};
    fields.tm_mday = std::stoi(match[1]);
    // tm_mon counts from 0 and tm_year from 1900, so "12" becomes 11 and "2026" becomes 126.
    fields.tm_mon = std::stoi(match[2]) - 1;
    fields.tm_year = std::stoi(match[3]) - 1900;
    fields.tm_hour = std::stoi(match[4]);
    fields.tm_min = std::stoi(match[5]);
    fields.tm_sec = std::stoi(match[6]);
    return StillName{match[1].str() + "." + match[2].str() + "." + match[3].str(),
                     match[4].str() + "." + match[5].str() + "." + match[6].str(),
                     ::timegm(&fields)};
}

// Only text ended by '\n' becomes a line: "a\nb\n" gives {"a", "b"}, and anything after the last
// newline is dropped.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// Sets the hooks the test sources are opened with, for one test.
class ScopedTestSourceHooks {
public:
    // The hooks are process-wide; the destructor sets empty hooks so later tests get a plain test
    // source, and copying is deleted so that reset happens once.
    explicit ScopedTestSourceHooks(media::TestSourceHooks hooks) {
        media::SetTestSourceHooks(std::move(hooks));
    }
    ScopedTestSourceHooks(const ScopedTestSourceHooks&) = delete;
    ScopedTestSourceHooks& operator=(const ScopedTestSourceHooks&) = delete;
    ~ScopedTestSourceHooks() { media::SetTestSourceHooks({}); }
};

TEST(CaptureSubcommand, SavesOneStillStampedAsAsked) {
    // With the variable set to "1", the test source is added after the real devices.
    const test::ScopedEnvironment pattern(media::kTestDevicesVariable, "1");
    const struct {
        std::optional<std::string> stamp;
        bool date;
        bool time;
    } cases[] = {
        {std::nullopt, false, false}, {"date", true, false},     {"time", false, true},
        {"date,time", true, true},    {"time,date", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp.value_or("no stamp"));
        // A fresh folder per case, so the single entry found is this case's still.
        const test::TempDir folder;
        std::vector<std::string> args = {
            "capture", "--device", TestSourceNumber(), "-o", folder.path().string(),
            "--size",  "320x240"};
        if (c.stamp) {
            args.insert(args.end(), {"--stamp", *c.stamp});
        }
        const CliOutcome capture = RunCli(args);
        ASSERT_EQ(capture.exitCode, 0) << capture.err;
        EXPECT_EQ(capture.err, "");

        const std::set<std::string> names = test::EntryNames(folder.path());
        ASSERT_EQ(names.size(), 1u);
        const std::optional<StillName> name = ParseStillName(*names.begin(), "bmp");
        ASSERT_TRUE(name) << *names.begin();
        const std::string path = (folder / *names.begin()).string();
        // The output is the saved path, then a summary naming the device and the folder.
        EXPECT_EQ(capture.out, path + "\n1 still of Reelwright test pattern 1.0.0 saved in " +
                                   folder.path().string() + "\n");

        // The stamp carries the moment the name does; nothing else of the
        // picture changes.
        Image expected = PatternPicture(0);
        // Both stamps give date then time, so "time,date" stamps the same as "date,time".
        const std::string stamp = c.date && c.time ? name->date + " " + name->time
                                  : c.date         ? name->date
                                  : c.time         ? name->time
                                                   : "";
        DrawTextStamp(expected, stamp);
        if (!stamp.empty()) {
            // Makes sure drawing the stamp changed the picture, so the equality below really
            // checks the stamp's text.
            ASSERT_NE(expected, PatternPicture(0));
        }
        // The saved BMP must equal the expected picture exactly, pixel for pixel.
        EXPECT_EQ(ReadImageFile(path), expected);
    }
}

TEST(CaptureSubcommand, SavesEveryStillOfASeriesTimedByTheDevice) {
    const test::ScopedEnvironment pattern(media::kTestDevicesVariable, "1");
    // The fake clock times the pictures, and nullopt means the source never stops.
    const ScopedTestSourceHooks hooks({std::make_shared<test::FakeCaptureClock>(), std::nullopt});
    const test::TempDir folder;
    const CliOutcome capture =
        RunCli({"capture", "--device", TestSourceNumber(), "-o", folder.path().string(), "--every",
                "1.5", "--count", "3", "--format", "png", "--size", "320x240"});
    ASSERT_EQ(capture.exitCode, 0) << capture.err;

    // In the order taken (names sort by day first, so not by name).
    std::vector<std::pair<std::time_t, std::string>> stills;
    for (const std::string& name : test::EntryNames(folder.path())) {
        const std::optional<StillName> still = ParseStillName(name, "png");
        ASSERT_TRUE(still) << name;
        stills.emplace_back(still->seconds, name);
    }
    ASSERT_EQ(stills.size(), 3u);
    // Sorting by the seconds read from the name gives the order taken, with ties broken by name.
    std::sort(stills.begin(), stills.end());
    std::vector<std::string> expectedLines;
    std::vector<std::time_t> times;
    std::vector<int> numbers;
    for (const auto& [seconds, name] : stills) {
        times.push_back(seconds);
        expectedLines.push_back((folder / name).string());
        numbers.push_back(PictureNumber(ReadImageFile(folder / name)));
    }
    expectedLines.push_back("3 stills of Reelwright test pattern 1.0.0 saved in " +
                            folder.path().string());
    EXPECT_EQ(Lines(capture.out), expectedLines);
    // At 30 pictures a second, the stills are pictures 0, 45 and 90, and their
    // names go by the device's time: 0, 1.5 and 3 seconds after the first.
    EXPECT_EQ(numbers, (std::vector<int>{0, 45, 90}));
    // The times come from whole-second names: 3 seconds apart is exact, but 1.5 s after the first
    // can show as 1 or 2 depending on the first still's fraction.
    EXPECT_EQ(times[2] - times[0], 3);
    EXPECT_GE(times[1] - times[0], 1);
    EXPECT_LE(times[1] - times[0], 2);
}

TEST(CaptureSubcommand, KeepsTheStillsOfADeviceThatVanishes) {
    const test::ScopedEnvironment pattern(media::kTestDevicesVariable, "1");
    // Pictures 0 and 30 come, then the device is gone.
    const ScopedTestSourceHooks hooks({std::make_shared<test::FakeCaptureClock>(), 45});
    const test::TempDir folder;
    const CliOutcome capture =
        RunCli({"capture", "--device", TestSourceNumber(), "-o", folder.path().string(), "--every",
                "1", "--count", "5", "--size", "320x240"});
    // Exit code 1 reports the lost device, yet the stills already taken stay saved and counted.
    EXPECT_EQ(capture.exitCode, 1);
    EXPECT_EQ(capture.err,
              "reelwright: The capture device Reelwright test pattern 1.0.0 stopped delivering "
              "pictures: it was disconnected.\n");
    // Only the end is checked, since the path lines before the summary depend on the time taken.
    EXPECT_TRUE(capture.out.ends_with("\n2 stills of Reelwright test pattern 1.0.0 saved in " +
                                      folder.path().string() + "\n"))
        << capture.out;

    const std::set<std::string> names = test::EntryNames(folder.path());
    ASSERT_EQ(names.size(), 2u);
    std::vector<int> numbers;
    for (const std::string& name : names) {
        EXPECT_TRUE(ParseStillName(name, "bmp")) << name;
        numbers.push_back(PictureNumber(ReadImageFile(folder / name)));
    }
    // Names sort by day and time text, not by order taken, so the numbers are sorted before
    // comparing.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{0, 30}));
}

TEST(CaptureSubcommand, ReportsFoldersAndDevicesItCannotUse) {
    const test::ScopedEnvironment pattern(media::kTestDevicesVariable, "1");
    const test::TempDir folder;
    test::WriteTextFile(folder / "file", "not a folder");
    const std::string missing = (folder / "missing").string();
    const std::string file = (folder / "file").string();
    // The device count is one past the highest number, so it names no device.
    const std::string count = std::to_string(media::ListCaptureDevices().size());
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"capture", "--device", TestSourceNumber(), "-o", missing},
         "reelwright: The output folder " + missing + " does not exist.\n"},
        {{"capture", "--device", TestSourceNumber(), "-o", file},
         "reelwright: The output folder " + file + " is not a folder.\n"},
        {{"capture", "--device", count, "-o", folder.path().string()},
         "reelwright: There is no capture device " + count + ": the devices are numbered 0 to " +
             TestSourceNumber() + " (see `reelwright devices`).\n"},
        // A folder no file can be made in, even by root.
        {{"capture", "--device", TestSourceNumber(), "-o", "/proc"},
         "reelwright: Cannot write the file /proc/"},
    };
    for (const auto& c : cases) {
        // args[4] is the -o value, which tells the cases apart in the trace.
        SCOPED_TRACE(c.args[4]);
        const CliOutcome capture = RunCli(c.args);
        EXPECT_EQ(capture.exitCode, 1);
        EXPECT_TRUE(capture.err.starts_with(c.message)) << capture.err;
        EXPECT_EQ(capture.out, "");
    }
    // None of the failing cases made anything in the folder.
    EXPECT_EQ(test::EntryNames(folder.path()), (std::set<std::string>{"file"}));
}

// Usage errors exit with 2, distinct from the 1 of the failures above.
TEST(CaptureSubcommand, UsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"capture", "-o", "dir"}, "missing --device N"},
        {{"capture", "--device", "0"}, "missing -o DIR"},
        {{"capture", "--device", "x", "-o", "dir"}, "--device takes a device number"},
        {{"capture", "--device", "0", "-o", "dir", "--every", "2"},
         "--every and --count go together"},
        {{"capture", "--device", "0", "-o", "dir", "--count", "2"},
         "--every and --count go together"},
        {{"capture", "--device", "0", "-o", "dir", "--every", "0.5", "--count", "2"},
         "--every takes seconds from 1 to 600, whole or decimal, not '0.5'"},
        {{"capture", "--device", "0", "-o", "dir", "--every", "600.5", "--count", "2"},
         "--every takes seconds from 1 to 600"},
        {{"capture", "--device", "0", "-o", "dir", "--every", "1e2", "--count", "2"},
         "--every takes seconds"},
        {{"capture", "--device", "0", "-o", "dir", "--every", "2.", "--count", "2"},
         "--every takes seconds"},
        {{"capture", "--device", "0", "-o", "dir", "--every", "-2", "--count", "2"},
         "--every takes seconds"},
        {{"capture", "--device", "0", "-o", "dir", "--every", "2", "--count", "0"},
         "--count takes a number of stills from 1 to 1000000, not '0'"},
        {{"capture", "--device", "0", "-o", "dir", "--every", "2", "--count", "1000001"},
         "--count takes a number of stills from 1 to 1000000, not '1000001'"},
        {{"capture", "--device", "0", "-o", "dir", "--stamp", "hour"},
         "--stamp takes date, time or date,time, not 'hour'"},
        {{"capture", "--device", "0", "-o", "dir", "--stamp", "date,"}, "--stamp takes"},
        {{"capture", "--device", "0", "-o", "dir", "--stamp", "date,date"}, "--stamp takes"},
        {{"capture", "--device", "0", "-o", "dir", "--format", "jpeg"},
         "--format takes one of bmp, jpg, gif, tif, pcx, png, tga, wbmp, ps, pdf, not 'jpeg'"},
        {{"capture", "--device", "0", "-o", "dir", "--size", "64"}, "--size takes WIDTHxHEIGHT"},
        {{"capture", "--device", "0", "-o", "dir", "--every"}, "missing value after --every"},
        {{"capture", "--device", "0", "-o", "dir", "--quality", "5"}, "unknown option '--quality'"},
        {{"capture", "--device", "0", "-o", "dir", "more"}, "unexpected argument 'more'"},
    };
    for (const auto& c : cases) {
        const CliOutcome outcome = RunCli(c.args);
        EXPECT_EQ(outcome.exitCode, 2) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
}

TEST(CaptureSubcommand, NumbersAStillWhoseNameIsTaken) {
    const test::TempDir folder;
    // Fixed texts make every save here want the same name, so collisions are certain.
    const LocalTimeTexts taken{"13.12.2026", "20.15.07"};
    const std::string base = "13.12.2026_20.15.07";
    const struct {
        std::vector<std::string> present;
        const char* linkPresent;  // a dangling link of this name
        std::string expected;
    } cases[] = {
        {{}, nullptr, base + ".jpg"},
        {{base + ".jpg"}, nullptr, base + " (2).jpg"},
        {{base + ".jpg", base + " (2).jpg"}, nullptr, base + " (3).jpg"},
        {{base + " (2).jpg"}, nullptr, base + ".jpg"},
        {{base + ".png"}, nullptr, base + ".jpg"},
        {{}, "13.12.2026_20.15.07.jpg", base + " (2).jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const test::TempDir inner;
        for (const std::string& name : c.present) {
            test::WriteTextFile(inner / name, "taken");
        }
        if (c.linkPresent) {
            fs::create_symlink(inner / "nowhere", inner / c.linkPresent);
        }
        // The still's bytes are the single byte 's', so the file read back shows which save wrote
        // it.
        EXPECT_EQ(SaveStillFile(inner.path().string(), taken, OutputFormat::JPG, {'s'}),
                  (inner / c.expected).string());
        EXPECT_EQ(ReadBytes(inner / c.expected), "s");
        for (const std::string& name : c.present) {
            EXPECT_EQ(ReadBytes(inner / name), "taken");
        }
        if (c.linkPresent) {
            // The link was not followed, so no file was written through it.
            EXPECT_FALSE(fs::exists(inner / "nowhere"));
        }
    }
}

// Runs saving stills of the same second into one folder at once each get a
// name of their own: none replaces another's.
TEST(CaptureSubcommand, StillsSavedAtOnceNeverReplaceEachOther) {
    const test::TempDir folder;
    const LocalTimeTexts taken{"13.12.2026", "20.15.07"};
    constexpr int kRuns = 4;
    constexpr int kStills = 15;
    // Each thread pushes only to its own names[run], so the vector needs no lock.
    std::vector<std::vector<std::string>> names(kRuns);
    {
        // The jthreads join when this block ends, so all saves are finished before the checks.
        std::vector<std::jthread> runs;
        for (int run = 0; run < kRuns; ++run) {
            runs.emplace_back([&, run] {
                for (int k = 0; k < kStills; ++k) {
                    // The fill byte, 0 to 59, is different for every still, so each file's content
                    // shows which save wrote it.
                    const Bytes bytes(4096, static_cast<std::uint8_t>(run * kStills + k));
                    names[run].push_back(
                        SaveStillFile(folder.path().string(), taken, OutputFormat::BMP, bytes));
                }
            });
        }
    }
    std::set<std::string> printed;
    for (int run = 0; run < kRuns; ++run) {
        for (int k = 0; k < kStills; ++k) {
            const std::string& name = names[run][k];
            printed.insert(fs::path(name).filename().string());
            EXPECT_EQ(ReadBytes(name), std::string(4096, static_cast<char>(run * kStills + k)))
                << name;
        }
    }
    // All 4 x 15 = 60 saves got different names.
    EXPECT_EQ(printed.size(), std::size_t{kRuns * kStills});
    // The folder holds exactly the printed names, with no other files.
    EXPECT_EQ(test::EntryNames(folder.path()), printed);
}

TEST(LocalTimeTexts, GivesTheLocalDateAndTimeWithDots) {
    using namespace std::chrono;
    // In POSIX TZ syntax, "CET-1" is one hour east of UTC.
    const struct {
        const char* zone;
        sys_seconds when;
        const char* date;
        const char* time;
    } cases[] = {
        {"UTC0", sys_days{2026y / 12 / 13} + 20h + 15min + 7s, "13.12.2026", "20.15.07"},
        {"UTC0", sys_days{2027y / 1 / 2} + 3h + 4min + 5s, "02.01.2027", "03.04.05"},
        // An hour east of UTC, 23.30 is already the next day.
        {"CET-1", sys_days{2026y / 12 / 31} + 23h + 30min, "01.01.2027", "00.30.00"},
    };
    for (const auto& c : cases) {
        const test::ScopedEnvironment zone("TZ", c.zone);
        ::tzset();
        // Adding 999 ms shows that fractions of a second are dropped, not rounded: 20:15:07.999
        // still gives "20.15.07".
        const LocalTimeTexts texts = LocalDateAndTime(c.when + 999ms);
        EXPECT_EQ(texts.date, c.date) << c.zone;
        EXPECT_EQ(texts.time, c.time) << c.zone;
    }
    ::tzset();
}

}  // namespace
}  // namespace rw::cli
