/*
 * Handles the arithmetic of frame ranges in tenths of a second: reading the time fields,
 * converting intervals and durations, checking a range and listing its samples. It also builds the
 * save names of a range's files and measures free disk space through statvfs to decide when saving
 * must stop.
 */
#include "core/frames/range_series.h"

#include <sys/statvfs.h>

#include <charconv>
#include <cmath>

#include "core/base/time_text.h"

namespace rw {
namespace {

// Like a whole-number field read with a default: anything but an optionally
// signed run of digits (surrounding blanks allowed) is 0.
std::int32_t FieldValue(std::string_view text) {
    // Only spaces are trimmed; a tab or other blank makes the field 0.
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    // from_chars takes a minus but no plus; "+-5" must stay refused.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // For example, "12ab" stops at 'a' and gives 0, and a value beyond int32 gives
    // result_out_of_range and so 0.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return 0;
    }
    return value;
}

}  // namespace

Tenths FieldsToTenths(std::string_view hours, std::string_view minutes, std::string_view seconds) {
    // Wraps like the 32-bit sum it always was.
    const auto sum = static_cast<std::uint32_t>(FieldValue(hours)) * 36000u +
                     static_cast<std::uint32_t>(FieldValue(minutes)) * 600u +
                     static_cast<std::uint32_t>(FieldValue(seconds)) * 10u;
    return static_cast<std::int32_t>(sum);
}

// For example, 0.3 * 10 is 2.9999999999999996 in binary, and llround gives 3.
Tenths IntervalTenths(double seconds) {
    // The spin box holds one decimal, so the product is a whole number but for
    // the binary representation; rounding takes it back.
    return std::llround(seconds * 10);
}

Tenths LimitTenths(std::int64_t duration) {
    // One tenth is 1,000,000 units of 100 ns; for example, 125,000,000 (12.5 s) gives 125.
    // Division truncates toward zero.
    return duration / 1'000'000;
}

bool RangeIsValid(Tenths in, Tenths out, Tenths limit) {
    // limit itself is allowed for IN and OUT.
    return !(out < in || out > limit || in > limit);
}

int SampleCount(Tenths in, Tenths out, Tenths interval) {
    if (out < in || interval <= 0) {
        return 0;
    }
    // For example, IN 0, OUT 25 and interval 10 give trunc(2.5) + 1 = 3 samples: 0, 10 and 20.
    return static_cast<int>(
               std::trunc(static_cast<double>(out - in) / static_cast<double>(interval))) +
           1;
}

std::vector<Tenths> SampleTimes(Tenths in, Tenths out, Tenths interval) {
    std::vector<Tenths> times;
    if (interval <= 0) {
        return times;
    }
    times.reserve(static_cast<std::size_t>(SampleCount(in, out, interval)));
    // When OUT < IN the loop never runs, which agrees with SampleCount returning 0.
    for (Tenths t = in; t <= out; t += interval) {
        times.push_back(t);
    }
    return times;
}

std::string PresetSaveName(const std::filesystem::path& videoFile) {
    const std::filesystem::path name = videoFile.filename();
    if (!name.has_extension()) {
        return name.string();
    }
    // Only the last extension is turned: "a.b.avi" gives "a.b_avi". substr(1) drops the dot.
    return name.stem().string() + "_" + name.extension().string().substr(1);
}

RangeSaveTarget SplitSaveName(const std::filesystem::path& chosen) {
    // For example, "/x/clip.png" gives folder "/x", stem "clip" and ext ".png".
    return {chosen.parent_path(), chosen.stem().string(), chosen.extension().string()};
}

std::filesystem::path RangeFileName(const RangeSaveTarget& target, std::int64_t position) {
    return target.folder / (target.stem + "[" + FormatStamp(position) + "]" + target.ext);
}

std::optional<std::uint64_t> FreeBytes(const std::filesystem::path& folder) {
    struct statvfs info {};
    // An empty folder means the current directory.
    const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
    if (::statvfs(where.c_str(), &info) != 0) {
        return std::nullopt;
    }
    // The fragment size f_frsize is the unit of f_bavail; f_bsize is used when a file system
    // reports it as 0.
    const unsigned long blockSize = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    return static_cast<std::uint64_t>(info.f_bavail) * blockSize;
}

bool DiskTooFull(const FreeSpaceSource& freeSpace, const std::filesystem::path& folder) {
    const std::optional<std::uint64_t> free = freeSpace(folder);
    // Free space that cannot be read counts as too full, so saving stops rather than continuing
    // blind.
    return !free || *free < kMinFreeBytes;
}

}  // namespace rw
