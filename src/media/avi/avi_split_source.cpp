/*
 * Opens an AVI file for copying through libavformat with packet parsing turned off. When byte
 * patches are given, the file is read through PatchedFileReader instead of by name. That reader
 * serves reads and seeks from one shared offset and lays the patch bytes over what it reads.
 * SourceDuration measures the opened file in kHundredNanoseconds. RiffChunksPassTheEnd walks only
 * the raw RIFF headers, to tell whether the file ends before its chunks do.
 */
#include "media/avi/avi_split_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "core/base/error.h"
#include "core/base/unique_fd.h"

namespace rw::media {
namespace {

[[noreturn]] void FailOpen(const std::filesystem::path& path, int error) {
    // libavformat's invalid-data error becomes a plain "not an AVI file" message. For any other
    // error its text follows, starting in lower case.
    if (error == AVERROR_INVALIDDATA) {
        throw Error(path.string() + " is not an AVI file.");
    }
    std::string reason = FfmpegErrorText(error);
    if (!reason.empty()) {
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    }
    throw Error("Cannot open " + path.string() + ": " + reason);
}

// Gives the index of the first stream with the given type, or -1 when there is none.
int FirstStreamOf(const AVFormatContext& format, AVMediaType type) {
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        if (format.streams[i]->codecpar->codec_type == type) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

constexpr int kReaderBufferSize = 64 * 1024;

}  // namespace

// A file read for libavformat through AVIO callbacks, some of its bytes shown
// changed.
struct PatchedFileReader {
    UniqueFd file;
    // The size is taken once when the file is opened; Seek reports it and uses it for SEEK_END.
    std::uint64_t size = 0;
    // The read position shared by Read and Seek. libavformat moves it only through these two
    // callbacks.
    std::uint64_t at = 0;
    std::vector<BytePatch> patches;
    AVIOInterruptCB interrupt{};
    AVIOContext* io = nullptr;

    static int Read(void* opaque, std::uint8_t* into, int wanted) {
        auto& reader = *static_cast<PatchedFileReader*>(opaque);
        // The interrupt callback is checked before every read, so an interrupt stops a long read
        // from this file as well.
        if (reader.interrupt.callback != nullptr &&
            reader.interrupt.callback(reader.interrupt.opaque) != 0) {
            return AVERROR_EXIT;
        }
        ssize_t got = 0;
        do {
            got = ::pread(reader.file.get(), into, static_cast<std::size_t>(wanted),
                          static_cast<off_t>(reader.at));
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            return AVERROR(errno);
        }
        // A read at or past the end returns end of file. The same happens after a seek past the
        // size.
        if (got == 0) {
            return AVERROR_EOF;
        }
        const std::uint64_t begin = reader.at;
        const std::uint64_t end = begin + static_cast<std::uint64_t>(got);
        // Each patch byte that falls inside the range just read is overwritten. For a read of 96
        // to 160, a 4-byte patch at 100 fills into[4] to into[7]. Where patches overlap, the later
        // one wins.
        for (const BytePatch& patch : reader.patches) {
            for (std::size_t i = 0; i < patch.bytes.size(); ++i) {
                if (patch.at + i >= begin && patch.at + i < end) {
                    into[patch.at + i - begin] = patch.bytes[i];
                }
            }
        }
        reader.at = end;
        return static_cast<int>(got);
    }

    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
        auto& reader = *static_cast<PatchedFileReader*>(opaque);
        const auto size = static_cast<std::int64_t>(reader.size);
        std::int64_t target = 0;
        // AVSEEK_FORCE is masked off, so a forced seek works like a normal one; AVSEEK_SIZE
        // returns the size and does not move.
        switch (whence & ~AVSEEK_FORCE) {
            case AVSEEK_SIZE:
                return size;
            case SEEK_SET:
                target = offset;
                break;
            case SEEK_CUR:
                target = static_cast<std::int64_t>(reader.at) + offset;
                break;
            case SEEK_END:
                target = size + offset;
                break;
            default:
                return AVERROR(EINVAL);
        }
        // Only negative targets are rejected. A target past the size is stored and leads to end of
        // file on the next read.
        if (target < 0) {
            return AVERROR(EINVAL);
        }
        reader.at = static_cast<std::uint64_t>(target);
        return target;
    }
};

void PatchedFileReaderDeleter::operator()(PatchedFileReader* reader) const {
    if (reader->io != nullptr) {
        // The context's current buffer is freed before the context itself.
        av_freep(&reader->io->buffer);
        avio_context_free(&reader->io);
    }
    delete reader;
}

SplitSource OpenSplitSource(const std::filesystem::path& path, const AVIOInterruptCB& interrupt,
                            const std::vector<BytePatch>& patches) {
    SplitSource source;
    if (!patches.empty()) {
        source.reader.reset(new PatchedFileReader);
        PatchedFileReader& reader = *source.reader;
        // The reader is only built when there are patches. Without patches, libavformat opens the
        // file by name below.
        reader.file = UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat st {};
        if (!reader.file || ::fstat(reader.file.get(), &st) != 0) {
            FailOpen(path, AVERROR(errno));
        }
        reader.size = static_cast<std::uint64_t>(st.st_size);
        reader.patches = patches;
        reader.interrupt = interrupt;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kReaderBufferSize));
        if (buffer != nullptr) {
            reader.io =
                avio_alloc_context(buffer, kReaderBufferSize, 0, &reader, &PatchedFileReader::Read,
                                   nullptr, &PatchedFileReader::Seek);
        }
        // When av_malloc fails, the context is never allocated and av_free is given null. When
        // avio_alloc_context fails, the buffer is freed here.
        if (reader.io == nullptr) {
            av_free(buffer);
            throw Error("Cannot open " + path.string() + ": not enough memory");
        }
    }
    AVFormatContext* format = avformat_alloc_context();
    if (format == nullptr) {
        throw Error("Cannot open " + path.string() + ": not enough memory");
    }
    // Packets as stored: a parser would cut an audio chunk into frames or join
    // video chunks, and the copies must hold the source's bytes unchanged.
    format->flags |= AVFMT_FLAG_NOPARSE;
    format->interrupt_callback = interrupt;
    if (source.reader) {
        format->pb = source.reader->io;
        // AVFMT_FLAG_CUSTOM_IO marks pb as owned by the caller, and AVFMT_FLAG_IGNIDX makes the
        // demuxer ignore the file's index.
        format->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_IGNIDX;
    }
    // "file:" keeps a name with a colon from being taken for a protocol.
    const std::string url = "file:" + path.string();
    if (const int error = avformat_open_input(&format, url.c_str(), nullptr, nullptr); error < 0) {
        FailOpen(path, error);  // avformat_open_input has freed the context
    }
    source.format.reset(format);
    // Probing may pick another demuxer, so the demuxer's name is checked.
    if (std::strcmp(format->iformat->name, "avi") != 0) {
        throw Error(path.string() + " is not an AVI file.");
    }
    source.video = FirstStreamOf(*format, AVMEDIA_TYPE_VIDEO);
    source.audio = FirstStreamOf(*format, AVMEDIA_TYPE_AUDIO);
    return source;
}

std::int64_t SourceDuration(const AVFormatContext& format) {
    // The container duration is counted in AV_TIME_BASE units.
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
        // Streams without a positive length are skipped. When no stream has one, the result is 0.
        if (length > 0) {
            longest =
                std::max(longest, av_rescale_q(length, stream.time_base, kHundredNanoseconds));
        }
    }
    return longest;
}

// Returns true when any top-level RIFF chunk in a row of consecutive ones declares more bytes than
// the file has. A file that cannot be opened, that is not a regular file, or whose next header is
// not "RIFF" gives false.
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
        // The value is widened to 64 bits, so that at + 8 + chunk cannot overflow, and so is the
        // top byte before it is shifted.
        const std::uint64_t chunk = header[4] | header[5] << 8 | header[6] << 16 |
                                    static_cast<std::uint64_t>(header[7]) << 24;
        // For example, a 1000-byte file whose first RIFF chunk declares 2000 bytes gives 0 + 8 +
        // 2000 > 1000, so the result is true.
        if (at + sizeof header + chunk > size) {
            return true;
        }
        // Steps past the padding byte of an odd size to the next top-level chunk.
        at += sizeof header + chunk + (chunk & 1);
    }
    return false;
}

}  // namespace rw::media
