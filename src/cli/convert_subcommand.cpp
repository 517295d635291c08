#include "cli/convert_subcommand.h"

#include <optional>
#include <string>

#include "cli/format_options.h"
#include "core/base/write_bytes.h"
#include "core/codecs/image_readers.h"
#include "core/codecs/output_writer.h"

namespace rw::cli {
namespace {

std::string ReadableExtensions() {
    std::string list;
    for (const std::string_view extension : ImageReaderExtensions()) {
        list += (list.empty() ? "" : ", ") + std::string(extension);
    }
    return list;
}

int RunConvert(const std::vector<std::string>& args, Context& context) {
    std::optional<std::string> input;
    std::optional<std::string> output;
    OutputOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options.take(args, i)) {
            continue;
        }
        if (arg == "-o") {
            output = NextValue(args, i);
        } else if (arg.starts_with('-') && arg != "-") {
            throw UsageError("unknown option '" + arg + "'");
        } else if (!input) {
            input = arg;
        } else {
            throw UsageError("unexpected argument '" + arg + "'");
        }
    }
    if (!input) {
        throw UsageError("missing IN");
    }
    if (!output) {
        throw UsageError("missing -o OUT.EXT");
    }
    const OutputFormat format = OutputFormatOfOption(*output);
    const SaveParams params = options.paramsFor(format);

    const Image image = ReadImageFile(*input);
    WriteBytesToFile(*output, EncodeOutputImage(image, format, options.dpi(), params));
    context.out << *output << ": " << image.width() << " x " << image.height() << ", "
                << DescribeOutputFormat(format).name << '\n';
    return kExitOk;
}

}  // namespace

Subcommand MakeConvertSubcommand() {
    return {"convert", "Write a picture file in another format", "IN -o OUT.EXT [OPTIONS]",
            "Reads IN (" + ReadableExtensions() +
                ") and writes it as OUT, whose extension names the format: .bmp, .jpg, .gif, "
                ".tif, .pcx, .png, .tga, .wbmp, .ps or .pdf. Each format starts with the values "
                "shown as defaults below; the options change them.\n\n" +
                OutputOptionsHelp(),
            RunConvert};
}

}  // namespace rw::cli
