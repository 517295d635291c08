/*
 * Records a capture device into a movie for a set number of seconds. ParseRecord reads the record,
 * movie and device option tables into a request. RunRecord opens the device and creates the
 * recorder, then starts the device with a callback that runs on the device's thread: it timestamps
 * each frame from the start, optionally stamps the local date and time into it, and pushes it to
 * the recorder. Meanwhile the main thread waits second by second, advancing the progress bar,
 * until the time is up, an interrupt arrives or the device reports a stop through StopSignal. It
 * then stops the device, closes the movie and prints the frame counts.
 */
#include "cli/record_subcommand.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "cli/device_options.h"
#include "cli/help_text.h"
#include "cli/interrupt_flag.h"
#include "cli/local_time_texts.h"
#include "cli/options.h"
#include "core/base/error.h"
#include "core/ops/text_stamp.h"
#include "core/rules/capture_texts.h"
#include "media/record/movie_recorder.h"

namespace rw::cli {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultSeconds = 10;
constexpr int kDefaultFramesPerSecond = 15;
// How often the command looks for an interrupt while it waits.
constexpr std::chrono::milliseconds kPollInterval{50};

struct CodecName {
    std::string_view name;
    media::RecordingCodec codec;
};
// The order matters: index 0 is the default codec, and both the --codec choices and the help list
// come from this table in this order.
constexpr CodecName kCodecNames[] = {
    {"msvideo1", media::RecordingCodec::MsVideo1}, {"mjpeg", media::RecordingCodec::MotionJpeg},
    {"mpeg4", media::RecordingCodec::Mpeg4Part2},  {"h264", media::RecordingCodec::H264},
    {"raw", media::RecordingCodec::Uncompressed},
};

std::string CodecNamesText() {
    std::string text;
    for (const CodecName& entry : kCodecNames) {
        text += (text.empty() ? "" : ", ") + std::string(entry.name);
    }
    return text;
}

struct RecordRequest {
    std::size_t device = 0;
    std::string output;
    int seconds = kDefaultSeconds;
    int framesPerSecond = kDefaultFramesPerSecond;
    media::RecordingCodec codec = media::RecordingCodec::MsVideo1;
    std::optional<media::FrameSize> size;
    bool addDate = false;
    bool addTime = false;
};

std::vector<std::string> CodecNames() {
    std::vector<std::string> names;
    for (const CodecName& entry : kCodecNames) {
        names.emplace_back(entry.name);
    }
    return names;
}

// The table is static because the parsed options keep pointers into their definitions, so it must
// outlive every ParsedOptions made from it.
const OptionTable& RecordOptionTable() {
    static const OptionTable table = {
        {.name = "--codec",
         .valueName = "NAME",
         .kind = OptionValue::Choice,
         .choices = CodecNames(),
         .choiceWords = "takes one of"},
        {.name = "--date", .kind = OptionValue::None},
        {.name = "--time", .kind = OptionValue::None},
    };
    return table;
}

RecordRequest ParseRecord(const std::vector<std::string>& args) {
    const ParsedOptions parsed =
        ParseOptions(args, {&RecordOptionTable(), &MovieOptionTable(), &DeviceOptionTable()}, 0);
    RecordRequest request;
    request.seconds = parsed.number("--seconds", kDefaultSeconds);
    request.framesPerSecond = parsed.number("--fps", kDefaultFramesPerSecond);
    request.codec = kCodecNames[parsed.choice("--codec", 0)].codec;
    request.size = RequestedSize(parsed);
    request.addDate = parsed.has("--date");
    request.addTime = parsed.has("--time");
    request.device = RequiredDevice(parsed);
    request.output = parsed.required("-o");
    return request;
}

// The stamp for now, local time: "13.12.2026 20.15.07", either part alone, or
// empty.
std::string StampNow(bool addDate, bool addTime) {
    const LocalTimeTexts now = LocalDateAndTime(std::chrono::system_clock::now());
    return StampText(now.date, now.time, addDate, addTime);
}

// Where the device's thread tells the waiting main thread that the device stopped.
class StopSignal {
public:
    // Only the first message is kept, so a later stop cannot hide the cause that was reported
    // first.
    void raise(const std::string& message) {
        const std::lock_guard lock(mutex_);
        if (!message_) {
            message_ = message;
        }
        raised_.notify_all();
    }
    // Waits until `deadline` or a stop; returns the stop's message, if any.
    std::optional<std::string> waitUntil(Clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        // The predicate is tested before blocking, so a stop raised before the wait is not missed.
        // On timeout the result is empty.
        raised_.wait_until(lock, deadline, [&] { return message_.has_value(); });
        return message_;
    }

private:
    std::mutex mutex_;
    std::condition_variable raised_;
    std::optional<std::string> message_;
};

int RunRecord(const std::vector<std::string>& args, Context& context) {
    const RecordRequest request = ParseRecord(args);
    const auto device = OpenListedDevice(request.device);
    if (request.size) {
        RequestSize(*device, *request.size, context);
    }

    // Made before the movie: a signal from now on closes it rather than leaving it half made.
    const InterruptFlag interrupt;
    media::MovieRecorder recorder;
    recorder.create(request.output, request.framesPerSecond, request.codec);
    const bool stamp = request.addDate || request.addTime;
    const Clock::time_point started = Clock::now();
    StopSignal stop;
    device->start(
        [&](Image&& frame) {
            // Timestamps are microseconds since started, measured on the device's thread when the
            // frame arrives, not when it is written.
            const auto timestamp =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
            if (stamp) {
                DrawTextStamp(frame, StampNow(request.addDate, request.addTime));
            }
            recorder.push(std::move(frame), timestamp.count());
        },
        [&](const std::string& message) { stop.raise(message); });
    // Whatever leaves this function, the device's thread ends before the
    // recorder and the signal it feeds go.
    const StopDeviceOnExit stopDeviceOnExit(*device);

    context.progress.start(static_cast<std::uint64_t>(request.seconds),
                           "Recording " + device->name());
    std::optional<std::string> stopped;
    // Each second has its own deadline at started + second, so waiting does not drift. Waits last
    // at most kPollInterval, so an interrupt, which is only polled, is noticed within 50 ms. With
    // S = 3 the bar goes 1, 2, 3. A second cut short is not counted.
    for (int second = 1; second <= request.seconds && !stopped && !interrupt.raised(); ++second) {
        const Clock::time_point due = started + std::chrono::seconds(second);
        while (!stopped && !interrupt.raised() && Clock::now() < due) {
            stopped = stop.waitUntil(std::min(due, Clock::now() + kPollInterval));
        }
        if (!stopped && !interrupt.raised()) {
            context.progress.set(static_cast<std::uint64_t>(second));
        }
    }
    // The device is stopped before the close, so no frame is pushed while the movie is being
    // finished.
    device->stop();
    context.progress.finish();
    try {
        recorder.close();
    } catch (const Error& error) {
        // When the device already stopped with a message, a close failure is only printed and the
        // device's message is thrown below. Without a device stop, the close error propagates.
        if (!stopped) {
            throw;
        }
        context.err << kProgramName << ": " << error.what() << '\n';
    }

    context.out << request.output << ": " << recorder.framesWritten() << " frames written, "
                << recorder.mergedFrames() << " merged, " << recorder.droppedFrames()
                << " dropped\n";
    // The counts are printed first, so a failed recording still reports what the kept movie holds.
    if (stopped) {
        throw Error(*stopped);
    }
    return kExitOk;
}

}  // namespace

Subcommand MakeRecordSubcommand() {
    // The help text is built from the same constants the code uses, so its defaults and limits
    // match the behaviour.
    return {"record", "Record a capture device into an AVI movie",
            "--device N -o OUT.avi [--seconds S] [--fps F] [--codec NAME] [--size WxH] [--date] "
            "[--time]",
            "Starts capture device N (as `reelwright devices` numbers them) and records it for S "
            "seconds (default " +
                std::to_string(kDefaultSeconds) + ") at F frames per second (1 to " +
                std::to_string(media::MovieRecorder::kMaxFramesPerSecond) + ", default " +
                std::to_string(kDefaultFramesPerSecond) +
                ") into the AVI movie OUT, then prints how many frames were written, merged "
                "(two in one frame's time) and dropped (the writer fell behind).\n\n"
                "--codec is one of " +
                CodecNamesText() +
                " (default msvideo1). --size asks the device for that size first; a device that "
                "does not offer it gives its nearest size, and a note on standard error says "
                "so. --date and --time stamp the local date (13.12.2026) and time (20.15.07) "
                "into the top-left corner of every frame.\n\n"
                "Ctrl+C (SIGINT), SIGTERM or SIGHUP ends the recording early: the movie of what "
                "was recorded is closed and kept. A device that stops delivering pictures ends "
                "the recording too: the movie of what was recorded is kept, and the program exits "
                "with status 1.",
            RunRecord};
}

}  // namespace rw::cli
