#include "cli/device_options.h"

#include <optional>
#include <string_view>

#include "cli/help_text.h"
#include "core/base/error.h"
#include "core/base/whole_number.h"
#include "media/capture/test_capture_sources.h"

namespace rw::cli {
namespace {

constexpr int kMaxSide = 16384;

}  // namespace

std::string SizeText(media::FrameSize size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

media::FrameSize SizeValue(const std::string& text) {
    const std::size_t x = text.find_first_of("xX");
    const auto side = [&](std::string_view part) {
        const std::optional<int> value = ParseWholeNumber(part);
        if (x == std::string::npos || !value || *value < 1 || *value > kMaxSide) {
            throw UsageError("--size takes WIDTHxHEIGHT, each from 1 to " +
                             std::to_string(kMaxSide) + ", not '" + text + "'");
        }
        return *value;
    };
    return {side(std::string_view(text).substr(0, x)),
            side(x == std::string::npos ? "" : std::string_view(text).substr(x + 1))};
}

std::size_t DeviceNumberValue(const std::string& text) {
    const std::optional<int> index = ParseWholeNumber(text);
    if (!index || *index < 0) {
        throw UsageError("--device takes a device number as `reelwright devices` lists it, not '" +
                         text + "'");
    }
    return static_cast<std::size_t>(*index);
}

std::size_t RequiredDevice(const std::optional<std::string>& device) {
    if (!device) {
        throw UsageError("missing --device N");
    }
    return DeviceNumberValue(*device);
}

std::string RequiredOutput(std::optional<std::string> output, const char* placeholder) {
    if (!output) {
        throw UsageError(std::string("missing -o ") + placeholder);
    }
    return std::move(*output);
}

std::unique_ptr<media::CaptureDevice> OpenListedDevice(std::size_t number) {
    const std::vector<media::CaptureDeviceEntry> entries = media::ListCaptureDevices();
    if (number >= entries.size()) {
        throw Error("There is no capture device " + std::to_string(number) + ": " +
                    (entries.empty()
                         ? std::string("no capture devices were found.")
                         : "the devices are numbered 0 to " + std::to_string(entries.size() - 1) +
                               " (see `reelwright devices`)."));
    }
    return media::OpenCaptureDevice(entries[number]);
}

void RequestSize(media::CaptureDevice& device, media::FrameSize wanted, Context& context) {
    const media::FrameSize granted = device.setSize(wanted);
    if (granted != wanted) {
        context.err << kProgramName << ": " << device.name() << " takes no " << SizeText(wanted)
                    << " pictures; took " << SizeText(granted) << '\n';
    }
}

std::shared_ptr<media::CaptureClock> DeviceClock() {
    const std::shared_ptr<media::CaptureClock>& testClock = media::CurrentTestSourceHooks().clock;
    return testClock ? testClock : media::SteadyCaptureClock();
}

}  // namespace rw::cli
