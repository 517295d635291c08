/*
 * Implements the edit subcommand. It turns the operation options into a list of image-to-image
 * functions, in the order they are written, then reads the input. The image passes through each
 * function in turn, and the result is written in the format of the output's extension. The whole
 * line is parsed before any operation is built, so --filter, --antialias and --background apply to
 * every resize or rotation wherever they appear. Every value is also checked before the input file
 * is read. Errors that depend on the picture itself, such as a crop outside it, arise only when
 * the operations run.
 */
#include "cli/edit_subcommand.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/format_options.h"
#include "cli/options.h"
#include "core/base/error.h"
#include "core/base/whole_number.h"
#include "core/base/write_bytes.h"
#include "core/codecs/image_readers.h"
#include "core/codecs/output_writer.h"
#include "core/ops/auto_equalize.h"
#include "core/ops/colour_shifts.h"
#include "core/ops/crop_flip.h"
#include "core/ops/pixel_maps.h"
#include "core/ops/resample_image.h"
#include "core/ops/rotate_image.h"

namespace rw::cli {
namespace {

using Operation = std::function<Image(Image)>;

// ParseEdit casts a name's position straight to ResampleFilter, so this order must match that
// enumeration's values.
constexpr std::array<std::string_view, 10> kFilterNames = {
    "none",     "triangle", "hermite", "bell",   "bspline",
    "lanczos3", "mitchell", "nearest", "linear", "fastlinear"};

// `count` whole numbers separated by `separator`, each within [low, high].
std::vector<int> NumberList(const std::string& option, const std::string& text, char separator,
                            std::size_t count, int low, int high, const std::string& shape) {
    // Splits on separator and parses each piece. A piece that is unparsable or out of range clears
    // the list, so the count check below throws. With 'x' and count 2, "640x480" gives {640, 480},
    // while "640x480x1" gives three values and fails the count.
    std::vector<int> values;
    std::string_view rest = text;
    while (true) {
        const std::size_t at = rest.find(separator);
        const std::optional<int> value = ParseWholeNumber(rest.substr(0, at));
        if (!value || *value < low || *value > high) {
            values.clear();
            break;
        }
        values.push_back(*value);
        if (at == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(at + 1);
    }
    if (values.size() != count) {
        throw UsageError(option + " takes " + shape + " with each number from " +
                         std::to_string(low) + " to " + std::to_string(high) + ", not '" + text +
                         "'");
    }
    return values;
}

int OneNumber(const std::string& option, const std::string& text, int low, int high) {
    const std::optional<int> value = ParseWholeNumber(text);
    // Rejects both unparsable text and a number outside [low, high], with the allowed range in the
    // message.
    if (!value || *value < low || *value > high) {
        throw UsageError(option + " takes a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not '" + text + "'");
    }
    return *value;
}

// Everything RunEdit needs, with each operation already bound to its checked values.
struct Request {
    std::string input;
    std::string output;
    std::vector<Operation> operations;
    OutputOptions options;
};

// The operations, applied in the order given, each time it is given; their
// values are read once the whole command line has been.
const OptionTable& EditOperationTable() {
    static const OptionTable table = {
        {.name = "--resize",
         .valueName = "WxH",
         .help = "resize (0 keeps that side) with --filter"},
        {.name = "--crop",
         .valueName = "L,T,W,H",
         .help =
             "keep that rectangle (clipped to the picture; one\nwholly outside it is an error)"},
        {.name = "--rotate",
         .valueName = "DEG",
         .help = "turn counter-clockwise (-360 to 360), with\n--antialias and --background COLOR "
                 "(default white)"},
        {.name = "--flip",
         .valueName = "h|v",
         .help = "mirror left to right (h) or top to bottom (v)"},
        {.name = "--equalize", .kind = OptionValue::None, .help = "equalise the luminance"},
        {.name = "--negative", .kind = OptionValue::None, .help = "invert every channel"},
        {.name = "--contrast", .valueName = "C", .help = "-100 (flat) to 100"},
        {.name = "--brightness", .valueName = "B", .help = "-255 to 255"},
        {.name = "--rgb", .valueName = "R,G,B", .help = "add to each channel, -255 to 255"},
        {.name = "--hsv",
         .valueName = "H,S,V",
         .help = "shift hue (-180 to 180), saturation, value (-100 to 100)"},
        {.name = "--hsl", .valueName = "H,S,L", .help = "shift hue, saturation, lightness"},
    };
    return table;
}

// What the resizes and rotations read, given anywhere on the line. --filter
// names the resampling filter and --background what a rotation uncovers, not
// the output options of those names.
const OptionTable& EditSettingTable() {
    static const OptionTable table = {
        {.name = "-o", .valueName = "OUT.EXT"},
        {.name = "--filter",
         .valueName = "NAME",
         .kind = OptionValue::Choice,
         .choices = {kFilterNames.begin(), kFilterNames.end()},
         .help = "none, triangle, hermite, bell, bspline, lanczos3\n(default), mitchell, nearest, "
                 "linear, fastlinear\n(so PNG's row filter cannot be chosen here)"},
        {.name = "--antialias", .kind = OptionValue::None},
        {.name = "--background",
         .valueName = "COLOR",
         .kind = OptionValue::Colour,
         .help = "what a rotation uncovers (so the writers' background\nparameter cannot be set "
                 "here)"},
    };
    return table;
}

Request ParseEdit(const std::vector<std::string>& args) {
    const ParsedOptions parsed =
        ParseOptions(args, {&EditOperationTable(), &EditSettingTable(), &OutputOptionTable()}, 1);
    // choice gives the index of the chosen name within kFilterNames. When --filter is absent it
    // gives Lanczos3's value.
    const auto filter = static_cast<ResampleFilter>(
        parsed.choice("--filter", static_cast<std::size_t>(ResampleFilter::Lanczos3)));
    const bool antialias = parsed.has("--antialias");
    // White when --background is absent.
    const Rgb background = parsed.colour("--background", Rgb{255, 255, 255});
    Request request;
    // given() keeps the options in command-line order, so a repeated operation is added once per
    // occurrence. Entries from the settings and output tables are skipped.
    for (const ParsedOptions::Given& given : parsed.given()) {
        // Tables are told apart by the address of their static instance.
        if (given.table != &EditOperationTable()) {
            continue;
        }
        const std::string& option = given.definition->name;
        const std::string& text = given.value;
        if (option == "--resize") {
            // Each side runs from 0 to 9999. The option's help says 0 keeps that side, as in
            // --resize 800x0.
            const std::vector<int> size = NumberList(option, text, 'x', 2, 0, 9999, "WxH");
            request.operations.push_back(
                [=](Image image) { return ResampleImage(image, size[0], size[1], filter); });
        } else if (option == "--crop") {
            const std::vector<int> r = NumberList(option, text, ',', 4, 0, 9999, "L,T,W,H");
            request.operations.push_back([=](Image image) {
                // A rectangle that misses the picture would crop nothing at all.
                if (r[2] > 0 && r[3] > 0 &&
                    !CropOverlapsPicture(image.width(), image.height(), r[0], r[1], r[2], r[3])) {
                    throw Error("The crop " + text + " lies outside the picture of " +
                                std::to_string(image.width()) + " x " +
                                std::to_string(image.height()) + " pixels.");
                }
                return CropImage(image, r[0], r[1], r[2], r[3]);
            });
        } else if (option == "--rotate") {
            // Degrees run from -360 to 360. antialias and background were read before the loop, so
            // their values apply wherever they appear on the line.
            const int degrees = OneNumber(option, text, -360, 360);
            request.operations.push_back(
                [=](Image image) { return RotateImage(image, degrees, antialias, background); });
        } else if (option == "--flip") {
            if (text != "h" && text != "v") {
                throw UsageError("--flip is h or v, not '" + text + "'");
            }
            const FlipDirection direction =
                text == "h" ? FlipDirection::Horizontal : FlipDirection::Vertical;
            request.operations.push_back([=](Image image) { return FlipImage(image, direction); });
        } else if (option == "--equalize") {
            request.operations.push_back([](Image image) {
                AutoEqualize(image);
                return image;
            });
        } else if (option == "--negative") {
            request.operations.push_back([](Image image) {
                NegativeImage(image);
                return image;
            });
        } else if (option == "--contrast") {
            const int c = OneNumber(option, text, -100, 100);
            request.operations.push_back([=](Image image) {
                ContrastImage(image, c);
                return image;
            });
        } else if (option == "--brightness") {
            const int b = OneNumber(option, text, -255, 255);
            request.operations.push_back([=](Image image) {
                ShiftRGB(image, b, b, b);
                return image;
            });
        } else if (option == "--rgb") {
            const std::vector<int> d = NumberList(option, text, ',', 3, -255, 255, "R,G,B");
            request.operations.push_back([=](Image image) {
                ShiftRGB(image, d[0], d[1], d[2]);
                return image;
            });
        } else {
            // --hsv and --hsl: hue -180 to 180, the other two -100 to 100.
            const std::vector<int> d = NumberList(option, text, ',', 3, -180, 180, "H,S,L");
            if (d[1] < -100 || d[1] > 100 || d[2] < -100 || d[2] > 100) {
                throw UsageError(option +
                                 " takes the hue from -180 to 180 and the others from "
                                 "-100 to 100, not '" +
                                 text + "'");
            }
            const bool hsv = option == "--hsv";
            request.operations.push_back([=](Image image) {
                (hsv ? ShiftHSV : ShiftHSL)(image, d[0], d[1], d[2]);
                return image;
            });
        }
    }
    // IN and -o are checked only after the operations. A bad operation value is therefore reported
    // before a missing IN.
    if (parsed.operands().empty()) {
        throw UsageError("missing IN");
    }
    request.input = parsed.operands().front();
    request.output = parsed.required("-o");
    request.options = OutputOptions(parsed);
    return request;
}

int RunEdit(const std::vector<std::string>& args, Context& context) {
    Request request = ParseEdit(args);
    const OutputFormat format = OutputFormatOfOption(request.output);
    const SaveParams params = request.options.paramsFor(format);
    Image image = ReadImageFile(request.input);
    for (const Operation& operation : request.operations) {
        // The image is moved into each operation and replaced by its result. A throwing operation,
        // such as an outside crop, ends the command before anything is written.
        image = operation(std::move(image));
    }
    WriteBytesToFile(request.output,
                     EncodeOutputImage(image, format, request.options.dpi(), params));
    context.out << request.output << ": " << image.width() << " x " << image.height() << '\n';
    return kExitOk;
}

}  // namespace

Subcommand MakeEditSubcommand() {
    return {"edit", "Change a picture as the Image Editor page does",
            "IN -o OUT.EXT [OPERATIONS] [OPTIONS]",
            "Reads IN, applies the operations in the order given and writes OUT in the format "
            "its extension names.\n\n"
            "Operations:\n" +
                OptionsHelp(EditOperationTable()) + OptionsHelp(EditSettingTable()) + "\n" +
                OutputOptionsHelp(),
            RunEdit};
}

}  // namespace rw::cli
