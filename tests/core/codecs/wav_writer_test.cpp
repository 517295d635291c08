#include "core/codecs/wav_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "run_command.h"
#include "temp_dir.h"

namespace rw {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Le32At(const Bytes& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

std::string TagAt(const Bytes& bytes, std::size_t at) {
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
}

Bytes FormatBlock(std::size_t size) {
    Bytes block(size);
    for (std::size_t i = 0; i < size; ++i) {
        block[i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    return block;
}

// Keeps every write by offset; can be told to fail the next writes.
class RecordingSink : public WavSink {
public:
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        if (failures > 0) {
            --failures;
            throw Error("Cannot write the file out.wav: No space left on device");
        }
        writes[offset] = Bytes(bytes.begin(), bytes.end());
    }
    int failures = 0;
    std::map<std::uint64_t, Bytes> writes;
};

// Takes writes without looking at their bytes, so a test can hand it sizes no
// buffer of the test has.
class CountingSink : public WavSink {
public:
    void writeAt(std::uint64_t, std::span<const std::uint8_t>) override { ++count; }
    int count = 0;
};

TEST(WavWriterTest, HeaderHoldsTheFormatBlockAndTheSizes) {
    const struct {
        std::size_t formatSize;
        std::uint32_t dataSize;
        std::size_t headerSize;
        std::uint32_t riffSize;
    } cases[] = {
        {16, 0, 44, 36},                 // PCM without the extra-size field: the classic header
        {18, 1'000'000, 46, 1'000'038},  // WAVEFORMATEX with cbSize
        {30, 4'179, 58, 4'230},          // MPEG layer 3; the odd data's pad byte counts in RIFF
        {19, 7, 48, 48},                 // odd chunks get a pad byte that their sizes leave out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formatSize);
        const Bytes format = FormatBlock(c.formatSize);
        const Bytes header = WavWriter::Header(format, c.dataSize);
        ASSERT_EQ(header.size(), c.headerSize);
        EXPECT_EQ(TagAt(header, 0), "RIFF");
        EXPECT_EQ(Le32At(header, 4), c.riffSize);
        EXPECT_EQ(TagAt(header, 8), "WAVE");
        EXPECT_EQ(TagAt(header, 12), "fmt ");
        EXPECT_EQ(Le32At(header, 16), c.formatSize);
        EXPECT_EQ(Bytes(header.begin() + 20, header.begin() + 20 + c.formatSize), format);
        const std::size_t dataTag = 20 + c.formatSize + c.formatSize % 2;
        if (c.formatSize % 2) {
            EXPECT_EQ(header[20 + c.formatSize], 0);
        }
        EXPECT_EQ(TagAt(header, dataTag), "data");
        EXPECT_EQ(Le32At(header, dataTag + 4), c.dataSize);
    }
}

TEST(WavWriterTest, BuffersGoAfterTheRoomForTheHeaderWhichStopWrites) {
    RecordingSink sink;
    WavWriter writer(sink);
    writer.start(FormatBlock(18));
    EXPECT_EQ(writer.headerSize(), 46u);
    EXPECT_EQ(writer.write(Bytes(4096, 1)), 46u);
    EXPECT_EQ(writer.write(Bytes(100, 2)), 4142u);
    EXPECT_TRUE(sink.writes.find(0) == sink.writes.end());
    writer.stop();
    EXPECT_EQ(sink.writes.at(0), WavWriter::Header(FormatBlock(18), 4196));

    // Started again, the data starts over after the header.
    writer.start(FormatBlock(16));
    EXPECT_EQ(writer.dataSize(), 0u);
    EXPECT_EQ(writer.write(Bytes(10, 3)), 44u);
}

TEST(WavWriterTest, AFailedWriteIsNotCountedAndTheNextBufferTakesItsPlace) {
    RecordingSink sink;
    WavWriter writer(sink);
    writer.start(FormatBlock(16));
    writer.write(Bytes(8, 1));
    sink.failures = 1;
    EXPECT_THROW(writer.write(Bytes(8, 2)), Error);
    EXPECT_EQ(writer.dataSize(), 8u);
    EXPECT_EQ(writer.write(Bytes(8, 3)), 52u);
    EXPECT_EQ(sink.writes.at(52), Bytes(8, 3));

    // A failed header write at stop is reported, not hidden.
    sink.failures = 1;
    EXPECT_THROW(writer.stop(), Error);
}

TEST(WavWriterTest, NoBufferTakesTheFilePast4GiB) {
    CountingSink sink;
    WavWriter writer(sink);
    writer.start(FormatBlock(16));
    static const std::uint8_t kByte = 0;
    // Up to the last offset a RIFF size can hold: accepted (the sink reads nothing).
    const std::size_t fill = 0xFFFF'FFFFu - 44u - 1u;
    writer.write(std::span<const std::uint8_t>(&kByte, fill));
    writer.write(std::span<const std::uint8_t>(&kByte, 1));
    EXPECT_EQ(writer.dataSize(), 0xFFFF'FFFFu - 44u);
    try {
        writer.write(std::span<const std::uint8_t>(&kByte, 1));
        FAIL() << "a byte past 4 GiB was accepted";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("4 GiB"), std::string::npos);
    }
    EXPECT_EQ(writer.dataSize(), 0xFFFF'FFFFu - 44u);
    EXPECT_EQ(sink.count, 2);
}

TEST(WavFileSinkTest, WritesAWholeFileAndAnEmptyStreamGivesTheHeaderAlone) {
    test::TempDir dir;
    const Bytes format = FormatBlock(16);
    for (const bool withData : {true, false}) {
        SCOPED_TRACE(withData);
        const auto path = dir / (withData ? "a.wav" : "empty.wav");
        WavFileSink sink(path);
        WavWriter writer(sink);
        writer.start(format);
        Bytes expected = WavWriter::Header(format, withData ? 7 : 0);
        if (withData) {
            writer.write(Bytes{1, 2, 3});
            writer.write(Bytes{4, 5, 6, 7});
            expected.insert(expected.end(), {1, 2, 3, 4, 5, 6, 7, 0});  // and the pad byte
        }
        writer.stop();
        sink.close();
        std::ifstream in(path, std::ios::binary);
        const Bytes written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(written, expected);
    }
}

// A format block of odd size (a WAVEFORMATEX with one extra byte) and an odd
// number of data bytes: an independent reader finds every chunk and every sample.
TEST(WavFileSinkTest, OddSizedChunksArePaddedSoOtherReadersFindTheData) {
    test::TempDir dir;
    Bytes format = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0, 1, 0, 0x55};
    const auto path = dir / "odd.wav";
    WavFileSink sink(path);
    WavWriter writer(sink);
    writer.start(format);
    writer.write(Bytes(8001, 0x80));  // 8-bit mono: 8001 samples
    writer.stop();
    sink.close();
    EXPECT_EQ(std::filesystem::file_size(path), 20u + 19u + 1u + 8u + 8001u + 1u);
    EXPECT_EQ(test::RunCommand("ffprobe -v error -count_packets -show_entries "
                               "stream=codec_name,duration_ts -of csv=p=0 '" +
                               path.string() + "'"),
              "pcm_u8,8001\n");
}

TEST(WavFileSinkTest, AFileThatCannotBeMadeIsNamedWithTheShownPath) {
    test::TempDir dir;
    try {
        WavFileSink sink(dir / "missing" / "x.tmp", dir / "missing" / "audio.wav");
        FAIL() << "a file in a missing folder was opened";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("audio.wav"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace rw
