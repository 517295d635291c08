/*
 * Writes an audio stream into a RIFF/WAVE file through a WavSink that writes at given offsets;
 * WavFileSink is the file-backed sink. WavWriter::start saves the format block and reserves room
 * for the header. Each write then places its buffer right after the data so far. stop adds the
 * data pad byte and writes the header from Header at offset 0, so calls go start, writes, then
 * stop.
 */
#include "core/codecs/wav_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include "core/base/error.h"
#include "core/base/little_endian.h"

namespace rw {
namespace {

// "RIFF" size "WAVE" "fmt " size ... "data" size: the header around the format block.
constexpr std::uint32_t kHeaderAroundFormat = 28;
// Every offset and the RIFF size field are 32-bit, so no byte of the file may lie past this
// offset.
constexpr std::uint64_t kLargestRiffOffset = std::numeric_limits<std::uint32_t>::max();

[[noreturn]] void FailWrite(const std::filesystem::path& path, int err) {
    throw Error("Cannot write the file " + path.string() + ": " + std::strerror(err));
}

}  // namespace

WavFileSink::WavFileSink(const std::filesystem::path& path, const std::filesystem::path& shownPath)
    : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)),
      shownPath_(shownPath.empty() ? path : shownPath) {
    if (!fd_) {
        FailWrite(shownPath_, errno);
    }
}

void WavFileSink::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (!fd_) {
        FailWrite(shownPath_, EBADF);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        // pwrite leaves the file position alone and may write fewer bytes than asked, so the loop
        // resumes at offset + done until every byte is down; EINTR just retries.
        const ssize_t written = ::pwrite(fd_.get(), bytes.data() + done, bytes.size() - done,
                                         static_cast<off_t>(offset + done));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            FailWrite(shownPath_, errno);
        }
        if (written == 0) {  // no progress and no reason given: a full disc is the likely one
            FailWrite(shownPath_, ENOSPC);
        }
        done += static_cast<std::size_t>(written);
    }
}

void WavFileSink::close() {
    if (!fd_.close()) {
        FailWrite(shownPath_, errno);
    }
}

std::vector<std::uint8_t> WavWriter::Header(std::span<const std::uint8_t> formatBlock,
                                            std::uint32_t dataSize) {
    const auto formatSize = static_cast<std::uint32_t>(formatBlock.size());
    // Example: an 18-byte block gives a 46-byte header; a 17-byte block gets one pad byte, so its
    // data chunk starts at 38 and the audio at 46.
    const std::uint32_t formatPad = formatSize & 1;
    // Zero-filled: an odd format block's pad byte is the zero after it.
    std::vector<std::uint8_t> header(formatSize + formatPad + kHeaderAroundFormat);
    std::uint8_t* at = header.data();
    std::memcpy(at, "RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes, including the data pad: 1001 data
    // bytes with a 46-byte header give 1001 + 1 + 46 - 8 = 1040.
    PutLe32(at + 4, dataSize + (dataSize & 1) + static_cast<std::uint32_t>(header.size()) - 8);
    std::memcpy(at + 8, "WAVEfmt ", 8);
    PutLe32(at + 16, formatSize);
    std::copy(formatBlock.begin(), formatBlock.end(), at + 20);
    std::uint8_t* const data = at + 20 + formatSize + formatPad;
    std::memcpy(data, "data", 4);
    PutLe32(data + 4, dataSize);
    return header;
}

void WavWriter::start(std::span<const std::uint8_t> formatBlock) {
    // The + 1 covers a possible pad byte, so headerSize_ fits in 32 bits.
    if (formatBlock.size() + 1 > kLargestRiffOffset - kHeaderAroundFormat) {
        throw Error("The audio format block is too large for a WAV file.");
    }
    format_.assign(formatBlock.begin(), formatBlock.end());
    headerSize_ =
        static_cast<std::uint32_t>(format_.size() + (format_.size() & 1)) + kHeaderAroundFormat;
    dataSize_ = 0;
}

std::uint64_t WavWriter::write(std::span<const std::uint8_t> bytes) {
    const std::uint64_t offset = std::uint64_t{headerSize_} + dataSize_;
    if (offset + bytes.size() > kLargestRiffOffset) {
        throw Error("The WAV file would pass 4 GiB, the largest size its header can hold.");
    }
    sink_.writeAt(offset, bytes);
    // Reached only after writeAt returns, so a failed write leaves dataSize_ as it was; the check
    // above keeps the cast exact.
    dataSize_ += static_cast<std::uint32_t>(bytes.size());
    return offset;
}

void WavWriter::stop() {
    if (dataSize_ & 1) {
        constexpr std::uint8_t kPad = 0;
        sink_.writeAt(std::uint64_t{headerSize_} + dataSize_, std::span(&kPad, 1));
    }
    // The header goes last because only now are both sizes final.
    sink_.writeAt(0, Header(format_, dataSize_));
}

}  // namespace rw
