/*
 * Checks the parsing of AVI stream headers from bytes in memory and from a file. Small helpers
 * build RIFF bytes chunk by chunk: Chunk adds the tag, the little-endian size and the pad to even
 * length, and List wraps chunks under a LIST type. Riff turns that list into the file's outer RIFF
 * chunk. The tests expect the streams in header order with their type, handler and format block as
 * stored, and the audio format taken either from the first audio stream or by the demuxer's stream
 * number. They also expect headers found past a large JUNK chunk, and fixed messages for files
 * that are not AVI or whose headers are damaged.
 */
#include "core/codecs/avi_stream_headers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "temp_dir.h"

namespace rw {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Append(Bytes& bytes, const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
}

void AppendLe32(Bytes& bytes, std::uint32_t value) {
    // Least significant byte first, the order RIFF sizes are stored in.
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// A chunk with its pad byte; `declared` overrides the size written.
Bytes Chunk(const std::string& tag, const Bytes& body, std::int64_t declared = -1) {
    Bytes bytes;
    Append(bytes, tag);
    // A declared size differs from the real body only to build damaged files; the pad byte still
    // follows the real body's size.
    AppendLe32(bytes, declared >= 0 ? static_cast<std::uint32_t>(declared)
                                    : static_cast<std::uint32_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    if (body.size() % 2 != 0) {
        bytes.push_back(0);
    }
    return bytes;
}

Bytes List(const std::string& type, const std::vector<Bytes>& chunks) {
    Bytes body;
    Append(body, type);
    for (const Bytes& chunk : chunks) {
        body.insert(body.end(), chunk.begin(), chunk.end());
    }
    return Chunk("LIST", body);
}

Bytes StreamHeader(const std::string& type, const std::string& handler) {
    Bytes body;
    Append(body, type);
    Append(body, handler);
    // The type and handler fill the first 8 bytes of the 56-byte header; the rest is zeros.
    body.resize(56, 0);
    return Chunk("strh", body);
}

Bytes Riff(const std::vector<Bytes>& chunks) {
    Bytes bytes = List("AVI ", chunks);
    // A RIFF chunk has the same layout as a LIST, so only the tag is replaced.
    std::copy_n("RIFF", 4, bytes.begin());
    return bytes;
}

const Bytes kPcmFormat = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0};
// Only its bytes matter here: the tests compare it whole with what the parser returns.
const Bytes kMp3Format = [] {
    Bytes block(30, 0);
    block[0] = 0x55;
    block[29] = 0x71;
    return block;
}();
// 40 bytes of value 7, distinct from both audio blocks.
const Bytes kVideoFormat(40, 7);

// A file as muxers write it: main header, a video stream, two audio streams
// (the second ignored), an odd-sized name chunk, then the data and the index.
Bytes ExampleAvi(const Bytes& junkBeforeHeaders = {}) {
    std::vector<Bytes> top;
    if (!junkBeforeHeaders.empty()) {
        top.push_back(Chunk("JUNK", junkBeforeHeaders));
    }
    // The name chunk has a 5-byte body, so it carries a pad byte the parser must step over.
    top.push_back(List(
        "hdrl", {Chunk("avih", Bytes(56, 0)),
                 List("strl", {StreamHeader("vids", "DX50"), Chunk("strf", kVideoFormat),
                               Chunk("strn", Bytes{'v', 'i', 'd', 0, 'x'})}),
                 List("strl", {StreamHeader("auds", "\0\0\0\0"), Chunk("strf", kMp3Format)}),
                 List("strl", {StreamHeader("auds", "\0\0\0\0"), Chunk("strf", kPcmFormat)})}));
    top.push_back(List("movi", {Chunk("00dc", Bytes(10, 1))}));
    top.push_back(Chunk("idx1", Bytes(16, 0)));
    return Riff(top);
}

TEST(AviStreamHeadersTest, ListsTheStreamsInOrderWithTheirFormatBlocksAsStored) {
    const Bytes file = ExampleAvi();
    const auto streams = ParseAviStreamHeaders(file.data(), file.size(), "a.avi");
    ASSERT_EQ(streams.size(), 3u);
    EXPECT_EQ(std::string(streams[0].type.data(), 4), "vids");
    EXPECT_EQ(std::string(streams[0].handler.data(), 4), "DX50");
    EXPECT_EQ(streams[0].format, kVideoFormat);
    EXPECT_EQ(std::string(streams[1].type.data(), 4), "auds");
    EXPECT_EQ(streams[1].format, kMp3Format);
    // The first audio stream wins, so the PCM block of the third stream is not chosen.
    EXPECT_EQ(FirstAudioFormatBlock(streams), kMp3Format);

    const Bytes videoOnly = Riff({List("hdrl", {List("strl", {StreamHeader("vids", "MJPG")})})});
    // With no audio stream the result is empty.
    EXPECT_FALSE(
        FirstAudioFormatBlock(ParseAviStreamHeaders(videoOnly.data(), videoOnly.size(), "v.avi")));
}

// Demuxers number the streams in header order, padding streams left out; the
// format block is that stream's, and only when it is declared as audio with one.
TEST(AviStreamHeadersTest, TheAudioFormatOfAStreamGoesByTheDemuxersNumbering) {
    // With the padding stream left out, number 0 is the video, 1 the audio without a format block,
    // 2 the PCM audio, and 3 is past the end.
    const Bytes file = Riff({List(
        "hdrl", {Chunk("avih", Bytes(56, 0)), List("strl", {StreamHeader("pads", "\0\0\0\0")}),
                 List("strl", {StreamHeader("vids", "MJPG"), Chunk("strf", kVideoFormat)}),
                 List("strl", {StreamHeader("auds", "\0\0\0\0")}),
                 List("strl", {StreamHeader("auds", "\0\0\0\0"), Chunk("strf", kPcmFormat)})})});
    const auto streams = ParseAviStreamHeaders(file.data(), file.size(), "a.avi");
    const struct {
        int index;
        std::optional<Bytes> format;
    } cases[] = {{0, std::nullopt}, {1, std::nullopt}, {2, kPcmFormat}, {3, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(AudioFormatBlockOfStream(streams, c.index), c.format);
    }
}

TEST(AviStreamHeadersTest, ReadsTheHeadersFromAFileAlsoPastALargeJunkChunk) {
    test::TempDir dir;
    // 300,000 bytes of JUNK before the header list put the headers far from the start, so the
    // reader must reach them past that chunk.
    for (const std::size_t junk : {std::size_t{0}, std::size_t{300'000}}) {
        SCOPED_TRACE(junk);
        const auto path = dir / "movie.avi";
        const Bytes file = ExampleAvi(Bytes(junk, 0));
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()),
                   static_cast<std::streamsize>(file.size()));
        const auto streams = ReadAviStreamHeaders(path);
        ASSERT_EQ(streams.size(), 3u);
        EXPECT_EQ(FirstAudioFormatBlock(streams), kMp3Format);
    }
}

TEST(AviStreamHeadersTest, RefusesFilesThatAreNotAviOrWhoseHeadersAreDamaged) {
    const Bytes good = ExampleAvi();
    Bytes wave = good;
    // Bytes 8 to 11 hold the RIFF form type; changing it leaves a RIFF file that is not AVI.
    std::copy_n("WAVE", 4, wave.begin() + 8);
    // Cut after 120 bytes, inside the header list.
    const Bytes cut(good.begin(), good.begin() + 120);
    // The data list comes first; the expected message shows the headers must come before it.
    const Bytes dataFirst = Riff({List("movi", {}), List("hdrl", {})});
    const Bytes noHeaders = Riff({Chunk("JUNK", Bytes(8, 0))});
    const Bytes shortStreamHeader =
        Riff({List("hdrl", {List("strl", {Chunk("strh", Bytes{'a', 'u', 'd', 's'})})})});
    // The format chunk declares 400 bytes inside a list that holds far fewer.
    const Bytes formatPastItsList = Riff({List(
        "hdrl", {List("strl", {StreamHeader("auds", "    "), Chunk("strf", Bytes(4, 0), 400)})})});
    // A list whose declared size holds its type but whose file ends before it.
    const Bytes listCutBeforeItsType{'R', 'I', 'F', 'F', 0xaa, 0x1c, 0,    0, 'A', 'V', 'I',
                                     ' ', 'L', 'I', 'S', 'T',  0x36, 0x12, 0, 0,   0,   0};
    const struct {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"empty", {}, "x.avi is not an AVI file."},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'},
         "x.avi is not an AVI file."},
        {"a WAV file", wave, "x.avi is not an AVI file."},
        {"cut inside the headers", cut, "The stream headers of x.avi are damaged."},
        {"data before headers", dataFirst, "The stream headers of x.avi are damaged."},
        {"no headers", noHeaders, "The stream headers of x.avi are damaged."},
        {"short stream header", shortStreamHeader, "The stream headers of x.avi are damaged."},
        {"format past its list", formatPastItsList, "The stream headers of x.avi are damaged."},
        {"list cut before its type", listCutBeforeItsType,
         "The stream headers of x.avi are damaged."},
    };
    // Files that are not AVI get one message and damaged headers another, both naming the file as
    // passed in.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ParseAviStreamHeaders(c.bytes.data(), c.bytes.size(), "x.avi");
            ADD_FAILURE() << "accepted";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(AviStreamHeadersTest, AMissingFileIsNamed) {
    test::TempDir dir;
    try {
        ReadAviStreamHeaders(dir / "gone.avi");
        FAIL() << "a missing file was read";
    } catch (const Error& error) {
        // Only that the file's name appears is checked, not the rest of the message.
        EXPECT_NE(std::string(error.what()).find("gone.avi"), std::string::npos);
    }
}

}  // namespace
}  // namespace rw
