#include "core/codecs/format_parameters.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/base/error.h"
#include "core/codecs/output_writer.h"
#include "core/rules/save_dialog_rules.h"
#include "test_image.h"

namespace rw {
namespace {

std::string RowName(const FormatParameter& p) {
    return std::string(DescribeOutputFormat(p.format).listText) + " --" + std::string(p.option);
}

// A value other than the default that the writer must show in the file.
int OtherValue(const FormatParameter& p) {
    switch (p.kind) {
        case ParameterKind::Number:
            return p.defaultValue == p.maximum ? p.minimum : p.maximum;
        case ParameterKind::Switch:
            return 1;
        case ParameterKind::Choice:
            return p.defaultValue == 0 ? 1 : 0;
        case ParameterKind::Colour:
            return 0xFF8000;
        case ParameterKind::Text:
            break;
    }
    return 0;
}

// Every declared parameter reaches its writer: a value other than the
// default changes the file, and reads back as it was set.
TEST(FormatParametersTest, EveryParameterChangesTheWrittenFile) {
    const Image picture = test::PatternImage(48, 32);
    // Parameters that only show together with another one.
    const std::map<std::string, std::string> needs = {
        {"BMP --compression", "colors"},  // run-length coding needs a palette
        {"GIF --transparent-color", "transparent"},
    };
    for (const FormatParameter& p : FormatParameters()) {
        SCOPED_TRACE(RowName(p));
        SaveParams params = DefaultSaveParams(p.format);
        if (const auto need = needs.find(RowName(p)); need != needs.end()) {
            const FormatParameter* other = FindParameter(p.format, need->second);
            ASSERT_NE(other, nullptr);
            other->set(params, other->kind == ParameterKind::Switch ? 1 : 2);
        }
        const Bytes before = EncodeOutputImage(picture, p.format, 100, params);
        if (p.kind == ParameterKind::Text) {
            p.setText(params, "Frame seven");
            EXPECT_EQ(p.getText(params), "Frame seven");
        } else {
            p.set(params, OtherValue(p));
            EXPECT_EQ(p.get(params), OtherValue(p));
        }
        EXPECT_NE(EncodeOutputImage(picture, p.format, 100, params), before);
    }
}

// The dialog's reset values and the table's defaults are one and the same.
TEST(FormatParametersTest, DefaultsAreWhatTheDialogStoresOnAFreshTab) {
    for (const FormatParameter& p : FormatParameters()) {
        SCOPED_TRACE(RowName(p));
        const std::optional<SaveTab> tab = TabForFormat(p.format);
        ASSERT_TRUE(tab.has_value());
        SaveParams params;
        WriteTabParams(*tab, DialogValues{}, params);
        if (p.kind == ParameterKind::Text) {
            EXPECT_EQ(p.getText(params), "");
        } else {
            EXPECT_EQ(p.get(params), p.defaultValue);
        }
        EXPECT_FALSE(p.control.empty());
    }
    EXPECT_EQ(DefaultSaveParams(OutputFormat::PCX).depth.bitsPerSample, 8);
    EXPECT_EQ(DefaultSaveParams(OutputFormat::PCX).depth.samplesPerPixel, 1);
    const SaveParams shared = DefaultSaveParams();
    EXPECT_EQ(shared.depth.samplesPerPixel, 3);
    EXPECT_EQ(shared.depth.bitsPerSample, 8);
    EXPECT_EQ(shared.jpeg.quality, 50);
    EXPECT_TRUE(shared.pcx.runLength);
    EXPECT_TRUE(shared.tga.compressed);
}

// The command line decides from the option alone whether a value follows, so
// an option is a switch for every format or for none, and options are unique
// within a format.
TEST(FormatParametersTest, OptionsAreConsistentAcrossFormats) {
    std::map<std::string_view, ParameterKind> kinds;
    for (const FormatParameter& p : FormatParameters()) {
        SCOPED_TRACE(RowName(p));
        const auto [it, added] = kinds.emplace(p.option, p.kind);
        EXPECT_EQ(it->second == ParameterKind::Switch, p.kind == ParameterKind::Switch);
        EXPECT_EQ(FindParameter(p.format, p.option), &p);
        if (p.kind == ParameterKind::Choice) {
            EXPECT_LT(static_cast<std::size_t>(p.defaultValue), p.choices.size());
        }
    }
}

TEST(FormatParametersTest, WritersRefuseValuesOutsideTheDeclaredRange) {
    const Image picture = test::PatternImage(8, 8);
    SaveParams params = DefaultSaveParams(OutputFormat::JPG);
    params.jpeg.quality = 101;
    try {
        EncodeOutputImage(picture, OutputFormat::JPG, 100, params);
        ADD_FAILURE() << "quality 101 was written";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "The JPG quality must lie between 0 and 100, not 101.");
    }
    params = DefaultSaveParams(OutputFormat::PNG);
    params.png.filter = static_cast<PngFilter>(7);
    EXPECT_THROW(EncodeOutputImage(picture, OutputFormat::PNG, 100, params), Error);
}

}  // namespace
}  // namespace rw
