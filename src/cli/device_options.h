#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/subcommand.h"
#include "media/capture/capture_clock.h"
#include "media/capture/capture_device.h"

namespace rw::cli {

// "640x480".
std::string SizeText(media::FrameSize size);

// The value of --size: WIDTHxHEIGHT. Throws UsageError otherwise.
media::FrameSize SizeValue(const std::string& text);

// The value of --device: a device number. Throws UsageError otherwise.
std::size_t DeviceNumberValue(const std::string& text);

// --device N and --size WxH: the shared group of the subcommands that open a
// capture device. --device is read after the whole command line, --size where
// it is met.
const OptionTable& DeviceOptionTable();

// The longest recording --seconds takes: a day.
inline constexpr int kMaxRecordingSeconds = 24 * 60 * 60;

// -o OUT.avi, --seconds S and --fps F of the subcommands that record a movie
// of a device; the defaults are the subcommands' own.
const OptionTable& MovieOptionTable();

// The device every capture subcommand requires. Throws UsageError "missing
// --device N", or DeviceNumberValue's.
std::size_t RequiredDevice(const ParsedOptions& parsed);

// The --size asked for, if any.
std::optional<media::FrameSize> RequestedSize(const ParsedOptions& parsed);

// Opens device `number` as `reelwright devices` lists it. Throws rw::Error when
// there is no such device or it cannot be opened.
std::unique_ptr<media::CaptureDevice> OpenListedDevice(std::size_t number);

// Asks the stopped device for `wanted`; when it grants another size, says so on
// the context's error stream.
void RequestSize(media::CaptureDevice& device, media::FrameSize wanted, Context& context);

// The clock the device's frames go by: the test sources' own when a test set
// one, the real time otherwise.
std::shared_ptr<media::CaptureClock> DeviceClock();

// Stops a started device when it goes out of scope, whatever ends the command.
// Declared after what the device's callbacks use, so the device's thread ends
// before that goes.
class StopDeviceOnExit {
public:
    explicit StopDeviceOnExit(media::CaptureDevice& device) : device_(device) {}
    StopDeviceOnExit(const StopDeviceOnExit&) = delete;
    StopDeviceOnExit& operator=(const StopDeviceOnExit&) = delete;
    ~StopDeviceOnExit() { device_.stop(); }

private:
    media::CaptureDevice& device_;
};

}  // namespace rw::cli
