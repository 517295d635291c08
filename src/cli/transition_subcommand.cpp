/*
 * Implements the transition subcommand. It reads two pictures, checks that they match in size, and
 * writes each in-between frame of the chosen effect to its own numbered file, in the format the -o
 * extension names. Each step is drawn into one shared output image, and a running random total is
 * carried from step to step, so the steps are rendered in order. The progress bar counts frames,
 * and the written names are listed only once all have been saved.
 */
#include "cli/transition_subcommand.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/format_options.h"
#include "cli/interrupt_flag.h"
#include "cli/options.h"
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
    std::string from;
    std::string to;
    TransitionKind kind{};
    std::string output;
    // White unless --background is given.
    Rgb background{255, 255, 255};
    OutputOptions options;
};

// --background is the blank colour here, not the output option of that name.
const OptionTable& TransitionOptionTable() {
    static const OptionTable table = {
        {.name = "-o", .valueName = "DIR/STEM.EXT"},
        {.name = "--kind",
         .valueName = "NAME",
         .kind = OptionValue::Choice,
         .choices = TransitionKindChoices(),
         .help = TransitionKindHelp()},
        {.name = "--background",
         .valueName = "COLOR",
         .kind = OptionValue::Colour,
         .help = "the blank colour FadeOutIn passes through, as\n#RRGGBB or R,G,B (default "
                 "white; so the\nwriters' background parameter cannot be set here)"},
    };
    return table;
}

Request ParseTransition(const std::vector<std::string>& args) {
    // Both tables are parsed together, so the output options may be mixed freely with -o, --kind
    // and --background.
    const ParsedOptions parsed =
        ParseOptions(args, {&TransitionOptionTable(), &OutputOptionTable()}, 2);
    if (parsed.operands().size() < 2) {
        throw UsageError("missing FROM and TO pictures");
    }
    Request request;
    request.from = parsed.operands()[0];
    request.to = parsed.operands()[1];
    // The dereference relies on the Choice option having accepted only names from
    // TransitionKindChoices.
    request.kind = *TransitionKindFromName(parsed.required("--kind"));
    request.output = parsed.required("-o");
    request.background = parsed.colour("--background", request.background);
    request.options = OutputOptions(parsed);
    return request;
}

// DIR/stem.EXT -> DIR/stem_NN.EXT
std::filesystem::path FramePath(const std::string& output, int step) {
    const std::filesystem::path path(output);
    char number[8];
    // %02d pads to two digits: step 3 turns out/fade.png into out/fade_03.png. The 8-byte buffer
    // holds the underscore, the digits and the terminator.
    std::snprintf(number, sizeof number, "_%02d", step);
    return path.parent_path() / (path.stem().string() + number + path.extension().string());
}

std::string SizeText(const Image& image) {
    return std::to_string(image.width()) + " x " + std::to_string(image.height());
}

int RunTransition(const std::vector<std::string>& args, Context& context) {
    const Request request = ParseTransition(args);
    // Format and save parameters are settled before either picture is read.
    const OutputFormat format = OutputFormatOfOption(request.output);
    const SaveParams params = request.options.paramsFor(format);
    const Image from = ReadImageFile(request.from);
    const Image to = ReadImageFile(request.to);
    if (from.width() != to.width() || from.height() != to.height()) {
        throw Error("The pictures of a transition must have the same size: " + request.from +
                    " is " + SizeText(from) + ", " + request.to + " is " + SizeText(to) + ".");
    }
    // The blank picture that FadeOutIn passes through. fill takes the channels blue first, so the
    // colour's fields are passed in that order.
    Image blank(from.width(), from.height());
    blank.fill(request.background.blue, request.background.green, request.background.red);

    // out starts as FROM and is handed to every step, which draws into it. With randomTotal also
    // carried over, the steps must run from 1 upward in order.
    Image out = from;
    int randomTotal = 0;
    const int frames = kTransitionSteps - 1;
    const InterruptFlag interrupt;
    context.progress.start(frames, "transition");
    for (int step = 1; step <= frames; ++step) {
        // Checked before each step, so the files of earlier steps stay on disk and the message
        // counts them.
        if (interrupt.raised()) {
            throw Error("Interrupted after " + std::to_string(step - 1) + " of " +
                        std::to_string(frames) + " frames; those written stay.");
        }
        RenderTransitionStep(request.kind, step, from, to, blank, out, randomTotal);
        const std::filesystem::path path = FramePath(request.output, step);
        WriteBytesToFile(path, EncodeOutputImage(out, format, request.options.dpi(), params));
        context.progress.set(static_cast<std::uint64_t>(step));
    }
    context.progress.finish();
    // The names are printed only after every frame has been written, so an interrupted run lists
    // none.
    for (int step = 1; step <= frames; ++step) {
        context.out << FramePath(request.output, step).string() << '\n';
    }
    return kExitOk;
}

}  // namespace

// The details are joined with both generated option helps, so they match the tables the parser
// uses.
Subcommand MakeTransitionSubcommand() {
    return {"transition", "Write the in-between frames of a transition effect",
            "FROM TO --kind NAME -o DIR/STEM.EXT [--background COLOR] [OPTIONS]",
            "Reads two pictures of the same size and writes the 9 frames that lead from FROM "
            "to TO with one transition effect, as DIR/STEM_01.EXT to DIR/STEM_09.EXT in the "
            "format the extension names.\n\n" +
                OptionsHelp(TransitionOptionTable()) + "\n" + OutputOptionsHelp(),
            RunTransition};
}

}  // namespace rw::cli
