#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rw {

// One stream as an AVI file's header list ('hdrl') declares it.
struct AviStreamHeader {
    std::array<char, 4> type{};        // strh fccType: "vids", "auds", "txts", ...
    std::array<char, 4> handler{};     // strh fccHandler (the video codec's FourCC)
    std::vector<std::uint8_t> format;  // the 'strf' chunk's bytes, as stored
};

// The stream headers of the AVI file at `path`, in stream order, read from its
// first RIFF 'AVI ' list without trusting any size beyond the bytes present.
// Throws rw::Error naming the file when it is not an AVI file or its header
// list is damaged.
std::vector<AviStreamHeader> ReadAviStreamHeaders(const std::filesystem::path& path);
// The same from bytes in memory (the start of a file).
std::vector<AviStreamHeader> ParseAviStreamHeaders(const std::uint8_t* data, std::size_t size,
                                                   const std::string& shownName);

// The 'strf' block of the first audio stream, byte for byte; nothing when the
// file declares no audio stream.
std::optional<std::vector<std::uint8_t>> FirstAudioFormatBlock(
    const std::vector<AviStreamHeader>& streams);

// The 'strf' block of the stream a demuxer calls `index`: demuxers number the
// streams in the order of their headers, padding streams ('pads') left out.
// Nothing when there is no such stream, or when it is not declared as audio
// with a format block: its format would not describe the packets read for it.
std::optional<std::vector<std::uint8_t>> AudioFormatBlockOfStream(
    const std::vector<AviStreamHeader>& streams, int index);

}  // namespace rw
