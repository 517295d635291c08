#include "cli/video_subcommands.h"

#include <filesystem>
#include <iomanip>
#include <optional>
#include <sstream>

#include "cli/format_options.h"
#include "cli/time_argument.h"
#include "core/image_writers.h"
#include "core/output_writer.h"
#include "core/time_text.h"
#include "media/video_decoder.h"

namespace rw::cli {
namespace {

std::string Seconds(media::MediaTime time) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(2)
         << static_cast<double>(time) / static_cast<double>(media::kUnitsPerSecond);
    return text.str();
}

int RunInfo(const std::vector<std::string>& args, Context& context) {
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
    if (info.frameRate > 0) {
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

int RunGrab(const std::vector<std::string>& args, Context& context) {
    std::optional<std::string> file;
    std::optional<std::string> at;
    std::optional<std::string> output;
    OutputOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options.take(args, i)) {
            continue;
        }
        if (arg == "--at" || arg == "-o") {
            if (i + 1 == args.size()) {
                throw UsageError("missing value after " + arg);
            }
            (arg == "--at" ? at : output) = args[++i];
        } else if (arg.starts_with('-') && arg != "-") {
            throw UsageError("unknown option '" + arg + "'");
        } else if (!file) {
            file = arg;
        } else {
            throw UsageError("unexpected argument '" + arg + "'");
        }
    }
    if (!file) {
        throw UsageError("missing FILE");
    }
    if (!at) {
        throw UsageError("missing --at TIME");
    }
    if (!output) {
        throw UsageError("missing -o OUT.bmp");
    }
    const std::optional<media::MediaTime> time = ParseTimeArgument(*at);
    if (!time) {
        throw UsageError("'" + *at + "' is not a time like 0:01:02.50");
    }
    const OutputFormat format = OutputFormatOfOption(*output);
    const SaveParams params = options.paramsFor(format);

    // One frame is wanted, so no frames are kept for stepping back.
    media::VideoDecoder video(*file, 1);
    video.seek(*time);
    const Image frame = video.currentImage();
    WriteBytesToFile(*output, EncodeOutputImage(frame, format, options.dpi(), params));
    context.out << *output << ": frame at " << FormatStamp(video.position()) << ", "
                << frame.width() << " x " << frame.height() << '\n';
    return kExitOk;
}

}  // namespace

Subcommand MakeInfoSubcommand() {
    return {"info", "Show what a video file holds", "FILE",
            "Prints the container, the video codec, the picture size, the duration (as H:MM:SS "
            "and in units of 100 ns, counted from the first frame), the frame rate and the "
            "distance between key frames where the file's index tells.",
            RunInfo};
}

Subcommand MakeGrabSubcommand() {
    return {"grab", "Save one frame of a video file", "FILE --at TIME -o OUT.EXT [OPTIONS]",
            "Saves the frame on show at TIME (H:MM:SS with optional hundredths, e.g. 0:01:02.50): "
            "the frame whose display time span contains TIME, exactly as the Video window "
            "captures it. The extension of OUT names the format: .bmp, .jpg, .gif, .tif, .pcx, "
            ".png, .tga, .wbmp, .ps or .pdf, written with the save dialog's starting values; the "
            "options below change them.\n\n" +
                OutputOptionsHelp(),
            RunGrab};
}

}  // namespace rw::cli
