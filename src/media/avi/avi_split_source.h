#pragma once

// The source side of AviSplitter: an AVI file opened for its packets as
// stored, and what it tells about its own completeness. Private to the media
// sources.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/codecs/avi_index_check.h"
#include "media/base/ffmpeg_handles.h"

namespace rw::media {

// Media times in 100 ns units.
inline constexpr AVRational kHundredNanoseconds{1, 10'000'000};

// The file under a source read through patched bytes; declared before the
// format context that reads through it, so that it goes after it.
struct PatchedFileReader;
struct PatchedFileReaderDeleter {
    void operator()(PatchedFileReader* reader) const;
};

struct SplitSource {
    std::unique_ptr<PatchedFileReader, PatchedFileReaderDeleter> reader;
    FormatContextPtr format;
    int video = -1;  // the first video stream, -1 when there is none
    int audio = -1;  // the first audio stream, -1 when there is none
};

// Opens `path` with libavformat, its packets coming out exactly as stored (no
// parser joins or splits them) and `interrupt` able to end a blocked read.
// Reads the headers only, decodes nothing. Throws rw::Error naming the file
// when it cannot be read or is not an AVI file.
// With `patches`, the file is read as if those bytes were changed (see
// AviIndexCheck::withoutIndex) and any OpenDML index is ignored.
SplitSource OpenSplitSource(const std::filesystem::path& path, const AVIOInterruptCB& interrupt,
                            const std::vector<BytePatch>& patches = {});

// The source's duration in 100 ns units: the container's when it states one,
// else its longest stream's; 0 when unknown.
std::int64_t SourceDuration(const AVFormatContext& format);

// Whether one of the file's top-level RIFF chunks ('AVI ', then 'AVIX' for
// large files) claims more bytes than the file holds: the file was cut short.
bool RiffChunksPassTheEnd(const std::filesystem::path& path);

}  // namespace rw::media
