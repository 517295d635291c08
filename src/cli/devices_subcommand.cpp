/*
 * Implements the devices and snapshot subcommands, and the text form of a device's frame sizes.
 * devices prints every capture device with its number, then opens each one to print its inputs,
 * current size and per-format sizes. It carries on past devices that fail to open, but ends with a
 * failure status. snapshot parses its options, opens the chosen device and may request a size. It
 * then starts the device with a FirstPicture's callbacks and blocks until the first frame, an
 * error or the timeout. Finally it stops the device and encodes the frame in the format named by
 * the output's extension.
 */
#include "cli/devices_subcommand.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

#include "cli/device_options.h"
#include "cli/format_options.h"
#include "cli/help_text.h"
#include "cli/options.h"
#include "core/base/error.h"
#include "core/base/write_bytes.h"
#include "core/codecs/output_writer.h"
#include "media/capture/capture_rules.h"

namespace rw::cli {
namespace {

void DescribeDevice(media::CaptureDevice& device, std::ostream& out) {
    out << "   Inputs:";
    const std::vector<std::string> inputs = device.inputs();
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // The separator goes before every input but the first. With no inputs the line is just "
        // Inputs:".
        out << (i == 0 ? " " : ", ") << inputs[i];
    }
    out << "\n   Size:   " << SizeText(device.size()) << '\n';
    for (const media::CaptureFormat& format : device.formats()) {
        out << "   Format " << format.name << " (" << format.description
            << "): " << FrameSizesText(format.sizes) << '\n';
    }
}

int RunDevices(const std::vector<std::string>& args, Context& context) {
    if (!args.empty()) {
        throw UsageError("unexpected argument '" + args[0] + "'");
    }
    const std::vector<media::CaptureDeviceEntry> entries = media::ListCaptureDevices();
    if (entries.empty()) {
        context.out << "No capture devices found.\n";
        return kExitOk;
    }
    // A device that fails to open does not end the listing. Its error is printed and the exit code
    // becomes kExitFailure, while later devices are still listed.
    int status = kExitOk;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        context.out << i << ": " << entries[i].text << '\n';
        try {
            const auto device = media::OpenCaptureDevice(entries[i]);
            DescribeDevice(*device, context.out);
        } catch (const Error& error) {
            context.err << kProgramName << ": " << error.what() << '\n';
            status = kExitFailure;
        }
    }
    return status;
}

// A device that gives no picture for this long counts as stopped.
constexpr std::chrono::seconds kSnapshotPatience{10};

struct SnapshotRequest {
    std::size_t device = 0;
    std::string output;
    std::optional<media::FrameSize> size;
    OutputOptions options;
};

const OptionTable& SnapshotOptionTable() {
    static const OptionTable table = {{.name = "-o", .valueName = "OUT.EXT"}};
    return table;
}

SnapshotRequest ParseSnapshot(const std::vector<std::string>& args) {
    const ParsedOptions parsed =
        ParseOptions(args, {&SnapshotOptionTable(), &DeviceOptionTable(), &OutputOptionTable()}, 0);
    // The fields are read in this order, so a malformed --size is reported before a missing
    // --device or -o.
    SnapshotRequest request;
    request.size = RequestedSize(parsed);
    request.options = OutputOptions(parsed);
    request.device = RequiredDevice(parsed);
    request.output = parsed.required("-o");
    return request;
}

// The first picture a started device hands over, or the error that ended it.
class FirstPicture {
public:
    // Frames arrive on the device's thread. Only the first is kept, and later ones are dropped
    // under the same lock that wait reads with.
    media::CaptureDevice::FrameCallback frames() {
        return [this](Image&& frame) {
            const std::lock_guard lock(mutex_);
            if (!picture_) {
                picture_ = std::move(frame);
                arrived_.notify_all();
            }
        };
    }
    media::CaptureDevice::ErrorCallback errors() {
        return [this](const std::string& message) {
            const std::lock_guard lock(mutex_);
            // A later error overwrites an earlier one. wait only reports it when no picture
            // arrived.
            error_ = message;
            arrived_.notify_all();
        };
    }
    // Waits for the picture; throws rw::Error with the device's error, or
    // after kSnapshotPatience without either.
    Image wait(const std::string& deviceName) {
        std::unique_lock lock(mutex_);
        // The predicate covers spurious wakeups. It also returns at once when a picture or error
        // was stored before the wait began.
        arrived_.wait_for(lock, kSnapshotPatience, [&] { return picture_ || error_; });
        // A picture wins over an error when both have arrived.
        if (picture_) {
            return std::move(*picture_);
        }
        if (error_) {
            throw Error(*error_);
        }
        throw Error(media::StoppedDeliveringMessage(
            deviceName,
            "no picture came for " + std::to_string(kSnapshotPatience.count()) + " seconds"));
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::optional<Image> picture_;
    std::optional<std::string> error_;
};

int RunSnapshot(const std::vector<std::string>& args, Context& context) {
    const SnapshotRequest request = ParseSnapshot(args);
    const OutputFormat format = OutputFormatOfOption(request.output);
    const SaveParams params = request.options.paramsFor(format);

    const auto device = OpenListedDevice(request.device);
    if (request.size) {
        RequestSize(*device, *request.size, context);
    }
    // The callbacks capture first by pointer. Every path below therefore stops the device before
    // first goes out of scope.
    FirstPicture first;
    device->start(first.frames(), first.errors());
    Image picture;
    try {
        picture = first.wait(device->name());
    } catch (...) {
        device->stop();
        throw;
    }
    // Stopping before encoding means no further frames are delivered while the file is written.
    device->stop();
    WriteBytesToFile(request.output,
                     EncodeOutputImage(picture, format, request.options.dpi(), params));
    context.out << request.output << ": picture of " << device->name() << ", " << picture.width()
                << " x " << picture.height() << '\n';
    return kExitOk;
}

}  // namespace

std::string FrameSizesText(const media::FrameSizes& sizes) {
    // A discrete list takes precedence over a range. With neither, the sizes are reported as not
    // stated.
    if (!sizes.discrete.empty()) {
        std::string text;
        for (const media::FrameSize& size : sizes.discrete) {
            text += (text.empty() ? "" : ", ") + SizeText(size);
        }
        return text;
    }
    if (sizes.range) {
        // A range prints as, e.g., "48x32 to 1920x1080 in steps of 16x8".
        return SizeText(sizes.range->min) + " to " + SizeText(sizes.range->max) + " in steps of " +
               SizeText(sizes.range->step);
    }
    return "sizes not stated";
}

Subcommand MakeDevicesSubcommand() {
    return {"devices", "List the capture devices with their formats, sizes and inputs", "",
            "Lists the video capture devices (/dev/video*), numbered as `reelwright snapshot "
            "--device` takes them, each as \"name version\" with its inputs, its current size "
            "and, per pixel format, the sizes it offers. Setting the environment variable " +
                std::string(media::kTestDevicesVariable) +
                " to 1 adds a moving test pattern; setting it to a video file's path adds that "
                "file played in a loop as a camera.",
            RunDevices};
}

Subcommand MakeSnapshotSubcommand() {
    return {"snapshot", "Save one picture from a capture device",
            "--device N -o OUT.EXT [--size WxH] [OPTIONS]",
            "Starts capture device N (as `reelwright devices` numbers them), saves its first "
            "picture to OUT and stops it. With --size, asks the device for that size first; a "
            "device that does not offer it gives its nearest size, and a note on standard error "
            "says so.\n\n"
            "The extension of OUT names the format: .bmp, .jpg, .gif, .tif, .pcx, .png, .tga, "
            ".wbmp, .ps or .pdf, written with the values shown as defaults below; the options "
            "change them.\n\n" +
                OutputOptionsHelp(),
            RunSnapshot};
}

}  // namespace rw::cli
