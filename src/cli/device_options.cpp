/*
 * Gathers the pieces that the capture subcommands share. It holds the option tables for --device,
 * --size and movie recording, and turns option text into device numbers and frame sizes. It also
 * opens a device by its listed number, asks it for a size, and picks the clock that frames are
 * timed by. RunSnapshot, for one, parses with these tables, then opens the device and requests the
 * size before starting it.
 */
#include "cli/device_options.h"

#include <optional>
#include <string_view>

#include "cli/help_text.h"
#include "cli/size_option.h"
#include "core/base/error.h"
#include "core/base/whole_number.h"
#include "media/capture/test_capture_sources.h"
#include "media/record/movie_recorder.h"

namespace rw::cli {
namespace {

// The upper bound on each side of a --size value. It goes both to the parser and to the option's
// table entry.
constexpr int kMaxSide = 16384;

}  // namespace

std::string SizeText(media::FrameSize size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

media::FrameSize SizeValue(const std::string& text) {
    const auto [width, height] = SizeOptionValue(text, kMaxSide);
    return {width, height};
}

std::size_t DeviceNumberValue(const std::string& text) {
    const std::optional<int> index = ParseWholeNumber(text);
    // A negative number is refused because the index becomes a size_t. Text that ParseWholeNumber
    // rejects gives an empty optional and the same message.
    if (!index || *index < 0) {
        throw UsageError("--device takes a device number as `reelwright devices` lists it, not '" +
                         text + "'");
    }
    return static_cast<std::size_t>(*index);
}

const OptionTable& DeviceOptionTable() {
    static const OptionTable table = {
        {.name = "--device", .valueName = "N"},
        SizeOption(kMaxSide),
    };
    return table;
}

const OptionTable& MovieOptionTable() {
    static const OptionTable table = {
        {.name = "-o", .valueName = "OUT.avi"},
        {.name = "--seconds",
         .valueName = "S",
         .kind = OptionValue::WholeNumber,
         .minimum = 1,
         .maximum = kMaxRecordingSeconds,
         .numberWords = "a number"},
        {.name = "--fps",
         .valueName = "F",
         .kind = OptionValue::WholeNumber,
         .minimum = 1,
         .maximum = media::MovieRecorder::kMaxFramesPerSecond,
         .numberWords = "a number"},
    };
    return table;
}

std::size_t RequiredDevice(const ParsedOptions& parsed) {
    return DeviceNumberValue(parsed.required("--device"));
}

std::optional<media::FrameSize> RequestedSize(const ParsedOptions& parsed) {
    const std::optional<std::string> size = parsed.text("--size");
    return size ? std::optional<media::FrameSize>(SizeValue(*size)) : std::nullopt;
}

std::unique_ptr<media::CaptureDevice> OpenListedDevice(std::size_t number) {
    const std::vector<media::CaptureDeviceEntry> entries = media::ListCaptureDevices();
    // A number past the list's end names the valid range: three devices give "numbered 0 to 2".
    // entries.size() - 1 is only computed for a non-empty list, so it cannot wrap.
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
    // A substituted size is only reported. The command carries on with the granted size.
    if (granted != wanted) {
        context.err << kProgramName << ": " << device.name() << " takes no " << SizeText(wanted)
                    << " pictures; took " << SizeText(granted) << '\n';
    }
}

std::shared_ptr<media::CaptureClock> DeviceClock() {
    const std::shared_ptr<media::CaptureClock>& testClock = media::CurrentTestSourceHooks().clock;
    // A clock set through the test source hooks takes priority over the steady clock.
    return testClock ? testClock : media::SteadyCaptureClock();
}

}  // namespace rw::cli
