/*
 * Records a capture device into a movie while motion is detected. After parsing the device, output
 * and limits, it opens the device and runs a MotionSession that writes the frames of motion blocks
 * to the movie, stamping each frame with the local time. The command polls the session at a fixed
 * interval until an error, an interrupt or the requested time, printing each new block as it is
 * taken. It then stops the session, reports any last blocks and prints a summary before throwing
 * any failure.
 */
#include "cli/motion_subcommand.h"

#include <charconv>
#include <chrono>
#include <iomanip>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

#include "cli/device_options.h"
#include "cli/help_text.h"
#include "cli/interrupt_flag.h"
#include "cli/local_time_texts.h"
#include "cli/options.h"
#include "core/base/error.h"
#include "core/base/time_text.h"
#include "core/base/whole_number.h"
#include "core/motion/motion_detection.h"
#include "core/rules/capture_texts.h"
#include "media/record/motion_session.h"
#include "media/record/movie_recorder.h"

namespace rw::cli {
namespace {

constexpr int kDefaultFramesPerSecond = 10;
// How often the command looks at the session: its period timer, new blocks, the end.
constexpr std::chrono::milliseconds kPollInterval{50};

struct MotionRequest {
    std::size_t device = 0;
    std::string output;
    std::optional<int> seconds;  // until interrupted when unset
    int framesPerSecond = kDefaultFramesPerSecond;
    double margin = 0.0;
    std::optional<media::FrameSize> size;
};

// from_chars must consume the whole text, and the negated range test also refuses NaN. So "0.25"
// passes, while "0.25s", "nan" and "1.5" throw UsageError. It serves both as the table's check and
// to read the value.
double MarginValue(const std::string& text) {
    double value = -1;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || !(value >= 0 && value <= 1)) {
        throw UsageError("--margin takes a number from 0 to 1, not '" + text + "'");
    }
    return value;
}

const OptionTable& MotionOptionTable() {
    static const OptionTable table = {
        {.name = "--margin",
         .valueName = "M",
         .kind = OptionValue::Checked,
         .check = [](const std::string& text) { MarginValue(text); }},
    };
    return table;
}

MotionRequest ParseMotion(const std::vector<std::string>& args) {
    // No operands are accepted, and each option read below is looked up in whichever of the three
    // tables defines it.
    const ParsedOptions parsed =
        ParseOptions(args, {&MotionOptionTable(), &MovieOptionTable(), &DeviceOptionTable()}, 0);
    MotionRequest request;
    if (parsed.has("--seconds")) {
        request.seconds = parsed.number("--seconds", 0);
    }
    request.framesPerSecond = parsed.number("--fps", kDefaultFramesPerSecond);
    if (const std::optional<std::string> margin = parsed.text("--margin")) {
        request.margin = MarginValue(*margin);
    }
    request.size = RequestedSize(parsed);
    request.device = RequiredDevice(parsed);
    request.output = parsed.required("-o");
    return request;
}

// "0.9731": four decimals, as scores differ little.
std::string ScoreText(double score) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(4) << score;
    return text.str();
}

// The stamp for now, local time: "13.12.2026 20.15.07".
std::string StampNow() {
    const LocalTimeTexts now = LocalDateAndTime(std::chrono::system_clock::now());
    return StampText(now.date, now.time, true, true);
}

int RunMotion(const std::vector<std::string>& args, Context& context) {
    const MotionRequest request = ParseMotion(args);
    const auto device = OpenListedDevice(request.device);
    if (request.size) {
        RequestSize(*device, *request.size, context);
    }
    // The same clock serves the session's timing and the end of the watch.
    const std::shared_ptr<media::CaptureClock> clock = DeviceClock();
    MotionDetector detector(request.margin);
    media::MotionSessionOptions options;
    options.output = request.output;
    options.framesPerSecond = request.framesPerSecond;
    options.stampText = StampNow;
    options.clock = clock;

    const InterruptFlag interrupt;
    // Declared after the device and the detector: its end stops the device first.
    media::MotionSession session(*device, detector, std::move(options));
    // With no --seconds this adds zero, but the loop then ignores end altogether.
    const media::CaptureClock::TimePoint end =
        clock->now() + std::chrono::seconds(request.seconds.value_or(0));
    int blocks = 0;
    // Drains the frames the session has collected since the last call and prints a line for each
    // one that started a block. Each line is flushed so it appears at once, and blocks keeps
    // counting across calls.
    const auto reportBlocks = [&] {
        for (const media::MotionFrame& frame : session.takeFrames()) {
            if (frame.blockStarted) {
                ++blocks;
                context.out << FormatStamp(frame.timeUs * 10) << " block " << blocks << " at score "
                            << ScoreText(frame.score) << '\n'
                            << std::flush;
            }
        }
    };
    context.out << "Watching " << device->name() << "; learning the still scene for "
                << std::chrono::duration_cast<std::chrono::seconds>(MotionDetector::kPeriod).count()
                << " s" << (request.seconds ? "" : ", Ctrl+C ends") << '\n'
                << std::flush;
    // Each pass sleeps, lets the session close a period that is due, then reports. The loop ends
    // on a session error, on an interrupt, or on reaching end when --seconds was given.
    while (!session.error() && !interrupt.raised() && (!request.seconds || clock->now() < end)) {
        std::this_thread::sleep_for(kPollInterval);
        session.endPeriodIfDue();
        reportBlocks();
    }

    // The session's own error is kept in preference to one thrown while stopping, so the first
    // failure is the one reported.
    std::optional<std::string> failure = session.error();
    try {
        session.stop();
    } catch (const Error& error) {
        if (!failure) {
            failure = error.what();
        }
    }
    // Called once more after stop so that frames handed over during stopping are still reported.
    reportBlocks();
    // The summary is printed even on failure, before the failure is thrown. While the detector is
    // still learning there is no threshold, so the summary says so instead.
    context.out << request.output << ": " << session.framesWritten() << " frames written in "
                << blocks << (blocks == 1 ? " block, " : " blocks, ") << session.droppedFrames()
                << " dropped; "
                << (detector.learning() ? std::string("stopped while learning")
                                        : "threshold " + ScoreText(detector.scoreSum()))
                << '\n';
    if (failure) {
        throw Error(*failure);
    }
    return kExitOk;
}

}  // namespace

Subcommand MakeMotionSubcommand() {
    return {"motion", "Record a capture device into an AVI movie when something moves",
            "--device N -o OUT.avi [--seconds S] [--fps F] [--margin M] [--size WxH]",
            "Starts capture device N (as `reelwright devices` numbers them) and watches it for S "
            "seconds, or until Ctrl+C when --seconds is not given. The first 5 seconds learn how "
            "alike consecutive pictures of the still scene are; after that, a picture less alike "
            "the one before than that (less the margin M, 0 to 1, default 0) starts a 5-second "
            "block, and every picture of a block goes into the AVI movie OUT (MS Video 1), one "
            "after the other at F frames per second (1 to " +
                std::to_string(media::MovieRecorder::kMaxFramesPerSecond) + ", default " +
                std::to_string(kDefaultFramesPerSecond) +
                "): the still times between blocks are left out. Every picture is stamped with the "
                "local date and time (13.12.2026 20.15.07) in its top-left corner.\n\n"
                "A line is printed as each block starts (the time since the start, the score that "
                "started it), and at the end the frames written, the blocks, the frames dropped "
                "(the writer fell behind) and the threshold learned. With no motion the movie "
                "holds no frames. --size asks the device for that size first.\n\n"
                "SIGTERM and SIGHUP end the watch as Ctrl+C does. A device that stops "
                "delivering pictures ends the watch: the movie of what was recorded is kept, and "
                "the program exits with status 1.",
            RunMotion};
}

}  // namespace rw::cli
