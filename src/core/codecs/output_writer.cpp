/*
 * Picks an output format from a path's extension, encodes a picture with that format's encoder,
 * and writes it beside a base path, asking first when the file already exists. WriteOutputImage
 * ties the pieces together. OutputFilePath names the file, ReplaceQuestion phrases the prompt for
 * the caller's callback, and EncodeOutputImage checks the save parameters and then dispatches to
 * one encoder per format.
 */
#include "core/codecs/output_writer.h"

#include <system_error>

#include "core/base/error.h"
#include "core/base/file_extension.h"
#include "core/base/write_bytes.h"

namespace rw {

std::optional<OutputFormat> OutputFormatOfPath(const std::filesystem::path& path) {
    const std::string extension = LowerCaseExtension(path);
    // The aliases are tested first because the table holds only one extension per format, so
    // ".jpeg" would otherwise match nothing.
    if (extension == ".jpeg" || extension == ".jpe") {
        return OutputFormat::JPG;
    }
    if (extension == ".tiff") {
        return OutputFormat::TIF;
    }
    // Walks every enumerator and compares table extensions. For example, ".PNG" lowers to ".png"
    // and matches the PNG row.
    for (int i = 0; i < kOutputFormatCount; ++i) {
        const auto format = static_cast<OutputFormat>(i);
        if (DescribeOutputFormat(format).extension == extension) {
            return format;
        }
    }
    return std::nullopt;
}

Bytes EncodeOutputImage(const Image& image, OutputFormat format, int dpi,
                        const SaveParams& params) {
    // Parameters are checked before dispatch, so every encoder below receives parameters that
    // already passed CheckSaveParams.
    CheckSaveParams(format, params);
    switch (format) {
        case OutputFormat::BMP:
            return EncodeBmp(image, dpi, params.depth, params.bmp);
        case OutputFormat::JPG:
            return EncodeJpeg(image, dpi, params.jpeg);
        case OutputFormat::GIF:
            return EncodeGif(image, params.depth, params.gif);
        case OutputFormat::TIF:
            return EncodeTiff(image, dpi, params.depth, params.tiff);
        case OutputFormat::PCX:
            return EncodePcx(image, dpi, params.depth, params.pcx);
        case OutputFormat::PNG:
            return EncodePng(image, dpi, params.depth, params.png);
        case OutputFormat::TGA:
            return EncodeTga(image, params.depth, params.tga);
        // WBMP, PostScript and PDF take no depth or format parameters. GIF and TGA take no dpi.
        case OutputFormat::WBMP:
            return EncodeWbmp(image);
        case OutputFormat::PS:
            return EncodePostScript(image, dpi);
        case OutputFormat::PDF:
            return EncodePdf(image, dpi);
    }
    // Reached only for a value outside the enumerators, since every named one returns above.
    throw Error("Unknown output format " + std::to_string(static_cast<int>(format)));
}

std::filesystem::path OutputFilePath(const std::string& basePath, OutputFormat format) {
    // Plain string concatenation only appends, whereas path::replace_extension would cut the base
    // at its last dot.
    return basePath + std::string(DescribeOutputFormat(format).extension);
}

std::string ReplaceQuestion(const std::filesystem::path& path) {
    return path.string() + " already exists.\r\nDo you want to replace it?";
}

bool WriteOutputImage(const Image& image, OutputFormat format, int dpi, const SaveParams& params,
                      const std::string& basePath,
                      const std::function<bool(const std::string& question)>& confirmReplace) {
    const std::filesystem::path path = OutputFilePath(basePath, format);
    // With the error_code overload, exists does not throw; on an error it reports false, so the
    // write goes ahead without asking.
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && !confirmReplace(ReplaceQuestion(path))) {
        return false;
    }
    // Encoding starts only after any replacement is confirmed, so a declined replace does no
    // encoding work.
    WriteBytesToFile(path, EncodeOutputImage(image, format, dpi, params));
    return true;
}

}  // namespace rw
