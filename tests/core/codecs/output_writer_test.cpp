/*
 * Tests how a frame is saved as a picture file: OutputFilePath appends the format's extension to a
 * base name, WriteOutputImage encodes the picture and writes it there, and OutputFormatOfPath maps
 * a path's extension back to a format. Before replacing an existing file, WriteOutputImage asks a
 * question through a callback and writes only when the callback returns true. The tests work in a
 * temporary folder and check each written file by its leading signature bytes.
 */
#include "core/codecs/output_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "temp_dir.h"
#include "test_image.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

// The settings a save dialog starts from, so every write in these tests uses the same encoder
// options.
SaveParams DialogDefaults() {
    return DefaultSaveParams();
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector, which the
// callers check for.
std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each char of the prefix is compared as an unsigned byte, so signature bytes above 127 match the
// bytes read from the file.
bool StartsWith(const std::vector<std::uint8_t>& bytes, const std::string& prefix) {
    return bytes.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

TEST(OutputWriterTest, EachFormatWritesItsFileNamedByTheCaption) {
    test::TempDir dir;
    const Image picture = test::PatternImage(40, 30);
    const struct {
        OutputFormat format;
        const char* extension;
        std::string magic;
    } cases[] = {
        {OutputFormat::BMP, ".bmp", "BM"},
        {OutputFormat::JPG, ".jpg", "\xFF\xD8\xFF"},
        {OutputFormat::GIF, ".gif", "GIF89a"},
        {OutputFormat::TIF, ".tif", "II*"},
        {OutputFormat::PCX, ".pcx", "\x0A\x05"},
        {OutputFormat::PNG, ".png", "\x89PNG"},
        {OutputFormat::TGA, ".tga", ""},
        {OutputFormat::WBMP, ".wbmp", std::string("\0\0", 2)},
        {OutputFormat::PS, ".ps", "%!PS"},
        {OutputFormat::PDF, ".pdf", "%PDF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        // The caption's dots and brackets stay part of the name: the extension is appended rather
        // than replacing anything after the last dot, so the BMP case expects
        // "clip.avi[0.00.05,20].bmp".
        const std::string base = (dir / "clip.avi[0.00.05,20]").string();
        const fs::path expected = base + c.extension;
        EXPECT_EQ(OutputFilePath(base, c.format), expected);
        // Quality 100 for every format; the callback would approve a replacement, though each file
        // here is new.
        EXPECT_TRUE(WriteOutputImage(picture, c.format, 100, DialogDefaults(), base,
                                     [](const std::string&) { return true; }));
        const auto bytes = ReadAll(expected);
        ASSERT_FALSE(bytes.empty());
        EXPECT_TRUE(StartsWith(bytes, c.magic));
    }
    // Ten formats give exactly ten files, so any extra entry would be something left over by a
    // write.
    EXPECT_EQ(test::EntryNames(dir.path()).size(), 10u) << "no temporary file is left";
}

// Only the last extension counts and case is ignored: "jpeg" and "jpe" map to JPG, "tiff" maps to
// TIF, and an unknown extension or none gives nullopt.
TEST(OutputWriterTest, TheExtensionNamesTheFormat) {
    const struct {
        const char* path;
        std::optional<OutputFormat> format;
    } cases[] = {
        {"/out/a.bmp", OutputFormat::BMP},
        {"/out/a.JPG", OutputFormat::JPG},
        {"b.wbmp", OutputFormat::WBMP},
        {"c.Pdf", OutputFormat::PDF},
        {"clip.avi[0.00.05,20].tif", OutputFormat::TIF},
        {"d.jpeg", OutputFormat::JPG},
        {"d.JPE", OutputFormat::JPG},
        {"d.tiff", OutputFormat::TIF},
        {"d.jp2", std::nullopt},
        {"e", std::nullopt},
        {"f.bmp.txt", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OutputFormatOfPath(c.path), c.format) << c.path;
    }
}

TEST(OutputWriterTest, AnExistingFileIsReplacedOnlyAfterYes) {
    test::TempDir dir;
    const std::string base = (dir / "frame").string();
    const fs::path file = base + ".png";
    test::WriteTextFile(file, "the user's file");

    std::vector<std::string> questions;
    // Builds a callback that records each question it is asked and always returns the given
    // answer.
    const auto answer = [&](bool yes) {
        return [&questions, yes](const std::string& question) {
            questions.push_back(question);
            return yes;
        };
    };
    // Declining makes the write return false without touching the file.
    EXPECT_FALSE(WriteOutputImage(test::PatternImage(8, 8), OutputFormat::PNG, 100,
                                  DialogDefaults(), base, answer(false)));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], file.string() + " already exists.\r\nDo you want to replace it?");
    // 15 is the length of the text written above, so the old content is still there.
    EXPECT_EQ(fs::file_size(file), 15u) << "declining leaves the file as it was";

    // Saying yes replaces the text with a real PNG.
    EXPECT_TRUE(WriteOutputImage(test::PatternImage(8, 8), OutputFormat::PNG, 100, DialogDefaults(),
                                 base, answer(true)));
    EXPECT_TRUE(StartsWith(ReadAll(file), "\x89PNG"));
}

TEST(OutputWriterTest, AWriteIntoAMissingFolderFailsWithTheFileName) {
    test::TempDir dir;
    // The "missing" folder is never created, so the write cannot open its file and must throw.
    const std::string base = (dir / "missing" / "frame").string();
    try {
        WriteOutputImage(test::PatternImage(8, 8), OutputFormat::BMP, 100, DialogDefaults(), base,
                         [](const std::string&) { return true; });
        FAIL() << "no error";
    } catch (const Error& e) {
        // The message must contain the full output path, extension included.
        EXPECT_NE(std::string(e.what()).find(base + ".bmp"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace rw
