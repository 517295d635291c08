#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace rw {

// Four bytes of a file shown changed to whoever reads it through them.
struct BytePatch {
    std::uint64_t at = 0;
    std::array<std::uint8_t, 4> bytes{};
};

// What an AVI file's index ('idx1') says, held against the chunks of its
// 'movi' list that it points at.
struct AviIndexCheck {
    // False when an entry points outside the data list, at the same place as
    // the entry before it for its stream, or at a chunk of another stream or
    // size. Every entry's place is checked; the chunks themselves for up to
    // kLookedAt entries spread over the index, so a large file costs a few
    // hundred small reads.
    bool agrees = true;
    // The packet bytes (frames and sound) the index lists, per stream number
    // (that of the chunk names, "01wb" is stream 1); empty when the file has
    // no index.
    std::vector<std::uint64_t> indexedBytes;
    // The changes that make the file read as one without an index, so that a
    // demuxer takes its streams from the data list chunk by chunk: the
    // 'idx1' chunk shown as 'JUNK' and the main header's must-use-index flag
    // cleared.
    std::vector<BytePatch> withoutIndex;

    static constexpr std::size_t kLookedAt = 512;
};

// Checks the index of the AVI file at `path`. A file without an index, or one
// that cannot be read, agrees: there is nothing to hold against its data.
AviIndexCheck CheckAviIndex(const std::filesystem::path& path);

}  // namespace rw
