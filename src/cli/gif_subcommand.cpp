/*
 * Makes an animated GIF from the picture paths and options gathered into a Request. PictureSource
 * reads every picture to fix the canvas size, then frames go in output order to an
 * AnimatedGifEncoder, whose bytes are written to the output in one call. With a transition,
 * in-between frames are rendered from each picture, the one before it and a background-filled
 * blank, and placed between the picture frames. An InterruptFlag is polled before each picture and
 * once more after encoding, so an interrupt leaves no output file.
 */
#include "cli/gif_subcommand.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/format_options.h"
#include "cli/interrupt_flag.h"
#include "cli/options.h"
#include "cli/transition_kind_option.h"
#include "core/base/error.h"
#include "core/base/whole_number.h"
#include "core/base/write_bytes.h"
#include "core/codecs/animated_gif_encoder.h"
#include "core/codecs/image_readers.h"
#include "core/gif/gif_output.h"
#include "core/gif/gif_project.h"
#include "core/gif/transition_effects.h"
#include "core/image/copy_rect.h"

namespace rw::cli {
namespace {

// The command line's values, where the defaults are what an absent option leaves.
struct Request {
    std::vector<std::string> pictures;
    std::string output;
    int delayMs = kGifDefaultFrameDelay;
    bool backward = false;
    // The canvas's width and height when --size is given; otherwise the pictures decide the size.
    std::optional<std::pair<int, int>> size;
    Rgb background{255, 255, 255};
    std::optional<TransitionKind> transition;
    bool optimise = false;
};

// Splits at the first 'x', so "640x480" gives 640 by 480 while "640" or "640x" throws UsageError.
// Like DelayValue, it serves both as the table's check during parsing and to read the value
// afterwards.
std::pair<int, int> SizeValue(const std::string& text) {
    const std::size_t x = text.find('x');
    const std::optional<int> width =
        x == std::string::npos ? std::nullopt : ParseWholeNumber(text.substr(0, x));
    const std::optional<int> height =
        x == std::string::npos ? std::nullopt : ParseWholeNumber(text.substr(x + 1));
    if (!width || !height || *width < 1 || *height < 1 || *width > Image::kMaxSide ||
        *height > Image::kMaxSide) {
        throw UsageError("--size takes WxH with each side from 1 to " +
                         std::to_string(Image::kMaxSide) + ", not '" + text + "'");
    }
    return {*width, *height};
}

int DelayValue(const std::string& text) {
    const std::optional<int> delay = ParseWholeNumber(text);
    if (!delay) {
        throw UsageError("--delay takes a whole number of milliseconds, not '" + text + "'");
    }
    return *delay;
}

// The range of --delay is checked when the animation is made, as the GIF
// page checks it.
const OptionTable& GifOptionTable() {
    static const OptionTable table = {
        {.name = "-o", .valueName = "OUT.gif"},
        {.name = "--delay",
         .valueName = "MS",
         .kind = OptionValue::Checked,
         .check = [](const std::string& text) { DelayValue(text); },
         .help = "how long each frame shows, 40 to 5000 ms\n(default 500; stored in hundredths)"},
        {.name = "--order",
         .valueName = "forward|backward",
         .kind = OptionValue::Choice,
         .choices = {"forward", "backward"},
         .help = "the pictures in the order given (default) or\nthe other way round"},
        {.name = "--size",
         .valueName = "WxH",
         .kind = OptionValue::Checked,
         .check = [](const std::string& text) { SizeValue(text); },
         .help = "the canvas (default: the largest picture's size)"},
        {.name = "--background",
         .valueName = "COLOR",
         .kind = OptionValue::Colour,
         .help = "the canvas colour, as #RRGGBB or R,G,B\n(default white)"},
        {.name = "--transition",
         .valueName = "KIND",
         .kind = OptionValue::Choice,
         .choices = TransitionKindChoices(),
         .help = "9 in-between frames from each picture to the\nnext, one of:\n" +
                 TransitionKindHelp()},
        {.name = "--optimize",
         .kind = OptionValue::None,
         .help = "store each frame after the first as the\nrectangle that changed, what stays the "
                 "same\ntransparent (a smaller file)"},
    };
    return table;
}

Request ParseGif(const std::vector<std::string>& args) {
    // Any number of operands is accepted here, so an empty list is refused below with its own
    // message.
    const ParsedOptions parsed = ParseOptions(args, {&GifOptionTable()}, kAnyNumberOfOperands);
    Request request;
    request.pictures = parsed.operands();
    if (const std::optional<std::string> delay = parsed.text("--delay")) {
        request.delayMs = DelayValue(*delay);
    }
    // --order's choices are indexed forward 0 and backward 1, with forward as the default index.
    request.backward = parsed.choice("--order", 0) == 1;
    if (const std::optional<std::string> size = parsed.text("--size")) {
        request.size = SizeValue(*size);
    }
    request.background = parsed.colour("--background", request.background);
    if (const std::optional<std::string> transition = parsed.text("--transition")) {
        request.transition = TransitionKindFromName(*transition);
    }
    request.optimise = parsed.has("--optimize");
    // Missing pictures are reported before a missing -o.
    if (request.pictures.empty()) {
        throw UsageError("missing IMAGES");
    }
    request.output = parsed.required("-o");
    return request;
}

// The pictures in output order. Every one is read before the canvas is made,
// so one that cannot be read (missing, damaged, or declaring more pixels than
// its data can hold) is refused before anything of the canvas's size exists,
// and the canvas is no larger than pictures that were read. Without a size
// given, the canvas is the largest width by the largest height. Pictures read
// are kept up to a total beyond which the rest are read again in their turn.
class PictureSource {
public:
    PictureSource(const Request& request, ProgressBar& progress) {
        // The paths are reversed here for backward order, so every index used afterwards is
        // already in output order.
        for (const std::string& path : request.pictures) {
            paths_.push_back(path);
        }
        if (request.backward) {
            std::reverse(paths_.begin(), paths_.end());
        }
        kept_.resize(paths_.size());
        progress.start(paths_.size(), "pictures");
        // The running total counts every picture read, kept or not, so once it passes kKeepBytes
        // no later picture is kept, however small. With pictures of 40, 30 and 10 MiB, only the
        // first is kept.
        std::uint64_t keptBytes = 0;
        for (std::size_t i = 0; i < paths_.size(); ++i) {
            Image picture = ReadImageFile(paths_[i]);
            // The default canvas is the largest width by the largest height, which may come from
            // different pictures: 800x600 and 640x900 give 800x900.
            size_.first = std::max(size_.first, picture.width());
            size_.second = std::max(size_.second, picture.height());
            keptBytes += picture.byteCount();
            if (keptBytes <= kKeepBytes) {
                kept_[i] = std::move(picture);
            }
            progress.set(i + 1);
        }
        progress.finish();
        // A requested size replaces the computed one only after every picture has been read, so an
        // unreadable picture still fails first.
        if (request.size) {
            size_ = *request.size;
        }
    }

    int count() const { return static_cast<int>(paths_.size()); }
    std::pair<int, int> size() const { return size_; }

    // Picture `index` drawn at (0, 0) on a canvas of the background.
    Image composed(std::size_t index, Rgb background) {
        // A kept picture is moved out and its slot cleared, freeing it after use. One not kept, or
        // asked for again, is read from its path.
        Image picture = kept_[index] ? std::move(*kept_[index]) : ReadImageFile(paths_[index]);
        kept_[index].reset();
        // A picture already of the canvas size is returned as it is, skipping the canvas and the
        // copy.
        if (picture.width() == size_.first && picture.height() == size_.second) {
            return picture;
        }
        Image canvas(size_.first, size_.second);
        // fill takes blue, green and red in that order, hence the reversed fields.
        canvas.fill(background.blue, background.green, background.red);
        CopyRect(picture, 0, 0, picture.width(), picture.height(), canvas, 0, 0);
        return canvas;
    }

private:
    // 64 MiB of decoded pictures.
    static constexpr std::uint64_t kKeepBytes = std::uint64_t{64} << 20;

    std::vector<std::filesystem::path> paths_;
    std::vector<std::optional<Image>> kept_;
    std::pair<int, int> size_{0, 0};
};

int RunGif(const std::vector<std::string>& args, Context& context) {
    const Request request = ParseGif(args);
    // The delay is checked before any picture is read, so a bad --delay fails at once.
    if (const auto problem = GifDelayProblem(request.delayMs)) {
        throw Error(*problem);
    }
    const int delay = GifDelayHundredths(request.delayMs);
    const InterruptFlag interrupt;
    PictureSource pictures(request, context.progress);
    const auto [width, height] = pictures.size();
    // The number of in-between frames for each pair of pictures, or zero without a transition.
    const int steps = request.transition ? kTransitionSteps - 1 : 0;
    // n pictures have n - 1 pairs, so 3 pictures with 9 steps give 3 + 2 * 9 = 21 frames, the
    // count the progress uses.
    const int total = pictures.count() + (pictures.count() - 1) * steps;

    // Without a transition each canvas goes to the encoder as it is: the
    // pictures of the canvas's size held are the one being encoded and the
    // next one being drawn. A transition also holds the one before and the
    // background.
    AnimatedGifEncoder encoder(width, height, {.optimise = request.optimise});
    context.progress.start(static_cast<std::uint64_t>(total), "gif");
    if (!request.transition) {
        for (int i = 0; i < pictures.count(); ++i) {
            interrupt.throwIfRaised(request.output);
            encoder.add(pictures.composed(static_cast<std::size_t>(i), request.background), delay);
            context.progress.advance();
        }
    } else {
        Image blank(width, height);
        blank.fill(request.background.blue, request.background.green, request.background.red);
        // Empty until the first picture, and used only from the second picture on.
        Image previous;
        for (int i = 0; i < pictures.count(); ++i) {
            interrupt.throwIfRaised(request.output);
            Image current = pictures.composed(static_cast<std::size_t>(i), request.background);
            if (i > 0) {
                // Each pair starts from a copy of the earlier picture. RenderTransitionStep then
                // updates step in place, and randomTotal is reset for every pair.
                Image step = previous;
                int randomTotal = 0;
                for (int s = 1; s <= steps; ++s) {
                    RenderTransitionStep(*request.transition, s, previous, current, blank, step,
                                         randomTotal);
                    encoder.add(step, delay);
                    context.progress.advance();
                }
            }
            encoder.add(current, delay);
            context.progress.advance();
            // The picture just encoded becomes the start of the next transition, and moving it
            // avoids a copy.
            previous = std::move(current);
        }
    }
    Bytes gif = encoder.finish();
    // Checked again after encoding, so an interrupt during the last frames still leaves no file.
    interrupt.throwIfRaised(request.output);
    WriteBytesToFile(request.output, gif);
    context.progress.finish();
    // frameCount is read from the encoder after finish.
    context.out << request.output << ": " << encoder.frameCount() << " frames, " << width << " x "
                << height << '\n';
    return kExitOk;
}

}  // namespace

Subcommand MakeGifSubcommand() {
    return {"gif", "Make an animated GIF of pictures",
            "IMAGES... -o OUT.gif [--delay MS] [--order forward|backward] [--size WxH] "
            "[--background COLOR] [--transition KIND] [--optimize]",
            "Reads the pictures (any format `reelwright convert` reads) and writes them as the "
            "frames of "
            "an animated GIF that repeats forever, each drawn at the top left of a canvas of "
            "the background colour. Every frame has its own palette of 256 colours: the 20 "
            "system colours and 236 chosen for it. Ctrl+C (SIGINT), SIGTERM and SIGHUP abandon "
            "the animation before OUT is written.\n\n" +
                OptionsHelp(GifOptionTable()),
            RunGif};
}

}  // namespace rw::cli
