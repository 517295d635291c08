#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rw {

// The rules of a range of frames taken from a video: IN and OUT points and a
// sampling interval, all in tenths of a second, the samples they give, and
// the names of the files a saved range writes.

using Tenths = std::int64_t;

// h x 36000 + m x 600 + s x 10 from three field texts; a text that is not a
// whole number counts as 0 and a field may exceed its unit (90 minutes). The
// sum is taken in 32-bit signed arithmetic, as the fields always were.
Tenths FieldsToTenths(std::string_view hours, std::string_view minutes, std::string_view seconds);

// The interval of a spin box with one decimal (0.1 to 60) in tenths.
Tenths IntervalTenths(double seconds);

// The last tenth a range may reach in a file of `duration` (100-ns units).
Tenths LimitTenths(std::int64_t duration);

// Whether IN and OUT lie in the file and OUT is not before IN (IN = OUT is a
// range of one sample).
bool RangeIsValid(Tenths in, Tenths out, Tenths limit);
inline constexpr const char* kRangeInvalidMessage = "Define time correctly.";

// The samples IN + k x interval for k = 0, 1, ... as long as they are <= OUT;
// their number is Trunc((OUT - IN) / interval) + 1 for a valid range. Empty
// for an invalid range or an interval below one tenth.
std::vector<Tenths> SampleTimes(Tenths in, Tenths out, Tenths interval);
int SampleCount(Tenths in, Tenths out, Tenths interval);

// A sample's seek target in 100-ns units.
inline std::int64_t TenthsToMediaTime(Tenths t) {
    return t * 1'000'000;
}

// The name the save dialog starts with: the video's file name with its dot
// turned into "_" ("clip.avi" gives "clip_avi").
std::string PresetSaveName(const std::filesystem::path& videoFile);

// The chosen save name split as the series uses it; ext keeps its dot and may
// be empty.
struct RangeSaveTarget {
    std::filesystem::path folder;
    std::string stem;
    std::string ext;
};
RangeSaveTarget SplitSaveName(const std::filesystem::path& chosen);

// folder + stem + "[" + stamp + "]" + ext, the stamp being FormatStamp of the
// position the decoder reports for the sample.
std::filesystem::path RangeFileName(const RangeSaveTarget& target, std::int64_t position);

// Below this many bytes free in the folder written to, a saved range stops
// after the file just written.
inline constexpr std::uint64_t kMinFreeBytes = 2'000'000;
inline constexpr const char* kLowDiskMessage = "Not enough free disk space.\r\nProcess is stopped.";

// Bytes free for an unprivileged user in the file system holding `folder`;
// none when that cannot be read.
using FreeSpaceSource = std::function<std::optional<std::uint64_t>(const std::filesystem::path&)>;
std::optional<std::uint64_t> FreeBytes(const std::filesystem::path& folder);

// Whether a saved range must stop after writing into `folder`: less than
// kMinFreeBytes free, or the free space cannot be read.
bool DiskTooFull(const FreeSpaceSource& freeSpace, const std::filesystem::path& folder);

}  // namespace rw
