#include "core/codecs/avi_index_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "core/base/unique_fd.h"

namespace rw {
namespace {

// An index larger than this is not read: 16 bytes an entry, it would list
// more chunks than a RIFF list of 4 GiB can hold.
constexpr std::uint64_t kLargestIndex = 256u << 20;
constexpr std::uint32_t kMustUseIndex = 0x20;  // avih dwFlags: AVIF_MUSTUSEINDEX

std::uint32_t Le32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
           std::uint32_t{at[3]} << 24;
}

bool ReadAt(int fd, std::uint64_t at, std::uint8_t* into, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, into + got, size - got, static_cast<off_t>(at + got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// The stream number of a data chunk's name ("01wb" is 1), or -1 for another
// chunk ("rec ", "JUNK").
int StreamNumber(const std::uint8_t* tag) {
    if (tag[0] < '0' || tag[0] > '9' || tag[1] < '0' || tag[1] > '9') {
        return -1;
    }
    return (tag[0] - '0') * 10 + (tag[1] - '0');
}

// Whether a data chunk holds a packet of its stream: a frame ("dc", "db") or
// sound ("wb"), not a palette change ("pc") that a demuxer keeps to itself.
bool IsPacketChunk(const std::uint8_t* tag) {
    const std::string_view kind(reinterpret_cast<const char*>(tag + 2), 2);
    return kind == "dc" || kind == "db" || kind == "wb";
}

// Where things are in the first RIFF list.
struct Layout {
    std::optional<std::uint64_t> moviTag;  // the 'movi' of the data list
    std::uint64_t moviEnd = 0;             // the end of the data list
    std::optional<std::uint64_t> index;    // the 'idx1' chunk
    std::uint32_t indexSize = 0;
    std::optional<std::uint64_t> mainFlags;  // avih dwFlags
    std::uint32_t flags = 0;
};

Layout FindLayout(int fd, std::uint64_t fileSize) {
    Layout layout;
    std::uint8_t head[12];
    if (!ReadAt(fd, 0, head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "AVI ", 4) != 0) {
        return layout;
    }
    const std::uint64_t riffEnd =
        std::min<std::uint64_t>(fileSize, 8 + std::uint64_t{Le32(head + 4)});
    std::uint64_t at = 12;
    while (at + 12 <= riffEnd && ReadAt(fd, at, head, sizeof head)) {
        const std::uint32_t size = Le32(head + 4);
        if (std::memcmp(head, "LIST", 4) == 0 && std::memcmp(head + 8, "movi", 4) == 0) {
            layout.moviTag = at + 8;
            layout.moviEnd = std::min<std::uint64_t>(riffEnd, at + 8 + std::uint64_t{size});
        } else if (std::memcmp(head, "LIST", 4) == 0 && std::memcmp(head + 8, "hdrl", 4) == 0) {
            // The main header comes first in the header list.
            std::uint8_t avih[24];
            if (ReadAt(fd, at + 12, avih, sizeof avih) && std::memcmp(avih, "avih", 4) == 0 &&
                Le32(avih + 4) >= 16) {  // dwFlags is its fourth number
                layout.mainFlags = at + 12 + 8 + 12;
                layout.flags = Le32(avih + 8 + 12);
            }
        } else if (std::memcmp(head, "idx1", 4) == 0) {
            layout.index = at;
            layout.indexSize = size;
        }
        at += 8 + std::uint64_t{size} + (size & 1);
    }
    return layout;
}

}  // namespace

AviIndexCheck CheckAviIndex(const std::filesystem::path& path) {
    AviIndexCheck check;
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!file || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return check;
    }
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    const Layout layout = FindLayout(file.get(), fileSize);
    if (!layout.moviTag || !layout.index) {
        return check;
    }
    const std::uint64_t indexSize =
        std::min<std::uint64_t>({layout.indexSize, fileSize - *layout.index - 8, kLargestIndex});
    std::vector<std::uint8_t> entries(indexSize / 16 * 16);
    if (entries.empty() || !ReadAt(file.get(), *layout.index + 8, entries.data(), entries.size())) {
        return check;
    }
    const std::size_t count = entries.size() / 16;

    check.withoutIndex.push_back({*layout.index, {'J', 'U', 'N', 'K'}});
    if (layout.mainFlags && (layout.flags & kMustUseIndex) != 0) {
        BytePatch flags{*layout.mainFlags, {}};
        const std::uint32_t cleared = layout.flags & ~kMustUseIndex;
        for (int i = 0; i < 4; ++i) {
            flags.bytes[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(cleared >> (8 * i));
        }
        check.withoutIndex.push_back(flags);
    }

    // Offsets count from the 'movi' tag, or from the file's start when the
    // first one lies past it: the rule demuxers go by.
    const std::uint64_t base = Le32(entries.data() + 8) > *layout.moviTag ? 0 : *layout.moviTag;
    const std::size_t step = std::max<std::size_t>(1, count / AviIndexCheck::kLookedAt);
    std::vector<std::uint64_t> lastPlace;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = entries.data() + i * 16;
        const int stream = StreamNumber(entry);
        if (stream < 0) {
            continue;
        }
        const std::uint64_t place = base + Le32(entry + 8);
        const std::uint32_t size = Le32(entry + 12);
        if (check.indexedBytes.size() <= static_cast<std::size_t>(stream)) {
            check.indexedBytes.resize(static_cast<std::size_t>(stream) + 1, 0);
            lastPlace.resize(check.indexedBytes.size(), 0);
        }
        if (IsPacketChunk(entry)) {
            check.indexedBytes[static_cast<std::size_t>(stream)] += size;
        }
        std::uint64_t& last = lastPlace[static_cast<std::size_t>(stream)];
        if (place < *layout.moviTag + 4 || place + 8 + size > layout.moviEnd || place <= last) {
            check.agrees = false;
            continue;
        }
        last = place;
        if (i % step == 0 || i + 1 == count) {
            std::uint8_t chunk[8];
            if (!ReadAt(file.get(), place, chunk, sizeof chunk) ||
                std::memcmp(chunk, entry, 4) != 0 || Le32(chunk + 4) != size) {
                check.agrees = false;
            }
        }
    }
    return check;
}

}  // namespace rw
