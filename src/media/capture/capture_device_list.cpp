/*
 * Lists the capture devices: it scans /dev for nodes named video plus digits, sorts them by
 * number, and keeps those ProbeV4l2Node accepts. It then appends a test source when the
 * environment variable asks for one. Opening dispatches on the entry's kind.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/base/error.h"
#include "media/capture/capture_device.h"
#include "media/capture/test_capture_sources.h"
#include "media/capture/v4l2_capture_device.h"

namespace rw::media {
namespace {

// The number after "video" in a node's name; -1 for any other name.
int VideoNodeNumber(const std::string& fileName) {
    constexpr std::string_view prefix = "video";
    // Rejects plain "video", any non-digit suffix and more than six digits, which keeps stoi from
    // overflowing. Examples: "video12" gives 12, while "videoX" or "video-1" give -1.
    if (!fileName.starts_with(prefix) || fileName.size() == prefix.size() ||
        !std::all_of(fileName.begin() + prefix.size(), fileName.end(),
                     [](char c) { return c >= '0' && c <= '9'; }) ||
        fileName.size() > prefix.size() + 6) {
        return -1;
    }
    return std::stoi(fileName.substr(prefix.size()));
}

}  // namespace

std::vector<CaptureDeviceEntry> ListCaptureDevices() {
    std::vector<std::pair<int, std::string>> nodes;
    std::error_code ec;
    // An error while reading /dev ends the scan quietly and keeps whatever nodes were found so
    // far.
    for (std::filesystem::directory_iterator it("/dev", ec), end; !ec && it != end;
         it.increment(ec)) {
        const int number = VideoNodeNumber(it->path().filename().string());
        if (number >= 0) {
            nodes.emplace_back(number, it->path().string());
        }
    }
    // Pairs sort by number first, so /dev/video2 comes before /dev/video10, unlike name order.
    std::sort(nodes.begin(), nodes.end());

    std::vector<CaptureDeviceEntry> entries;
    for (const auto& node : nodes) {
        if (auto entry = ProbeV4l2Node(node.second)) {
            entries.push_back(std::move(*entry));
        }
    }
    // An empty value counts as unset; "1" asks for the pattern, and any other value is taken as a
    // video file path.
    if (const char* test = std::getenv(kTestDevicesVariable); test != nullptr && *test != '\0') {
        if (std::string_view(test) == "1") {
            entries.push_back({CaptureDeviceEntry::Kind::TestPattern, kTestPatternName, ""});
        } else {
            entries.push_back(
                {CaptureDeviceEntry::Kind::VideoFile, VideoFileSourceName(test), test});
        }
    }
    return entries;
}

std::unique_ptr<CaptureDevice> OpenCaptureDevice(const CaptureDeviceEntry& entry) {
    switch (entry.kind) {
        case CaptureDeviceEntry::Kind::TestPattern:
            return OpenTestPatternSource(CurrentTestSourceHooks());
        case CaptureDeviceEntry::Kind::VideoFile:
            // Only errors from the file source are wrapped into the "Cannot open the capture
            // device" message here.
            try {
                return OpenVideoFileSource(entry.path, CurrentTestSourceHooks());
            } catch (const Error& error) {
                throw Error("Cannot open the capture device " + entry.text + ": " + error.what());
            }
        case CaptureDeviceEntry::Kind::V4l2:
            break;
    }
    // V4l2 leaves the switch and is opened by its node path.
    return OpenV4l2Device(entry.path);
}

}  // namespace rw::media
