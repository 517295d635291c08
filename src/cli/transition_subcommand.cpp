#include "cli/transition_subcommand.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/format_options.h"
#include "cli/interrupt_flag.h"
#include "cli/transition_kind_option.h"
#include "core/base/error.h"
#include "core/base/write_bytes.h"
#include "core/codecs/image_readers.h"
#include "core/codecs/output_writer.h"
#include "core/codecs/picture_encoders.h"
#include "core/gif/transition_effects.h"

namespace rw::cli {
namespace {

struct Request {
    std::optional<std::string> from;
    std::optional<std::string> to;
    std::optional<TransitionKind> kind;
    std::optional<std::string> output;
    Rgb background{255, 255, 255};
    OutputOptions options;
};

Request ParseTransition(const std::vector<std::string>& args) {
    Request request;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // --background is the blank colour here, not the writers' parameter of that name.
        if (arg != "--background" && request.options.take(args, i)) {
            continue;
        }
        if (arg == "-o") {
            request.output = NextValue(args, i);
        } else if (arg == "--kind") {
            request.kind = TransitionKindOption(arg, NextValue(args, i));
        } else if (arg == "--background") {
            request.background = ColourOptionValue(arg, NextValue(args, i));
        } else if (arg.starts_with('-') && arg != "-") {
            throw UsageError("unknown option '" + arg + "'");
        } else if (!request.from) {
            request.from = arg;
        } else if (!request.to) {
            request.to = arg;
        } else {
            throw UsageError("unexpected argument '" + arg + "'");
        }
    }
    if (!request.from || !request.to) {
        throw UsageError("missing FROM and TO pictures");
    }
    if (!request.kind) {
        throw UsageError("missing --kind NAME");
    }
    if (!request.output) {
        throw UsageError("missing -o DIR/STEM.EXT");
    }
    return request;
}

// DIR/stem.EXT -> DIR/stem_NN.EXT
std::filesystem::path FramePath(const std::string& output, int step) {
    const std::filesystem::path path(output);
    char number[8];
    std::snprintf(number, sizeof number, "_%02d", step);
    return path.parent_path() / (path.stem().string() + number + path.extension().string());
}

std::string SizeText(const Image& image) {
    return std::to_string(image.width()) + " x " + std::to_string(image.height());
}

int RunTransition(const std::vector<std::string>& args, Context& context) {
    const Request request = ParseTransition(args);
    const OutputFormat format = OutputFormatOfOption(*request.output);
    const SaveParams params = request.options.paramsFor(format);
    const Image from = ReadImageFile(*request.from);
    const Image to = ReadImageFile(*request.to);
    if (from.width() != to.width() || from.height() != to.height()) {
        throw Error("The pictures of a transition must have the same size: " + *request.from +
                    " is " + SizeText(from) + ", " + *request.to + " is " + SizeText(to) + ".");
    }
    Image blank(from.width(), from.height());
    blank.fill(request.background.blue, request.background.green, request.background.red);

    Image out = from;
    int randomTotal = 0;
    const int frames = kTransitionSteps - 1;
    const InterruptFlag interrupt;
    context.progress.start(frames, "transition");
    for (int step = 1; step <= frames; ++step) {
        if (interrupt.raised()) {
            throw Error("Interrupted after " + std::to_string(step - 1) + " of " +
                        std::to_string(frames) + " frames; those written stay.");
        }
        RenderTransitionStep(*request.kind, step, from, to, blank, out, randomTotal);
        const std::filesystem::path path = FramePath(*request.output, step);
        WriteBytesToFile(path, EncodeOutputImage(out, format, request.options.dpi(), params));
        context.progress.set(static_cast<std::uint64_t>(step));
    }
    context.progress.finish();
    for (int step = 1; step <= frames; ++step) {
        context.out << FramePath(*request.output, step).string() << '\n';
    }
    return kExitOk;
}

}  // namespace

Subcommand MakeTransitionSubcommand() {
    return {
        "transition", "Write the in-between frames of a transition effect",
        "FROM TO --kind NAME -o DIR/STEM.EXT [--background COLOR] [OPTIONS]",
        "Reads two pictures of the same size and writes the 9 frames that lead from FROM "
        "to TO with one transition effect, as DIR/STEM_01.EXT to DIR/STEM_09.EXT in the "
        "format the extension names.\n\n"
        "  --kind NAME                 " +
            TransitionKindHelp() +
            "\n"
            "  --background COLOR          the blank colour FadeOutIn passes through, as\n"
            "                              #RRGGBB or R,G,B (default white; so the\n"
            "                              writers' background parameter cannot be set here)\n\n" +
            OutputOptionsHelp(),
        RunTransition};
}

}  // namespace rw::cli
