#include "cli/avi_subcommand.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/format_options.h"
#include "cli/interrupt_flag.h"
#include "core/base/error.h"
#include "core/base/file_extension.h"
#include "core/base/whole_number.h"
#include "core/codecs/image_readers.h"
#include "media/avi/images_avi.h"

namespace rw::cli {
namespace {

namespace fs = std::filesystem;

// The picture files a folder gives: those of the "All graphics" filter.
constexpr std::array<std::string_view, 15> kSeriesExtensions = {
    ".tif", ".tiff", ".gif", ".jpg", ".jpeg", ".jpe", ".pcx", ".bmp",
    ".dib", ".rle",  ".ico", ".cur", ".png",  ".wmf", ".emf",
};

constexpr int kMaxRate = 30;
constexpr int kMaxSide = 10000;

struct AviRequest {
    std::vector<std::string> inputs;
    std::string output;
    int framesPerSecond = 10;
    std::optional<std::pair<int, int>> size;
    Rgb background{255, 255, 255};
};

int RateValue(const std::string& text) {
    const std::optional<int> rate = ParseWholeNumber(text);
    if (!rate || *rate < 1 || *rate > kMaxRate) {
        throw UsageError("--fps takes a whole number from 1 to " + std::to_string(kMaxRate) +
                         ", not '" + text + "'");
    }
    return *rate;
}

std::pair<int, int> SizeValue(const std::string& text) {
    const std::size_t x = text.find_first_of("xX");
    const std::optional<int> width = x == std::string::npos
                                         ? std::nullopt
                                         : ParseWholeNumber(std::string_view(text).substr(0, x));
    const std::optional<int> height = x == std::string::npos
                                          ? std::nullopt
                                          : ParseWholeNumber(std::string_view(text).substr(x + 1));
    const auto inRange = [](const std::optional<int>& side) {
        return side && *side >= 1 && *side <= kMaxSide;
    };
    if (!inRange(width) || !inRange(height)) {
        throw UsageError("--size takes WIDTHxHEIGHT, each from 1 to " + std::to_string(kMaxSide) +
                         ", not '" + text + "'");
    }
    return {*width, *height};
}

AviRequest ParseAvi(const std::vector<std::string>& args) {
    AviRequest request;
    std::optional<std::string> output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-o") {
            output = NextValue(args, i);
        } else if (arg == "--fps") {
            request.framesPerSecond = RateValue(NextValue(args, i));
        } else if (arg == "--size") {
            request.size = SizeValue(NextValue(args, i));
        } else if (arg == "--background") {
            request.background = ColourOptionValue(arg, NextValue(args, i));
        } else if (arg.starts_with('-') && arg != "-") {
            throw UsageError("unknown option '" + arg + "'");
        } else {
            request.inputs.push_back(arg);
        }
    }
    if (request.inputs.empty()) {
        throw UsageError("missing pictures or a folder of pictures");
    }
    if (!output) {
        throw UsageError("missing -o OUT.avi");
    }
    request.output = std::move(*output);
    return request;
}

bool IsSeriesPicture(const fs::directory_entry& entry) {
    std::error_code ec;
    if (!entry.is_regular_file(ec)) {
        return false;
    }
    const std::string extension = LowerCaseExtension(entry.path());
    return std::find(kSeriesExtensions.begin(), kSeriesExtensions.end(), extension) !=
           kSeriesExtensions.end();
}

// A folder's pictures in name order, a file as it is.
std::vector<fs::path> SeriesFiles(const std::vector<std::string>& inputs) {
    std::vector<fs::path> files;
    for (const std::string& input : inputs) {
        std::error_code ec;
        if (!fs::is_directory(input, ec)) {
            files.emplace_back(input);
            continue;
        }
        std::vector<fs::path> pictures;
        for (fs::directory_iterator it(input, ec), end; !ec && it != end; it.increment(ec)) {
            if (IsSeriesPicture(*it)) {
                pictures.push_back(it->path());
            }
        }
        if (ec) {
            throw Error("Cannot read the folder " + input + ": " + ec.message());
        }
        media::SortSeriesNames(pictures);
        files.insert(files.end(), pictures.begin(), pictures.end());
    }
    return files;
}

// Reads every picture before the movie is begun, so that one that cannot be
// read (missing, damaged, or declaring more pixels than its data can hold)
// is refused before a frame of any size exists. Returns the largest width
// and the largest height among them.
std::pair<int, int> CheckedLargestSize(const std::vector<fs::path>& files, ProgressBar& progress,
                                       const InterruptFlag& interrupt, const std::string& output) {
    std::pair<int, int> size{1, 1};
    progress.start(files.size(), "pictures");
    for (std::size_t k = 0; k < files.size(); ++k) {
        interrupt.throwIfRaised(output);
        const Image picture = ReadImageFile(files[k]);
        size.first = std::max(size.first, picture.width());
        size.second = std::max(size.second, picture.height());
        progress.set(k + 1);
    }
    progress.finish();
    return size;
}

int RunAvi(const std::vector<std::string>& args, Context& context) {
    const AviRequest request = ParseAvi(args);
    const InterruptFlag interrupt;
    const std::vector<fs::path> files = SeriesFiles(request.inputs);
    const std::pair<int, int> largest =
        CheckedLargestSize(files, context.progress, interrupt, request.output);
    const std::pair<int, int> size = request.size ? *request.size : largest;
    media::ImagesAviSettings settings;
    settings.width = size.first;
    settings.height = size.second;
    settings.background = request.background;
    settings.framesPerSecond = request.framesPerSecond;

    context.progress.start(files.size(), "avi");
    // Thrown out of the writer, the interrupt drops the movie being written.
    const int frames = media::WriteImagesAvi(files, request.output, settings, [&](int index) {
        interrupt.throwIfRaised(request.output);
        context.progress.set(static_cast<std::uint64_t>(index));
    });
    context.progress.set(files.size());
    context.progress.finish();
    context.out << request.output << ": " << frames << " frames, " << settings.width << " x "
                << settings.height << ", " << settings.framesPerSecond << " frames/s\n";
    return kExitOk;
}

}  // namespace

Subcommand MakeAviSubcommand() {
    return {
        "avi", "Make an AVI movie of a series of pictures",
        "DIR_OR_PICTURES... -o OUT.avi [--fps N] [--size WxH] [--background COLOR]",
        "Writes the pictures as the frames of an AVI movie in MS Video 1, as the image "
        "series window does. A folder gives its pictures (.tif, .tiff, .gif, .jpg, .jpeg, "
        ".jpe, .pcx, .bmp, .dib, .rle, .ico, .cur, .png, .wmf, .emf, case ignored) sorted by "
        "name with case ignored (img10 before img2); pictures named on the command line "
        "keep their order. Each picture is drawn unscaled at the top-left of a frame of the "
        "background colour, cut at the right and bottom when larger. Every picture is read "
        "before the movie is begun: one that is missing or cannot be read is an error and "
        "nothing is written. A file that has gone by the time its turn comes is skipped; "
        "one that cannot be read then ends the movie and nothing is written, as do Ctrl+C "
        "(SIGINT), SIGTERM and SIGHUP. OUT cannot be one of the pictures. An existing OUT is "
        "renamed to OUT with the extension .bak once the movie is complete, unless that name is "
        "taken.\n\n"
        "  --fps N                     frames per second, 1 to 30 (default 10)\n"
        "  --size WxH                  the frame size, each side 1 to 10000 (default: the\n"
        "                              largest picture's width and largest height)\n"
        "  --background COLOR          the colour around the pictures, as #RRGGBB or\n"
        "                              R,G,B (default white)",
        RunAvi};
}

}  // namespace rw::cli
