#include "cli/edit_subcommand.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/format_options.h"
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

constexpr std::array<std::string_view, 10> kFilterNames = {
    "none",     "triangle", "hermite", "bell",   "bspline",
    "lanczos3", "mitchell", "nearest", "linear", "fastlinear"};

// `count` whole numbers separated by `separator`, each within [low, high].
std::vector<int> NumberList(const std::string& option, const std::string& text, char separator,
                            std::size_t count, int low, int high, const std::string& shape) {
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
    if (!value || *value < low || *value > high) {
        throw UsageError(option + " takes a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not '" + text + "'");
    }
    return *value;
}

struct Request {
    std::optional<std::string> input;
    std::optional<std::string> output;
    std::vector<Operation> operations;
    ResampleFilter filter = ResampleFilter::Lanczos3;
    bool antialias = false;
    Rgb background{255, 255, 255};
    OutputOptions options;
};

Request ParseEdit(const std::vector<std::string>& args) {
    Request request;
    // Resizes and rotations read the filter, antialias and background given
    // anywhere on the line, so these are taken first.
    std::vector<std::pair<std::string, std::string>> steps;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // --filter names the resampling filter here, not the PNG row filter.
        if (arg != "--filter" && arg != "--background" && request.options.take(args, i)) {
            continue;
        }
        if (arg == "-o") {
            request.output = NextValue(args, i);
        } else if (arg == "--filter") {
            const std::string& name = NextValue(args, i);
            const auto found = std::find(kFilterNames.begin(), kFilterNames.end(), name);
            if (found == kFilterNames.end()) {
                throw UsageError(
                    "--filter is one of none, triangle, hermite, bell, bspline, "
                    "lanczos3, mitchell, nearest, linear, fastlinear, not '" +
                    name + "'");
            }
            request.filter = static_cast<ResampleFilter>(found - kFilterNames.begin());
        } else if (arg == "--antialias") {
            request.antialias = true;
        } else if (arg == "--background") {
            request.background = ColourOptionValue(arg, NextValue(args, i));
        } else if (arg == "--equalize" || arg == "--negative") {
            steps.emplace_back(arg, "");
        } else if (arg == "--resize" || arg == "--crop" || arg == "--rotate" || arg == "--flip" ||
                   arg == "--contrast" || arg == "--brightness" || arg == "--rgb" ||
                   arg == "--hsv" || arg == "--hsl") {
            steps.emplace_back(arg, NextValue(args, i));
        } else if (arg.starts_with('-') && arg != "-") {
            throw UsageError("unknown option '" + arg + "'");
        } else if (!request.input) {
            request.input = arg;
        } else {
            throw UsageError("unexpected argument '" + arg + "'");
        }
    }

    for (const auto& [option, text] : steps) {
        if (option == "--resize") {
            const std::vector<int> size = NumberList(option, text, 'x', 2, 0, 9999, "WxH");
            const ResampleFilter filter = request.filter;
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
            const int degrees = OneNumber(option, text, -360, 360);
            const bool antialias = request.antialias;
            const Rgb background = request.background;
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
    if (!request.input) {
        throw UsageError("missing IN");
    }
    if (!request.output) {
        throw UsageError("missing -o OUT.EXT");
    }
    return request;
}

int RunEdit(const std::vector<std::string>& args, Context& context) {
    Request request = ParseEdit(args);
    const OutputFormat format = OutputFormatOfOption(*request.output);
    const SaveParams params = request.options.paramsFor(format);
    Image image = ReadImageFile(*request.input);
    for (const Operation& operation : request.operations) {
        image = operation(std::move(image));
    }
    WriteBytesToFile(*request.output,
                     EncodeOutputImage(image, format, request.options.dpi(), params));
    context.out << *request.output << ": " << image.width() << " x " << image.height() << '\n';
    return kExitOk;
}

}  // namespace

Subcommand MakeEditSubcommand() {
    return {"edit", "Change a picture as the Image Editor page does",
            "IN -o OUT.EXT [OPERATIONS] [OPTIONS]",
            "Reads IN, applies the operations in the order given and writes OUT in the format "
            "its extension names.\n\n"
            "Operations:\n"
            "  --resize WxH                resize (0 keeps that side) with --filter\n"
            "  --crop L,T,W,H              keep that rectangle (clipped to the picture; one\n"
            "                              wholly outside it is an error)\n"
            "  --rotate DEG                turn counter-clockwise (-360 to 360), with\n"
            "                              --antialias and --background COLOR (default white)\n"
            "  --flip h|v                  mirror left to right (h) or top to bottom (v)\n"
            "  --equalize                  equalise the luminance\n"
            "  --negative                  invert every channel\n"
            "  --contrast C                -100 (flat) to 100\n"
            "  --brightness B              -255 to 255\n"
            "  --rgb R,G,B                 add to each channel, -255 to 255\n"
            "  --hsv H,S,V                 shift hue (-180 to 180), saturation, value (-100 to "
            "100)\n"
            "  --hsl H,S,L                 shift hue, saturation, lightness\n"
            "  --filter NAME               none, triangle, hermite, bell, bspline, lanczos3\n"
            "                              (default), mitchell, nearest, linear, fastlinear\n"
            "                              (so PNG's row filter cannot be chosen here)\n"
            "  --background COLOR          what a rotation uncovers (so the writers' background\n"
            "                              parameter cannot be set here)\n\n" +
                OutputOptionsHelp(),
            RunEdit};
}

}  // namespace rw::cli
