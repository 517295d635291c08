/*
 * Implements the avi subcommand, which turns a list of pictures and folders into an AVI movie.
 * ParseAvi turns the arguments into an AviRequest. SeriesFiles expands each folder into its
 * pictures, sorted by name, and keeps named files in their given order. CheckedLargestSize reads
 * every picture once to refuse bad files early and to find the largest width and height. RunAvi
 * picks the frame size from --size or those largest sides, then hands the files to
 * media::WriteImagesAvi with a per-frame callback that checks for interrupts and moves the
 * progress bar, and finally prints a one-line summary.
 */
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
#include "cli/options.h"
#include "cli/size_option.h"
#include "core/base/error.h"
#include "core/base/file_extension.h"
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

// These limits feed both the option table's checks and the help text, so the two cannot disagree.
constexpr int kDefaultRate = 10;
constexpr int kMaxRate = 30;
constexpr int kMaxSide = 10000;

// An empty size means the frame takes the largest picture width and height; the background
// defaults to white.
struct AviRequest {
    std::vector<std::string> inputs;
    std::string output;
    int framesPerSecond = kDefaultRate;
    std::optional<std::pair<int, int>> size;
    Rgb background{255, 255, 255};
};

// Built once on first use; the help strings are made from the same constants that bound the
// values.
const OptionTable& AviOptionTable() {
    static const OptionTable table = {
        {.name = "-o", .valueName = "OUT.avi"},
        {.name = "--fps",
         .valueName = "N",
         .kind = OptionValue::WholeNumber,
         .minimum = 1,
         .maximum = kMaxRate,
         .help = "frames per second, 1 to " + std::to_string(kMaxRate) + " (default " +
                 std::to_string(kDefaultRate) + ")"},
        SizeOption(kMaxSide, "the frame size, each side 1 to " + std::to_string(kMaxSide) +
                                 " (default: the\nlargest picture's width and largest height)"),
        {.name = "--background",
         .valueName = "COLOR",
         .kind = OptionValue::Colour,
         .help = "the colour around the pictures, as #RRGGBB or\nR,G,B (default white)"},
    };
    return table;
}

// The missing-inputs check runs before the required -o, so "avi -o x.avi" reports the missing
// pictures first.
AviRequest ParseAvi(const std::vector<std::string>& args) {
    const ParsedOptions parsed = ParseOptions(args, {&AviOptionTable()}, kAnyNumberOfOperands);
    AviRequest request;
    request.inputs = parsed.operands();
    request.framesPerSecond = parsed.number("--fps", kDefaultRate);
    request.size = GivenSize(parsed, kMaxSide);
    request.background = parsed.colour("--background", request.background);
    if (request.inputs.empty()) {
        throw UsageError("missing pictures or a folder of pictures");
    }
    request.output = parsed.required("-o");
    return request;
}

// The error_code overload makes an entry that cannot be inspected count as not a picture, instead
// of throwing. The extension is lowercased before matching, so ".PNG" matches ".png".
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
    // A path that is not a directory, including one that does not exist, is kept as a file; a
    // missing one then fails when CheckedLargestSize reads it.
    std::vector<fs::path> files;
    for (const std::string& input : inputs) {
        std::error_code ec;
        if (!fs::is_directory(input, ec)) {
            files.emplace_back(input);
            continue;
        }
        std::vector<fs::path> pictures;
        // The loop stops at the first iteration error, and that error is reported below rather
        // than giving a partial folder.
        for (fs::directory_iterator it(input, ec), end; !ec && it != end; it.increment(ec)) {
            if (IsSeriesPicture(*it)) {
                pictures.push_back(it->path());
            }
        }
        if (ec) {
            throw Error("Cannot read the folder " + input + ": " + ec.message());
        }
        // Sorting applies within one folder only: "a.png DIR" gives a.png first, then DIR's sorted
        // pictures.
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
    // Starting at 1 x 1 keeps each side at least 1, even for an empty file list.
    std::pair<int, int> size{1, 1};
    progress.start(files.size(), "pictures");
    for (std::size_t k = 0; k < files.size(); ++k) {
        // The interrupt is checked before each read, so a long checking pass can be stopped
        // between pictures.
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
    // --size replaces the computed size, but every picture is still read above so bad files are
    // still refused.
    const std::pair<int, int> size = request.size ? *request.size : largest;
    media::ImagesAviSettings settings;
    settings.width = size.first;
    settings.height = size.second;
    settings.background = request.background;
    settings.framesPerSecond = request.framesPerSecond;

    // The progress bar is restarted for the writing phase with the same count of files.
    context.progress.start(files.size(), "avi");
    // Thrown out of the writer, the interrupt drops the movie being written.
    const int frames = media::WriteImagesAvi(files, request.output, settings, [&](int index) {
        interrupt.throwIfRaised(request.output);
        context.progress.set(static_cast<std::uint64_t>(index));
    });
    // The bar is set to the full count so it ends complete whatever index the last callback
    // reported.
    context.progress.set(files.size());
    context.progress.finish();
    // frames is what the writer reports, which can be fewer than the files given when some are
    // skipped.
    context.out << request.output << ": " << frames << " frames, " << settings.width << " x "
                << settings.height << ", " << settings.framesPerSecond << " frames/s\n";
    return kExitOk;
}

}  // namespace

// The fields are, in order: name, one-line summary, usage line, details, and runner. The extension
// list in the details repeats kSeriesExtensions by hand.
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
        "taken.\n\n" +
            OptionsHelp(AviOptionTable()),
        RunAvi};
}

}  // namespace rw::cli
