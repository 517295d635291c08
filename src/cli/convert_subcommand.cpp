/*
 * Implements the convert subcommand. It takes one input operand and a required -o path, plus the
 * shared output options. It reads the input as an image, encodes it in the format that the
 * output's extension names, and writes the bytes to that path. The help text lists whatever
 * extensions the image readers report. A summary line with the output path, the picture's size and
 * the format's name goes to the context's output stream.
 */
#include "cli/convert_subcommand.h"

#include <optional>
#include <string>

#include "cli/format_options.h"
#include "cli/options.h"
#include "core/base/write_bytes.h"
#include "core/codecs/image_readers.h"
#include "core/codecs/output_writer.h"

namespace rw::cli {
namespace {

std::string ReadableExtensions() {
    std::string list;
    for (const std::string_view extension : ImageReaderExtensions()) {
        // The separator goes only between entries, so two extensions give "a, b" with no leading
        // comma.
        list += (list.empty() ? "" : ", ") + std::string(extension);
    }
    return list;
}

const OptionTable& ConvertOptionTable() {
    static const OptionTable table = {{.name = "-o", .valueName = "OUT.EXT"}};
    return table;
}

int RunConvert(const std::vector<std::string>& args, Context& context) {
    const ParsedOptions parsed =
        ParseOptions(args, {&ConvertOptionTable(), &OutputOptionTable()}, 1);
    if (parsed.operands().empty()) {
        throw UsageError("missing IN");
    }
    const std::string& input = parsed.operands().front();
    const std::string output = parsed.required("-o");
    const OutputOptions options(parsed);
    // The format and its parameters are worked out before ReadImageFile, so any error they raise
    // comes before the input is read.
    const OutputFormat format = OutputFormatOfOption(output);
    const SaveParams params = options.paramsFor(format);

    const Image image = ReadImageFile(input);
    WriteBytesToFile(output, EncodeOutputImage(image, format, options.dpi(), params));
    context.out << output << ": " << image.width() << " x " << image.height() << ", "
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
