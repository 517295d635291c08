/*
 * Implements the capture subcommand, which saves stills from a capture device into an existing
 * folder. ParseCapture merges this file's options with the device options into a CaptureRequest
 * and validates --every and --stamp with the same parsers used afterwards. RunCapture checks the
 * folder, opens the device, and may ask it for a size. It then starts the device feeding a
 * StillPicker, which hands out one still per due time. Each still is stamped, encoded with the
 * format's default parameters and saved under a unique name, and the name is printed. The loop
 * ends on reaching the count, on an interrupt, or when the picker stops; any shortfall becomes an
 * error after the summary.
 */
#include "cli/capture_subcommand.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "cli/device_options.h"
#include "cli/format_options.h"
#include "cli/interrupt_flag.h"
#include "cli/local_time_texts.h"
#include "cli/options.h"
#include "cli/still_files.h"
#include "cli/still_picker.h"
#include "core/base/error.h"
#include "core/codecs/format_parameters.h"
#include "core/codecs/output_writer.h"
#include "core/ops/text_stamp.h"
#include "core/rules/capture_texts.h"

namespace rw::cli {
namespace {

// Bounds for --every in seconds; the usage message and the help text repeat them as 1 and 600.
constexpr double kMinEverySeconds = 1;
constexpr double kMaxEverySeconds = 600;
// Over eleven days at one still a second; keeps every due time far inside the
// clock's range.
constexpr int kMaxCount = 1'000'000;

// Without every, a single still is taken; count stays 1 in that case.
struct CaptureRequest {
    std::size_t device = 0;
    std::string folder;
    std::optional<std::chrono::nanoseconds> every;
    std::size_t count = 1;
    bool addDate = false;
    bool addTime = false;
    OutputFormat format = OutputFormat::BMP;
    std::optional<media::FrameSize> size;
};

// An empty text is refused, so "5." and ".5" fail the form check in EveryValue.
bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// --every: whole or decimal seconds ("5", "2.5").
std::chrono::nanoseconds EveryValue(const std::string& text) {
    // Example: for "2.5" the dot is at 1, "2" and "5" are both digits, from_chars reads 2.5, and
    // the result rounds to 2'500'000'000 ns. For "5" there is no dot, so substr takes the whole
    // text. "-1", "1e3" and "5." fail the form check. from_chars' result is not checked because
    // only well-formed digits reach it.
    const std::size_t dot = text.find('.');
    const bool wellFormed =
        AllDigits(std::string_view(text).substr(0, dot)) &&
        (dot == std::string::npos || AllDigits(std::string_view(text).substr(dot + 1)));
    double seconds = 0;
    if (wellFormed) {
        std::from_chars(text.data(), text.data() + text.size(), seconds);
    }
    if (!wellFormed || seconds < kMinEverySeconds || seconds > kMaxEverySeconds) {
        throw UsageError("--every takes seconds from 1 to 600, whole or decimal, not '" + text +
                         "'");
    }
    return std::chrono::round<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

// The leading dot is dropped from each extension, and names are listed in enum order so a choice
// index equals the OutputFormat value.
std::vector<std::string> FormatNames() {
    std::vector<std::string> names;
    for (int f = 0; f < kOutputFormatCount; ++f) {
        names.emplace_back(DescribeOutputFormat(static_cast<OutputFormat>(f)).extension.substr(1));
    }
    return names;
}

// Gives the names joined by ", " for the help text.
std::string FormatNamesText() {
    std::string text;
    for (const std::string& name : FormatNames()) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

struct StampParts {
    bool date = false;
    bool time = false;
};

// --stamp: "date", "time", or both separated by a comma.
StampParts StampValue(const std::string& text) {
    // Example: "date,time" matches "date", moves past the comma at 4, and matches "time"; that
    // comma search hits the end, so parts return. "date,date", "", "date," and "Date" all throw,
    // through a repeated, empty or unknown part.
    StampParts parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view part = std::string_view(text).substr(start, comma - start);
        if (part == "date" && !parts.date) {
            parts.date = true;
        } else if (part == "time" && !parts.time) {
            parts.time = true;
        } else {
            throw UsageError("--stamp takes date, time or date,time, not '" + text + "'");
        }
        if (comma == text.size()) {
            return parts;
        }
        start = comma + 1;
    }
}

// The check lambdas call EveryValue and StampValue only for their throws, so a bad value fails
// during option parsing; ParseCapture parses it again to use it.
const OptionTable& CaptureOptionTable() {
    static const OptionTable table = {
        {.name = "-o", .valueName = "DIR"},
        {.name = "--every",
         .valueName = "SECONDS",
         .kind = OptionValue::Checked,
         .check = [](const std::string& text) { EveryValue(text); }},
        {.name = "--count",
         .valueName = "K",
         .kind = OptionValue::WholeNumber,
         .minimum = 1,
         .maximum = kMaxCount,
         .numberWords = "a number of stills"},
        {.name = "--stamp",
         .valueName = "date,time",
         .kind = OptionValue::Checked,
         .check = [](const std::string& text) { StampValue(text); }},
        {.name = "--format",
         .valueName = "EXT",
         .kind = OptionValue::Choice,
         .choices = FormatNames(),
         .choiceWords = "takes one of"},
    };
    return table;
}

// Both option tables are parsed together, and 0 operands are allowed.
CaptureRequest ParseCapture(const std::vector<std::string>& args) {
    const ParsedOptions parsed =
        ParseOptions(args, {&CaptureOptionTable(), &DeviceOptionTable()}, 0);
    CaptureRequest request;
    if (const std::optional<std::string> every = parsed.text("--every")) {
        request.every = EveryValue(*every);
    }
    if (const std::optional<std::string> stamp = parsed.text("--stamp")) {
        const StampParts parts = StampValue(*stamp);
        request.addDate = parts.date;
        request.addTime = parts.time;
    }
    // The choice index is cast to OutputFormat; this relies on FormatNames being in enum order.
    request.format = static_cast<OutputFormat>(
        parsed.choice("--format", static_cast<std::size_t>(OutputFormat::BMP)));
    request.size = RequestedSize(parsed);
    request.device = RequiredDevice(parsed);
    request.folder = parsed.required("-o");
    // --every and --count must be given together or not at all; this is checked after -o and the
    // device are read.
    if (request.every.has_value() != parsed.has("--count")) {
        throw UsageError("--every and --count go together");
    }
    request.count = static_cast<std::size_t>(parsed.number("--count", 1));
    return request;
}

// A folder that does not exist yields no_such_file_or_directory from status, which is let through
// so that exists() can report it plainly. Other failures, such as denied access, are reported with
// the system's message.
void CheckOutputFolder(const std::string& folder) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(folder, error);
    if (error && error != std::errc::no_such_file_or_directory) {
        throw Error("Cannot reach the output folder " + folder + ": " + error.message() + ".");
    }
    if (!std::filesystem::exists(status)) {
        throw Error("The output folder " + folder + " does not exist.");
    }
    if (!std::filesystem::is_directory(status)) {
        throw Error("The output folder " + folder + " is not a folder.");
    }
}

// Stamps the still as asked and writes it whole under a name no other file
// has; returns that name.
std::string SaveStill(StillPicker::Still& still, const CaptureRequest& request) {
    // The stamp is drawn into still.picture in place before encoding.
    const LocalTimeTexts taken = LocalDateAndTime(still.taken);
    if (request.addDate || request.addTime) {
        DrawTextStamp(still.picture,
                      StampText(taken.date, taken.time, request.addDate, request.addTime));
    }
    return SaveStillFile(request.folder, taken, request.format,
                         EncodeOutputImage(still.picture, request.format, kDefaultOutputDpi,
                                           DefaultSaveParams(request.format)));
}

int RunCapture(const std::vector<std::string>& args, Context& context) {
    const CaptureRequest request = ParseCapture(args);
    // The folder is checked before the device is opened, so a bad folder fails without starting
    // capture.
    CheckOutputFolder(request.folder);
    const auto device = OpenListedDevice(request.device);
    if (request.size) {
        RequestSize(*device, *request.size, context);
    }

    const InterruptFlag interrupt;
    // A single still uses a zero interval.
    StillPicker picker(device->name(), DeviceClock(),
                       request.every.value_or(std::chrono::nanoseconds{0}), request.count);
    device->start(picker.frames(), picker.errors());
    // The guard stops the device when the scope is left, including when SaveStill throws.
    const StopDeviceOnExit stopDeviceOnExit(*device);

    std::size_t saved = 0;
    // Besides the count and the interrupt, the loop also ends when picker.next returns no still.
    while (saved < request.count && !interrupt.raised()) {
        std::optional<StillPicker::Still> still = picker.next(interrupt);
        if (!still) {
            break;
        }
        // Flushed: a program reading the names through a pipe gets each one
        // as soon as its file is there.
        context.out << SaveStill(*still, request) << std::endl;
        ++saved;
    }
    // The device is stopped here, before the summary, so the summary comes after capture has
    // ended.
    device->stop();
    context.out << saved << (saved == 1 ? " still" : " stills") << " of " << device->name()
                << " saved in " << request.folder << '\n';
    // A shortfall prints the summary first, then throws so the exit status is the failure code; an
    // interrupt is named, and otherwise the picker says why it stopped.
    if (saved < request.count) {
        throw Error(interrupt.raised() ? "Interrupted after " + std::to_string(saved) + " of " +
                                             std::to_string(request.count) + " stills."
                                       : picker.stopMessage());
    }
    return kExitOk;
}

}  // namespace

// The limit and the format names are spliced in from the code, so the help text follows them.
Subcommand MakeCaptureSubcommand() {
    std::string details =
        "Starts capture device N (as `reelwright devices` numbers them) and saves a still of it "
        "into the folder DIR, which must exist. With --every and --count, saves K stills (up to ";
    details += std::to_string(kMaxCount);
    details +=
        "), one every SECONDS (1 to 600, whole or decimal, as \"2.5\"), the first at once; the "
        "times go by the device's pictures: each still is the first picture at or after its "
        "time. Prints the name of each still saved and a count at the end.\n\n"
        "A still is named by the local date and time it was taken, as "
        "13.12.2026_20.15.07.bmp. A file of that name is never replaced: the still gets "
        "\" (2)\", \" (3)\", ... before the extension instead.\n\n"
        "--format is one of ";
    details += FormatNamesText();
    details +=
        " (default bmp), written with the values `reelwright convert` shows as defaults. "
        "--stamp date, --stamp time or --stamp date,time draws the local date (13.12.2026), the "
        "time (20.15.07) or both in white into the top-left corner of each still. --size asks "
        "the device for that size first; a device that does not offer it gives its nearest "
        "size, and a note on standard error says so.\n\n"
        "A device that stops delivering pictures ends the series, and so do Ctrl+C (SIGINT), "
        "SIGTERM and SIGHUP: the stills saved stay, and the program exits with status 1.";
    return {"capture", "Save stills from a capture device into a folder, once or repeatedly",
            "--device N -o DIR [--every SECONDS --count K] [--stamp date,time] [--format EXT] "
            "[--size WxH]",
            std::move(details), RunCapture};
}

}  // namespace rw::cli
