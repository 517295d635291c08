/*
 * Implements the split subcommand. It parses IN.avi and the --video/--audio outputs and checks
 * that the source has each stream asked for. It then starts an AviSplitter and watches it from
 * this thread. The splitter reports how it ended through a callback that stores a SplitEnd under a
 * mutex and signals a condition variable. This thread waits on that in 100 ms slices, moving the
 * progress bar from the splitter's position between waits and aborting on an interrupt. The stored
 * end then decides between an abandoned split, a failure, or success with warnings and one line
 * per file written.
 */
#include "cli/split_subcommand.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/help_text.h"
#include "cli/interrupt_flag.h"
#include "cli/options.h"
#include "core/base/error.h"
#include "media/avi/avi_splitter.h"

namespace rw::cli {
namespace {

// The bar counts seconds of the source.
constexpr std::int64_t kUnitsPerSecond = 10'000'000;
// Each wait for the end lasts this long before the bar is refreshed and the interrupt flag is
// looked at again, so an interrupt is noticed within about this time.
constexpr std::chrono::milliseconds kProgressInterval{100};

// An absent output means that stream is not wanted; a present one is never empty once ParseSplit
// has returned.
struct SplitRequest {
    std::string file;
    std::optional<std::string> video;
    std::optional<std::string> audio;
};

// A function-local static built on first use, shared by the parser and the help text so both name
// the same options.
const OptionTable& SplitOptionTable() {
    static const OptionTable table = {
        {.name = "--video", .valueName = "OUT.avi", .help = "the video stream's file"},
        {.name = "--audio", .valueName = "OUT.wav", .help = "the audio stream's file"},
    };
    return table;
}

SplitRequest ParseSplit(const std::vector<std::string>& args) {
    const ParsedOptions parsed = ParseOptions(args, {&SplitOptionTable()}, 1);
    if (parsed.operands().empty()) {
        throw UsageError("missing IN.avi");
    }
    SplitRequest request;
    request.video = parsed.text("--video");
    request.audio = parsed.text("--audio");
    // Either output alone is enough, but a split that writes nothing is refused.
    if (!request.video && !request.audio) {
        throw UsageError("missing --video OUT.avi or --audio OUT.wav");
    }
    // run below is handed an empty name for a stream not asked for, so an empty name given by the
    // user is refused here and the two cannot be confused.
    for (const std::optional<std::string>* out : {&request.video, &request.audio}) {
        if (*out && (*out)->empty()) {
            throw UsageError("an output file name cannot be empty");
        }
    }
    request.file = parsed.operands().front();
    return request;
}

int RunSplit(const std::vector<std::string>& args, Context& context) {
    const SplitRequest request = ParseSplit(args);
    // Both streams are checked before run starts, so asking for a stream the source lacks fails
    // before any file is begun.
    media::AviSplitter splitter(request.file);
    if (request.video && !splitter.hasVideo()) {
        throw Error(request.file + " has no video stream.");
    }
    if (request.audio && !splitter.hasAudio()) {
        throw Error(request.file + " has no audio stream.");
    }

    const InterruptFlag interrupt;
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<media::SplitEnd> end;
    // Rounds up to whole seconds, so a fractional last second still counts: 25'000'000 units gives
    // (25'000'000 + 9'999'999) / 10'000'000 = 3.
    const auto seconds = [](std::int64_t time) {
        return static_cast<std::uint64_t>((time + kUnitsPerSecond - 1) / kUnitsPerSecond);
    };
    // The callback may be called on another thread, so it writes end only under the mutex and then
    // wakes the waiting loop below.
    splitter.run(request.video.value_or(""), request.audio.value_or(""),
                 [&](const media::SplitEnd& how) {
                     const std::lock_guard lock(mutex);
                     end = how;
                     ended.notify_one();
                 });
    const std::uint64_t total = seconds(splitter.duration());
    context.progress.start(total, "split");
    {
        std::unique_lock lock(mutex);
        // The predicate makes wait_for return true as soon as end is set; otherwise it returns
        // false after each interval and the body runs. The mutex is held except during the wait
        // itself.
        while (!ended.wait_for(lock, kProgressInterval, [&] { return end.has_value(); })) {
            if (interrupt.raised()) {
                // The callback needs the mutex to record the end, and abort waits for that end, so
                // keeping the lock here would deadlock.
                lock.unlock();
                splitter.abort();  // removes the files begun; the end has come when it returns
                // Re-locked so the unique_lock leaves the block holding the mutex, as it expects
                // to when it unlocks.
                lock.lock();
                break;
            }
            context.progress.set(seconds(splitter.position()));
        }
    }
    // Aborted is tested first so an interruption gets its own message; any other end but Completed
    // carries its failure text in message.
    if (end->kind == media::SplitEnd::Kind::Aborted) {
        throw Error("Interrupted: the split was abandoned and nothing was written.");
    }
    if (end->kind != media::SplitEnd::Kind::Completed) {
        throw Error(end->message);
    }
    // The last poll may have shown less than the whole, so the bar is filled before it is
    // finished.
    context.progress.set(total);
    context.progress.finish();
    // A warning a line at a time, each named as the program's.
    std::istringstream warning(end->message);
    for (std::string line; std::getline(warning, line);) {
        context.err << kProgramName << ": " << line << '\n';
    }
    // Outputs are listed only here, after the whole split has completed.
    if (request.video) {
        context.out << *request.video << ": the video of " << request.file << '\n';
    }
    if (request.audio) {
        context.out << *request.audio << ": the audio of " << request.file << '\n';
    }
    return kExitOk;
}

}  // namespace

// The details are joined with the help generated from SplitOptionTable, so the listed options
// match the parser's.
Subcommand MakeSplitSubcommand() {
    return {"split", "Take the video and the audio of an AVI file apart",
            "IN.avi [--video OUT.avi] [--audio OUT.wav]",
            "Copies the first video stream of IN into an AVI file of its own and the first "
            "audio stream into a WAV file, without re-encoding either: the video keeps its "
            "codec, FourCC, frame rate and dropped frames, and the audio's bytes are the "
            "source's, behind a header whose format block is the source's own (PCM gives an "
            "ordinary WAV file, MP3 its frames in a WAV wrapper). At least one of --video and "
            "--audio is needed; asking for a stream IN does not have is an error and nothing "
            "is written. The files are written under temporary names and take their names only "
            "when the whole split has worked, replacing files of those names; Ctrl+C "
            "(SIGINT), SIGTERM and SIGHUP abandon the split and remove them.\n\n"
            "A source that is damaged or cut short is split as far as it can be read: the "
            "files are written and a warning on standard error says up to which time. One "
            "whose index does not match its data is read from the data itself, and a warning "
            "says so.\n\n" +
                OptionsHelp(SplitOptionTable()),
            RunSplit};
}

}  // namespace rw::cli
