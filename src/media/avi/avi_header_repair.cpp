/*
 * Repairs an AVI file cut off during writing, in place, using only positional reads and writes. It
 * walks the successive top-level RIFF chunks and reads the "hdrl" list to find the file offsets of
 * the main header, the OpenDML header and each stream's header. It counts every stream's chunks in
 * "movi" and rewrites the sizes of the list and RIFF chunks it stopped in. It then truncates the
 * file and writes the counted lengths at the offsets it recorded. SetMicrosecondsPerFrame uses the
 * same header walk to change a single field.
 */
#include "media/avi/avi_header_repair.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace rw::media {
namespace {

// A size field of all ones means the chunk runs to the limit it is walked within.
constexpr std::uint32_t kUnknownSize = 0xFFFFFFFF;

struct ChunkHead {
    // listType is read only for "RIFF" and "LIST" chunks and stays zeroed for any other chunk.
    char id[4] = {};
    std::uint32_t size = 0;
    char listType[4] = {};  // for "RIFF" and "LIST"
};

std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

bool ReadAt(int fd, std::int64_t at, void* out, std::size_t count) {
    // A short read counts as failure just like an error.
    return ::pread(fd, out, count, at) == static_cast<ssize_t>(count);
}

bool WriteLe32(int fd, std::int64_t at, std::uint32_t value) {
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    return ::pwrite(fd, bytes, 4, at) == 4;
}

bool ReadHead(int fd, std::int64_t at, std::int64_t end, ChunkHead& head) {
    std::uint8_t bytes[12] = {};
    // A header that does not fit before end fails. This is how every walk stops at the point where
    // a file was cut.
    if (at + 8 > end || !ReadAt(fd, at, bytes, 8)) {
        return false;
    }
    std::memcpy(head.id, bytes, 4);
    head.size = Le32(bytes + 4);
    if (std::memcmp(head.id, "RIFF", 4) == 0 || std::memcmp(head.id, "LIST", 4) == 0) {
        if (at + 12 > end || !ReadAt(fd, at + 8, head.listType, 4)) {
            return false;
        }
    }
    return true;
}

bool Is(const char (&fourcc)[4], const char* text) {
    return std::memcmp(fourcc, text, 4) == 0;
}

// The end of a chunk of `size` bytes of data starting at `data`, padded to
// an even length; an unknown size runs to `limit`.
std::int64_t EndOf(std::int64_t data, std::uint32_t size, std::int64_t limit) {
    if (size == kUnknownSize) {
        return limit;
    }
    // The data start plus the size, padded to an even length. For example, data at 100 with size 7
    // ends at 108.
    return data + size + (size & 1);
}

// Calls `visit(head, at)` for each whole chunk between `from` and `to` and
// returns the end of the last one.
std::int64_t Walk(int fd, std::int64_t from, std::int64_t to,
                  const std::function<void(const ChunkHead&, std::int64_t)>& visit) {
    std::int64_t at = from;
    ChunkHead head;
    while (ReadHead(fd, at, to, head)) {
        const std::int64_t end = EndOf(at + 8, head.size, to);
        // A chunk whose padded end passes `to` is not visited, and Walk returns its start. That
        // start is the end of the last whole chunk.
        if (end > to) {
            break;
        }
        visit(head, at);
        at = end;
    }
    return at;
}

struct StreamPlace {
    std::int64_t header = -1;  // "strh" data
    bool audio = false;
    // Starts at 1 so that the audio length division never divides by zero.
    std::uint32_t blockAlign = 1;
    std::int64_t chunks = 0;    // video frames
    std::int64_t pictures = 0;  // video frames that are not empty
    std::int64_t bytes = 0;     // audio bytes
};

struct HeaderPlaces {
    std::int64_t mainHeader = -1;  // "avih" data
    std::int64_t odmlHeader = -1;  // "dmlh" data
    std::vector<StreamPlace> streams;
};

void ReadHeaderList(int fd, std::int64_t from, std::int64_t to, HeaderPlaces& places) {
    Walk(fd, from, to, [&](const ChunkHead& head, std::int64_t at) {
        if (Is(head.id, "avih")) {
            places.mainHeader = at + 8;
        } else if (Is(head.id, "LIST") && Is(head.listType, "strl")) {
            StreamPlace stream;
            // The inner walk is bounded by the list's declared size. The "strl" lists are appended
            // in file order, so an index in streams is the stream number that chunk ids such as
            // "01wb" carry.
            Walk(fd, at + 12, at + 8 + head.size, [&](const ChunkHead& inner, std::int64_t in) {
                char type[4] = {};
                // The first four bytes of the "strh" data are the stream type.
                if (Is(inner.id, "strh") && ReadAt(fd, in + 8, type, 4)) {
                    stream.header = in + 8;
                    stream.audio = Is(type, "auds");
                } else if (Is(inner.id, "strf") && stream.audio) {
                    std::uint8_t align[2] = {};
                    // nBlockAlign is at byte 12 of a WAVEFORMATEX format block. A zero value is
                    // raised to 1.
                    if (ReadAt(fd, in + 8 + 12, align, 2)) {
                        stream.blockAlign = std::max(1, align[0] | align[1] << 8);
                    }
                }
            });
            // A stream is added even without "strh", so the numbering stays in step; its header
            // stays -1 and the repair skips it.
            places.streams.push_back(stream);
        } else if (Is(head.id, "LIST") && Is(head.listType, "odml")) {
            Walk(fd, at + 12, at + 8 + head.size, [&](const ChunkHead& inner, std::int64_t in) {
                if (Is(inner.id, "dmlh")) {
                    places.odmlHeader = in + 8;
                }
            });
        }
    });
}

// Counts the stream chunks ("00dc", "01wb", ...) of a movie list.
void CountChunk(const ChunkHead& head, HeaderPlaces& places) {
    const char* id = head.id;
    // Only ids that begin with two digits name a stream: "01wb" is stream 1. Index chunks such as
    // "ix00" are not counted.
    if (id[0] < '0' || id[0] > '9' || id[1] < '0' || id[1] > '9') {
        return;
    }
    const std::size_t stream = static_cast<std::size_t>((id[0] - '0') * 10 + id[1] - '0');
    if (stream >= places.streams.size()) {
        return;
    }
    StreamPlace& place = places.streams[stream];
    if (place.audio) {
        place.bytes += head.size;
    } else if (id[2] == 'd') {
        ++place.chunks;
        place.pictures += head.size > 0;
    }
}

}  // namespace

std::optional<std::int64_t> RepairCutAvi(int fd, std::int64_t end) {
    ChunkHead first;
    if (!ReadHead(fd, 0, end, first) || !Is(first.id, "RIFF") || !Is(first.listType, "AVI ")) {
        return std::nullopt;
    }
    HeaderPlaces places;
    std::int64_t kept = 0;
    std::int64_t riff = 0;
    ChunkHead head;
    // Visits the first RIFF chunk and then each "RIFF" chunk that follows the previous one, and
    // stops at the first one that is cut.
    while (ReadHead(fd, riff, end, head) && Is(head.id, "RIFF")) {
        const std::int64_t riffEnd = std::min(EndOf(riff + 8, head.size, end), end);
        // The RIFF chunk is cut if its declared end lies past end or its size is unknown; no later
        // RIFF chunk is then looked at.
        bool cut = riffEnd < EndOf(riff + 8, head.size, end) || head.size == kUnknownSize;
        std::int64_t at = riff + 12;
        ChunkHead chunk;
        while (ReadHead(fd, at, riffEnd, chunk)) {
            const std::int64_t chunkEnd = EndOf(at + 8, chunk.size, riffEnd);
            if (Is(chunk.id, "LIST") && Is(chunk.listType, "movi")) {
                const std::int64_t moviEnd =
                    Walk(fd, at + 12, std::min(chunkEnd, riffEnd),
                         [&](const ChunkHead& inner, std::int64_t) { CountChunk(inner, places); });
                // For example, "movi" at 2048 whose walk stops at 10000 gets the size 10000 - 2048
                // - 8 = 7944, and the RIFF chunk ends there.
                if (chunkEnd > riffEnd || chunk.size == kUnknownSize || moviEnd < chunkEnd) {
                    WriteLe32(fd, at + 4, static_cast<std::uint32_t>(moviEnd - at - 8));
                    at = moviEnd;
                    cut = true;
                    break;
                }
            } else if (chunkEnd > riffEnd) {
                cut = true;
                break;
            } else if (Is(chunk.id, "LIST") && Is(chunk.listType, "hdrl")) {
                ReadHeaderList(fd, at + 12, chunkEnd, places);
            }
            at = chunkEnd;
        }
        // Rewritten for whole RIFF chunks too; it holds the same value as before for those.
        WriteLe32(fd, riff + 4, static_cast<std::uint32_t>(at - riff - 8));
        kept = at;
        riff = at;
        if (cut) {
            break;
        }
    }
    // Without a main header, or when truncation fails, no lengths are written. The sizes already
    // rewritten stay in place.
    if (places.mainHeader < 0 || ::ftruncate(fd, kept) != 0) {
        return std::nullopt;
    }
    std::int64_t frames = 0;
    std::int64_t pictures = 0;
    for (const StreamPlace& stream : places.streams) {
        if (stream.header < 0) {
            continue;
        }
        // Offset 32 of "strh" is the stream length. For audio it counts blocks: 441000 bytes with
        // a block align of 4 give 110250.
        const std::int64_t length = stream.audio ? stream.bytes / stream.blockAlign : stream.chunks;
        WriteLe32(fd, stream.header + 32, static_cast<std::uint32_t>(length));
        if (!stream.audio) {
            frames = std::max(frames, stream.chunks);
            pictures = std::max(pictures, stream.pictures);
        }
    }
    // Offset 16 of "avih" is the total frame count, and the "dmlh" data starts with the same
    // count. Both take the largest video stream count.
    WriteLe32(fd, places.mainHeader + 16, static_cast<std::uint32_t>(frames));
    if (places.odmlHeader >= 0) {
        WriteLe32(fd, places.odmlHeader, static_cast<std::uint32_t>(frames));
    }
    return pictures;
}

bool SetMicrosecondsPerFrame(int fd, std::uint32_t microseconds) {
    ChunkHead riff;
    // The walk is bounded by the file's current size. Only the first RIFF chunk is searched for
    // the header list.
    std::int64_t size = ::lseek(fd, 0, SEEK_END);
    if (!ReadHead(fd, 0, size, riff) || !Is(riff.id, "RIFF")) {
        return false;
    }
    HeaderPlaces places;
    Walk(fd, 12, std::min(EndOf(8, riff.size, size), size),
         [&](const ChunkHead& head, std::int64_t at) {
             if (Is(head.id, "LIST") && Is(head.listType, "hdrl")) {
                 ReadHeaderList(fd, at + 12, at + 8 + head.size, places);
             }
         });
    // The microseconds per frame are the first field of the "avih" data.
    return places.mainHeader >= 0 && WriteLe32(fd, places.mainHeader, microseconds);
}

}  // namespace rw::media
