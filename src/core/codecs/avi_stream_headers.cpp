/*
 * Reads the stream headers of an AVI file: the type and handler from each 'strh', and the 'strf'
 * bytes, for every 'strl' list inside 'hdrl'. ForEachChunk walks a RIFF chunk sequence at three
 * levels: the top level to find 'hdrl', its body to find the 'strl' lists, and each of those for
 * 'strh' and 'strf'. ReadAviStreamHeaders reads a growing prefix of the file until the header list
 * fits. It then hands the bytes to ParseAviStreamHeaders, which works on any buffer.
 */
#include "core/codecs/avi_stream_headers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "core/base/error.h"
#include "core/base/unique_fd.h"

namespace rw {
namespace {

// A header list larger than this is not one a real file has; reading stops there.
constexpr std::uint64_t kLargestHeaderList = 64u << 20;

// Reads four bytes as an unsigned little-endian number, the byte order of RIFF sizes.
std::uint32_t Le32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
           std::uint32_t{at[3]} << 24;
}

bool IsTag(const std::uint8_t* at, std::string_view tag) {
    return std::memcmp(at, tag.data(), 4) == 0;
}

[[noreturn]] void NotAnAvi(const std::string& name) {
    throw Error(name + " is not an AVI file.");
}

[[noreturn]] void Damaged(const std::string& name) {
    throw Error("The stream headers of " + name + " are damaged.");
}

// The chunks of a RIFF list, one after the other, within [begin, end).
struct Chunk {
    const std::uint8_t* tag;
    const std::uint8_t* body;
    std::uint64_t size;     // as declared; may reach past the bytes present
    std::uint64_t present;  // the bytes of the body there are
};

// Calls visit for each chunk whose eight-byte head lies in range, stopping when visit returns
// false; callers check size against present before reading a body. Bodies are padded to even
// length, so a size of 5 steps 14 bytes on.
template <typename Visit>
void ForEachChunk(const std::uint8_t* begin, const std::uint8_t* end, Visit visit) {
    const std::uint8_t* at = begin;
    while (end - at >= 8) {
        const Chunk chunk{at, at + 8, Le32(at + 4), static_cast<std::uint64_t>(end - at) - 8};
        if (!visit(chunk)) {
            return;
        }
        const std::uint64_t step = 8 + chunk.size + (chunk.size & 1);
        // A chunk reaching past the end is still visited but ends the walk, which is how a header
        // list cut off by the buffer is still found.
        if (step > static_cast<std::uint64_t>(end - at)) {
            return;
        }
        at += step;
    }
}

bool IsList(const Chunk& chunk, std::string_view type) {
    return IsTag(chunk.tag, "LIST") && chunk.size >= 4 && chunk.present >= 4 &&
           IsTag(chunk.body, type);
}

// The stream lists ('strl') of a header list's body, each with its 'strh' and 'strf'.
std::vector<AviStreamHeader> ParseHeaderList(const std::uint8_t* begin, const std::uint8_t* end,
                                             const std::string& name) {
    std::vector<AviStreamHeader> streams;
    ForEachChunk(begin, end, [&](const Chunk& list) {
        if (!IsList(list, "strl")) {
            return true;
        }
        // The inner walk reads up to listEnd, so a list claiming more bytes than the buffer holds
        // is rejected first.
        if (list.size > static_cast<std::uint64_t>(end - list.body)) {
            Damaged(name);
        }
        const std::uint8_t* listEnd = list.body + list.size;
        std::optional<AviStreamHeader> stream;
        ForEachChunk(list.body + 4, listEnd, [&](const Chunk& chunk) {
            // Measured to the list's end, not the buffer's, so a chunk cannot spill into the next
            // list.
            const auto present = static_cast<std::uint64_t>(listEnd - chunk.body);
            if (IsTag(chunk.tag, "strh")) {
                if (chunk.size < 8 || chunk.size > present) {
                    Damaged(name);
                }
                // A second 'strh' in one list starts the stream over, dropping the earlier one's
                // format.
                stream.emplace();
                std::copy_n(chunk.body, 4, stream->type.begin());
                std::copy_n(chunk.body + 4, 4, stream->handler.begin());
            } else if (IsTag(chunk.tag, "strf") && stream) {
                if (chunk.size > present) {
                    Damaged(name);
                }
                stream->format.assign(chunk.body, chunk.body + chunk.size);
            }
            return true;
        });
        if (stream) {
            streams.push_back(std::move(*stream));
        }
        return true;
    });
    return streams;
}

// The header list ('hdrl') among the top-level chunks of the `size` bytes at the
// start of a file; nothing when those bytes end before it. Throws for a file
// that is not an AVI file and for one whose data list comes first.
std::optional<Chunk> FindHeaderList(const std::uint8_t* data, std::size_t size,
                                    const std::string& name) {
    if (size < 12 || !IsTag(data, "RIFF") || !IsTag(data + 8, "AVI ")) {
        NotAnAvi(name);
    }
    std::optional<Chunk> found;
    bool dataFirst = false;
    ForEachChunk(data + 12, data + size, [&](const Chunk& chunk) {
        if (IsList(chunk, "hdrl")) {
            found = chunk;
        }
        // Reassigned on every chunk, so it stays true only when the walk stops at a 'movi' list
        // met before any 'hdrl'.
        dataFirst = IsList(chunk, "movi");
        return !found && !dataFirst;
    });
    if (dataFirst) {
        Damaged(name);
    }
    return found;
}

std::uint64_t EndOf(const Chunk& chunk, const std::uint8_t* data) {
    return static_cast<std::uint64_t>(chunk.body - data) + chunk.size;
}

}  // namespace

std::vector<AviStreamHeader> ParseAviStreamHeaders(const std::uint8_t* data, std::size_t size,
                                                   const std::string& shownName) {
    const std::optional<Chunk> list = FindHeaderList(data, size, shownName);
    if (!list || EndOf(*list, data) > size) {
        Damaged(shownName);
    }
    // The first four body bytes are the list type 'hdrl', so the stream lists start after them.
    return ParseHeaderList(list->body + 4, list->body + list->size, shownName);
}

std::vector<AviStreamHeader> ReadAviStreamHeaders(const std::filesystem::path& path) {
    const std::string name = path.string();
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        throw Error("Cannot open the file " + name + ": " + std::strerror(errno));
    }
    // Read the start of the file, more of it while the header list lies beyond.
    std::vector<std::uint8_t> head;
    std::size_t wanted = 64 * 1024;
    for (;;) {
        head.resize(wanted);
        std::size_t got = 0;
        while (got < wanted) {
            const ssize_t n =
                ::pread(file.get(), head.data() + got, wanted - got, static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                throw Error("Cannot read the file " + name + ": " + std::strerror(errno));
            }
            if (n == 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        head.resize(got);
        const std::optional<Chunk> list = FindHeaderList(head.data(), head.size(), name);
        const std::uint64_t listEnd = list ? EndOf(*list, head.data()) : 0;
        // Parse when the whole file is in or the list ends inside the bytes read; with no list
        // after the whole file, ParseAviStreamHeaders throws the damage error.
        if (got < wanted || (list && listEnd <= got)) {
            return ParseAviStreamHeaders(head.data(), head.size(), name);
        }
        if (listEnd > kLargestHeaderList || wanted >= kLargestHeaderList) {
            Damaged(name);
        }
        // A known list end is read exactly; otherwise the prefix grows fourfold, 64 KiB, 256 KiB
        // and so on up to 64 MiB, where the check above gives up.
        wanted = list ? static_cast<std::size_t>(listEnd) : wanted * 4;
    }
}

std::optional<std::vector<std::uint8_t>> FirstAudioFormatBlock(
    const std::vector<AviStreamHeader>& streams) {
    for (const AviStreamHeader& stream : streams) {
        if (std::string_view(stream.type.data(), 4) == "auds") {
            return stream.format;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> AudioFormatBlockOfStream(
    const std::vector<AviStreamHeader>& streams, int index) {
    // Streams are counted with 'pads' entries skipped: for vids, pads, auds, index 1 is the audio
    // stream. A negative index matches none.
    int numbered = -1;
    for (const AviStreamHeader& stream : streams) {
        if (std::string_view(stream.type.data(), 4) == "pads" || ++numbered != index) {
            continue;
        }
        if (std::string_view(stream.type.data(), 4) != "auds" || stream.format.empty()) {
            return std::nullopt;
        }
        return stream.format;
    }
    return std::nullopt;
}

}  // namespace rw
