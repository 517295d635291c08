/*
 * Implements the info and grab subcommands over VideoDecoder. info prints what the decoder reports
 * about one file. grab either seeks to one time and writes the frame on show, or samples a range.
 * For a range, the times are parsed to whole tenths and expanded into a list of media times. They
 * are fed to a FrameSeries that decodes ahead, while a RangeSaver writes the frames and watches
 * free disk space. The loop between the two also checks for an interrupt and keeps the progress
 * bar on the count written.
 */
#include "cli/video_subcommands.h"

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include "cli/format_options.h"
#include "cli/help_text.h"
#include "cli/interrupt_flag.h"
#include "cli/options.h"
#include "cli/time_argument.h"
#include "core/base/error.h"
#include "core/base/time_text.h"
#include "core/base/write_bytes.h"
#include "core/codecs/output_writer.h"
#include "core/codecs/picture_encoders.h"
#include "core/frames/range_saver.h"
#include "core/frames/range_series.h"
#include "media/decode/frame_series.h"
#include "media/decode/video_decoder.h"

namespace rw::cli {
namespace {

// Fixed-point with two decimals, so a key-frame interval prints as, for example, 2.50.
std::string Seconds(media::MediaTime time) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(2)
         << static_cast<double>(time) / static_cast<double>(media::kUnitsPerSecond);
    return text.str();
}

int RunInfo(const std::vector<std::string>& args, Context& context) {
    // Exactly one operand is taken; with two or more, the second is named as unexpected.
    if (args.size() != 1) {
        throw UsageError(args.empty() ? "missing FILE" : "unexpected argument '" + args[1] + "'");
    }
    const media::VideoDecoder video(args[0]);
    const media::VideoInfo& info = video.info();
    std::ostream& out = context.out;
    out << "File:        " << args[0] << '\n';
    out << "Container:   " << info.container << '\n';
    out << "Codec:       " << info.codec << '\n';
    out << "Size:        " << info.width << " x " << info.height << '\n';
    out << "Duration:    " << FormatClock(video.duration()) << " (" << video.duration()
        << " x 100 ns)\n";
    out << "Frame rate:  ";
    // A rate of zero or less means the file states none.
    if (info.frameRate > 0) {
        // Without std::fixed this is six significant digits, so a rate such as 29.97 prints as it
        // is rather than with trailing zeros.
        out << std::setprecision(6) << info.frameRate << " frames/s\n";
    } else {
        out << "not stated\n";
    }
    out << "Key frames:  ";
    if (info.keyFrameInterval) {
        out << "every " << Seconds(*info.keyFrameInterval) << " s\n";
    } else {
        out << "not known\n";
    }
    return kExitOk;
}

// --every: seconds from 0.1 to 60 with at most one decimal, as the window's
// spin box takes them.
Tenths ParseInterval(const std::string& text) {
    // Checked by hand before stod, so only forms such as 5, 12.5 or 60.0 reach it. Texts like
    // "1e1", " 5" or "5.25" are not well formed.
    const std::size_t dot = text.find('.');
    const std::string_view whole = std::string_view(text).substr(0, dot);
    const bool wellFormed =
        !whole.empty() && whole.size() <= 3 &&
        std::all_of(whole.begin(), whole.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        (dot == std::string::npos ||
         (text.size() == dot + 2 && text[dot + 1] >= '0' && text[dot + 1] <= '9'));
    // A malformed text becomes 0, below 0.1, and so falls to the same error as an out-of-range one
    // such as 60.5.
    const Tenths interval = wellFormed ? IntervalTenths(std::stod(text)) : 0;
    if (interval < IntervalTenths(0.1) || interval > IntervalTenths(60)) {
        throw UsageError("--every takes seconds from 0.1 to 60 with one decimal, not '" + text +
                         "'");
    }
    return interval;
}

// The whole tenths of a time given on the command line.
Tenths ParseTenths(const std::string& text) {
    // Integer division drops any part below a tenth, so 1.25 gives the tenths of 1.2.
    return ParseTimeArgument(text) / TenthsToMediaTime(1);
}

// A range of more samples than this is refused before anything is made for
// it: 27 hours at 0.1 s, a million files.
constexpr std::int64_t kMaxRangeSamples = 1'000'000;

// Either at is set, for a single frame, or from, to and every are all set, for a range; ParseGrab
// lets no other mix through.
struct GrabRequest {
    std::string file;
    std::string output;
    std::optional<std::string> at;
    std::optional<std::string> from;
    std::optional<std::string> to;
    std::optional<std::string> every;
    OutputOptions options;
};

// The times are read once the whole command line is known to make sense.
const OptionTable& GrabOptionTable() {
    static const OptionTable table = {
        {.name = "--at", .valueName = "TIME"},  {.name = "--from", .valueName = "TIME"},
        {.name = "--to", .valueName = "TIME"},  {.name = "--every", .valueName = "SECONDS"},
        {.name = "-o", .valueName = "OUT.EXT"},
    };
    return table;
}

GrabRequest ParseGrab(const std::vector<std::string>& args) {
    const ParsedOptions parsed = ParseOptions(args, {&GrabOptionTable(), &OutputOptionTable()}, 1);
    if (parsed.operands().empty()) {
        throw UsageError("missing FILE");
    }
    GrabRequest request;
    request.at = parsed.text("--at");
    request.from = parsed.text("--from");
    request.to = parsed.text("--to");
    request.every = parsed.text("--every");
    // Any one of the three counts as a range. Giving only --from therefore passes the next two
    // checks and reaches "go together" rather than "missing --at".
    const bool ranged = request.from || request.to || request.every;
    if (request.at && ranged) {
        throw UsageError("--at cannot be combined with --from, --to and --every");
    }
    if (!request.at && !ranged) {
        throw UsageError("missing --at TIME, or --from, --to and --every");
    }
    if (ranged && !(request.from && request.to && request.every)) {
        throw UsageError("--from, --to and --every go together");
    }
    request.file = parsed.operands().front();
    request.output = parsed.required("-o");
    request.options = OutputOptions(parsed);
    return request;
}

int GrabOne(const GrabRequest& request, Context& context) {
    // The time is parsed only now, after ParseGrab has accepted the whole command line.
    const media::MediaTime time = ParseTimeArgument(*request.at);
    const OutputFormat format = OutputFormatOfOption(request.output);
    const SaveParams params = request.options.paramsFor(format);

    // One frame is wanted, so no frames are kept for stepping back.
    media::VideoDecoder video(request.file, 1);
    video.seek(time);
    const Image frame = video.currentImage();
    WriteBytesToFile(request.output,
                     EncodeOutputImage(frame, format, request.options.dpi(), params));
    // The last frame's span ends at the duration; a time there or later gets
    // the last frame, which the user should know was not the frame asked for.
    if (video.duration() > 0 && time >= video.duration()) {
        context.err << kProgramName << ": " << *request.at << " is past the end of " << request.file
                    << " (" << FormatClockHundredths(video.duration())
                    << "); took its last frame, at " << FormatClockHundredths(video.position())
                    << '\n';
    }
    // The reported stamp is the decoder's position after the seek, that of the frame actually
    // taken rather than the time asked for.
    context.out << request.output << ": frame at " << FormatStamp(video.position()) << ", "
                << frame.width() << " x " << frame.height() << '\n';
    return kExitOk;
}

// Frames waiting between decoding and writing: enough to smooth out the
// uneven cost of decoding (a seek, a key frame), few enough to stay small.
constexpr std::size_t kFramesAhead = 4;

int GrabRange(const GrabRequest& request, Context& context) {
    const Tenths from = ParseTenths(*request.from);
    const Tenths to = ParseTenths(*request.to);
    const Tenths every = ParseInterval(*request.every);
    // Counted before the file is opened, and only when to >= from; a reversed range is left to
    // RangeIsValid. For example, --from 0 --to 28:00:00 --every 0.1 gives 1'008'000 / 1 + 1
    // samples and is refused, while 0 to 1.0 every 0.3 gives 10 / 3 + 1 = 4.
    if (to >= from && (to - from) / every + 1 > kMaxRangeSamples) {
        throw UsageError("--from " + *request.from + " --to " + *request.to + " --every " +
                         *request.every + " gives " + std::to_string((to - from) / every + 1) +
                         " frames; a range takes at most " + std::to_string(kMaxRangeSamples));
    }
    const OutputFormat format = OutputFormatOfOption(request.output);
    const SaveParams params = request.options.paramsFor(format);

    media::VideoDecoder video(request.file, 1);
    // The range is checked against the video's duration in tenths once the file is open; failing
    // gives the shared range message.
    if (!RangeIsValid(from, to, LimitTenths(video.duration()))) {
        throw UsageError(kRangeInvalidMessage);
    }
    std::vector<media::MediaTime> targets;
    for (const Tenths sample : SampleTimes(from, to, every)) {
        targets.push_back(TenthsToMediaTime(sample));
    }

    const RangeSaveTarget target = SplitSaveName(request.output);
    const InterruptFlag interrupt;
    // Declared before the series, so that on an error the series stops first.
    RangeSaver saver(target, request.options.dpi(), FreeBytes, kFramesAhead, params);
    media::FrameSeries series(std::move(video), targets, kFramesAhead);
    context.progress.start(targets.size(), "grab");
    // The bar follows frames the saver has written, not frames submitted.
    while (std::optional<media::SeriesFrame> frame = series.next()) {
        saver.submit(std::move(frame->image), frame->stamp);
        context.progress.set(saver.written());
        // The loop ends when the series runs out, the disk runs low or an interrupt is raised;
        // finish follows in each case, and the final count is read after it.
        if (saver.diskFull() || interrupt.raised()) {
            break;
        }
    }
    saver.finish();
    context.progress.set(saver.written());
    // An OUT with no folder part writes into the current directory, reported as ".".
    const std::string folder = target.folder.empty() ? std::string(".") : target.folder.string();
    if (saver.diskFull()) {
        std::string message = kLowDiskMessage;
        // The shared low-disk message is taken to hold one CRLF break, which is replaced by a
        // space so the error prints on one line.
        message.replace(message.find("\r\n"), 2, " ");
        throw Error(message);
    }
    // An interrupt that comes after the last frame is written is not an error, because written
    // then equals the target count.
    if (interrupt.raised() && saver.written() < targets.size()) {
        throw Error("Interrupted after " + std::to_string(saver.written()) + " of " +
                    std::to_string(targets.size()) + " frames; those written stay in " + folder +
                    ".");
    }
    context.progress.finish();
    context.out << saver.written() << " frames written to " << folder << '\n';
    return kExitOk;
}

int RunGrab(const std::vector<std::string>& args, Context& context) {
    const GrabRequest request = ParseGrab(args);
    // ParseGrab guarantees that a request without --at holds all three range options.
    return request.at ? GrabOne(request, context) : GrabRange(request, context);
}

}  // namespace

Subcommand MakeInfoSubcommand() {
    return {"info", "Show what a video file holds", "FILE",
            "Prints the container, the video codec, the picture size, the duration (as H:MM:SS "
            "and in units of 100 ns, counted from the first frame), the frame rate and the "
            "distance between key frames where the file's index tells.",
            RunInfo};
}

// The help is built with kMaxRangeSamples, so the stated limit matches the check in GrabRange.
Subcommand MakeGrabSubcommand() {
    return {"grab", "Save one frame, or frames at intervals, of a video file",
            "FILE (--at TIME | --from TIME --to TIME --every SECONDS) -o OUT.EXT [OPTIONS]",
            "With --at, saves the frame on show at TIME (H:MM:SS with optional hundredths, e.g. "
            "0:01:02.50): the frame whose display time span contains TIME, exactly as the Video "
            "window captures it. A TIME at or past the end of the video gives the last frame, "
            "and a note on standard error says so.\n\n"
            "With --from, --to and --every, saves the frames on show at FROM, FROM + SECONDS, "
            "... up to TO (times in whole tenths of a second; SECONDS from 0.1 to 60 with one "
            "decimal), as the Video window saves a range: OUT names the folder, the start of "
            "each name and the format, and each file is named STEM[H.MM.SS,cc].EXT after its "
            "sample's time, e.g. shot[0.00.02,50].jpg. A range gives at most " +
                std::to_string(kMaxRangeSamples) +
                " files. Writing stops when less than 2 MB stay free on the disk, and on Ctrl+C "
                "(SIGINT), SIGTERM or SIGHUP; the files written stay.\n\n"
                "The extension of OUT names the format: .bmp, .jpg, .gif, .tif, .pcx, .png, .tga, "
                ".wbmp, .ps or .pdf, written with the values shown as defaults below; the "
                "options change them.\n\n" +
                OutputOptionsHelp(),
            RunGrab};
}

}  // namespace rw::cli
