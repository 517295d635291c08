#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/codecs/format_parameters.h"
#include "core/codecs/output_format.h"
#include "core/codecs/picture_encoders.h"
#include "core/codecs/save_params.h"
#include "core/image/image.h"

namespace rw {

// The format whose extension the path has (case ignored; ".jpeg" and ".jpe"
// name JPEG, ".tiff" TIFF); none for any other.
std::optional<OutputFormat> OutputFormatOfPath(const std::filesystem::path& path);

// The file a picture becomes in `format`, with that format's save parameters
// (checked with CheckSaveParams) and the resolution in dots per inch.
Bytes EncodeOutputImage(const Image& image, OutputFormat format, int dpi, const SaveParams& params);

// The output file of a base path: the base with the format's extension added
// (a caption such as "clip.avi[0.00.05,20]" keeps its dots).
std::filesystem::path OutputFilePath(const std::string& basePath, OutputFormat format);

// The question asked before an existing file is replaced.
std::string ReplaceQuestion(const std::filesystem::path& path);

// Writes the picture to OutputFilePath(basePath, format). When that file
// exists, `confirmReplace` gets ReplaceQuestion and a "no" skips the write.
// Returns whether the file was written; throws rw::Error when writing fails.
bool WriteOutputImage(const Image& image, OutputFormat format, int dpi, const SaveParams& params,
                      const std::string& basePath,
                      const std::function<bool(const std::string& question)>& confirmReplace);

}  // namespace rw
