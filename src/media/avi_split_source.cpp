#include "media/avi_split_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "core/base/error.h"
#include "core/base/unique_fd.h"

namespace rw::media {
namespace {

[[noreturn]] void FailOpen(const std::filesystem::path& path, int error) {
    if (error == AVERROR_INVALIDDATA) {
        throw Error(path.string() + " is not an AVI file.");
    }
    std::string reason = FfmpegErrorText(error);
    if (!reason.empty()) {
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    }
    throw Error("Cannot open " + path.string() + ": " + reason);
}

int FirstStreamOf(const AVFormatContext& format, AVMediaType type) {
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        if (format.streams[i]->codecpar->codec_type == type) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

SplitSource OpenSplitSource(const std::filesystem::path& path, const AVIOInterruptCB& interrupt) {
    AVFormatContext* format = avformat_alloc_context();
    if (format == nullptr) {
        throw Error("Cannot open " + path.string() + ": not enough memory");
    }
    // Packets as stored: a parser would cut an audio chunk into frames or join
    // video chunks, and the copies must hold the source's bytes unchanged.
    format->flags |= AVFMT_FLAG_NOPARSE;
    format->interrupt_callback = interrupt;
    // "file:" keeps a name with a colon from being taken for a protocol.
    const std::string url = "file:" + path.string();
    if (const int error = avformat_open_input(&format, url.c_str(), nullptr, nullptr); error < 0) {
        FailOpen(path, error);  // avformat_open_input has freed the context
    }
    SplitSource source;
    source.format.reset(format);
    if (std::strcmp(format->iformat->name, "avi") != 0) {
        throw Error(path.string() + " is not an AVI file.");
    }
    source.video = FirstStreamOf(*format, AVMEDIA_TYPE_VIDEO);
    source.audio = FirstStreamOf(*format, AVMEDIA_TYPE_AUDIO);
    return source;
}

std::int64_t SourceDuration(const AVFormatContext& format) {
    if (format.duration != AV_NOPTS_VALUE && format.duration > 0) {
        return av_rescale_q(format.duration, AV_TIME_BASE_Q, kHundredNanoseconds);
    }
    std::int64_t longest = 0;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        // The demuxer leaves the duration of a PCM track unset; its length in
        // the header counts in the same time base.
        const AVStream& stream = *format.streams[i];
        const std::int64_t length =
            stream.duration != AV_NOPTS_VALUE ? stream.duration : stream.nb_frames;
        if (length > 0) {
            longest =
                std::max(longest, av_rescale_q(length, stream.time_base, kHundredNanoseconds));
        }
    }
    return longest;
}

bool RiffChunksPassTheEnd(const std::filesystem::path& path) {
    // Without O_NONBLOCK, opening a named pipe would wait for a writer.
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!file || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    std::uint64_t at = 0;
    unsigned char header[8];
    while (at + sizeof header <= size &&
           ::pread(file.get(), header, sizeof header, static_cast<off_t>(at)) ==
               static_cast<ssize_t>(sizeof header) &&
           std::memcmp(header, "RIFF", 4) == 0) {
        const std::uint64_t chunk = header[4] | header[5] << 8 | header[6] << 16 |
                                    static_cast<std::uint64_t>(header[7]) << 24;
        if (at + sizeof header + chunk > size) {
            return true;
        }
        at += sizeof header + chunk + (chunk & 1);
    }
    return false;
}

}  // namespace rw::media
