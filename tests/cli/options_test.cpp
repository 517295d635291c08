/*
 * Tests ParseOptions, the accessors of ParsedOptions and the two help formatters against one table
 * that holds an option of each value kind. Outcome flattens a parse into one comparable string:
 * "name=value " for each option given and "[operand] " for each operand, or the UsageError text.
 * The expected messages show how the definition fields shape the wording: valueName, minimum and
 * maximum, numberWords, the choice list and choiceWords. A second test passes two tables to show
 * which one defines an option named in both.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/subcommand.h"

namespace rw::cli {
namespace {

const OptionTable& Table() {
    // The table is built once and returned by reference. Parse results hold pointers to its
    // entries and to the table itself, so it must outlive them.
    static const OptionTable table = {
        {.name = "-o", .valueName = "OUT"},
        {.name = "--n",
         .valueName = "N",
         .kind = OptionValue::WholeNumber,
         .minimum = -5,
         .maximum = 30,
         .help = "a number"},
        {.name = "--count",
         .valueName = "K",
         .kind = OptionValue::WholeNumber,
         .minimum = 1,
         .maximum = 9,
         .numberWords = "a number of stills"},
        {.name = "--pick",
         .valueName = "X",
         .kind = OptionValue::Choice,
         .choices = {"a", "b", "c"}},
        {.name = "--flip", .valueName = "h|v", .kind = OptionValue::Choice, .choices = {"h", "v"}},
        {.name = "--codec",
         .valueName = "NAME",
         .kind = OptionValue::Choice,
         .choices = {"raw", "mjpeg", "h264"},
         .choiceWords = "takes one of"},
        {.name = "--colour", .valueName = "COLOR", .kind = OptionValue::Colour},
        {.name = "--flag", .kind = OptionValue::None, .help = "first line\nsecond line"},
        {.name = "--checked",
         .valueName = "OK",
         .kind = OptionValue::Checked,
         .check =
             [](const std::string& text) {
                 // A Checked option refuses a value only by throwing UsageError from its check.
                 if (text != "ok") {
                     throw UsageError("--checked wants ok, not '" + text + "'");
                 }
             }},
    };
    return table;
}

// What ParseOptions over Table() makes of args: the options as "name=value"
// and the operands, or the message it throws.
std::string Outcome(const std::vector<std::string>& args, std::size_t maxOperands) {
    try {
        const ParsedOptions parsed = ParseOptions(args, {&Table()}, maxOperands);
        std::string text;
        for (const ParsedOptions::Given& given : parsed.given()) {
            text += given.definition->name + "=" + given.value + " ";
        }
        for (const std::string& operand : parsed.operands()) {
            text += "[" + operand + "] ";
        }
        return text;
    } catch (const UsageError& error) {
        return std::string("error: ") + error.what();
    }
}

TEST(ParseOptionsTest, ReadsEachKindAndRefusesWhatItDoesNotTake) {
    // "-" is taken as an operand while there is room for one, but with no room it is reported as
    // an unknown option. A parse stops at the first bad argument: "--n 99 --bogus" reports the
    // number, while "--bogus --n 99" reports the option.
    const struct {
        std::vector<std::string> args;
        std::size_t maxOperands;
        std::string outcome;
    } cases[] = {
        // Options and operands in any order; a value is the next argument,
        // whatever it looks like; an option given again adds a value.
        {{"in", "-o", "x", "--flag", "--n", "-5", "--n", "30"},
         1,
         "-o=x --flag= --n=-5 --n=30 [in] "},
        {{"-o", "--flag"}, 0, "-o=--flag "},
        {{"a", "b", "c"}, kAnyNumberOfOperands, "[a] [b] [c] "},
        {{"-", "-o", "x"}, 1, "-o=x [-] "},
        // Values refused where they are met, named with the option.
        {{"--n", "31"}, 0, "error: --n takes a whole number from -5 to 30, not '31'"},
        {{"--n", "2.5"}, 0, "error: --n takes a whole number from -5 to 30, not '2.5'"},
        {{"--n", ""}, 0, "error: --n takes a whole number from -5 to 30, not ''"},
        {{"--count", "0"}, 0, "error: --count takes a number of stills from 1 to 9, not '0'"},
        {{"--pick", "d"}, 0, "error: --pick is one of a, b, c, not 'd'"},
        {{"--pick", "A"}, 0, "error: --pick is one of a, b, c, not 'A'"},
        {{"--flip", "x"}, 0, "error: --flip is h or v, not 'x'"},
        {{"--codec", "xvid"}, 0, "error: --codec takes one of raw, mjpeg, h264, not 'xvid'"},
        {{"--colour", "red"}, 0, "error: --colour takes a colour as #RRGGBB or R,G,B, not 'red'"},
        {{"--colour", "1,2,3"}, 0, "--colour=1,2,3 "},
        {{"--checked", "no"}, 0, "error: --checked wants ok, not 'no'"},
        {{"--checked", "ok"}, 0, "--checked=ok "},
        // Missing values, unknown options and operands too many.
        {{"in", "--n"}, 1, "error: missing value after --n"},
        {{"--bogus", "--n", "99"}, 1, "error: unknown option '--bogus'"},
        {{"--n", "99", "--bogus"}, 1, "error: --n takes a whole number from -5 to 30, not '99'"},
        {{"--n=5"}, 1, "error: unknown option '--n=5'"},
        {{"-"}, 0, "error: unknown option '-'"},
        {{"a", "b"}, 1, "error: unexpected argument 'b'"},
        {{"a"}, 0, "error: unexpected argument 'a'"},
    };
    for (const auto& c : cases) {
        // Each argument is quoted in the failure message, so an empty one shows as ''.
        std::string args;
        for (const std::string& arg : c.args) {
            args += "'" + arg + "' ";
        }
        EXPECT_EQ(Outcome(c.args, c.maxOperands), c.outcome) << args;
    }
}

TEST(ParseOptionsTest, ValuesReadAsTheirKindsTheLastGivenWinning) {
    const ParsedOptions parsed = ParseOptions(
        {"--n", "3", "--pick", "c", "--colour", "#0A0B0C", "--n", "-4", "in"}, {&Table()}, 1);
    // --n was given as 3 and then as -4, so the later value is returned.
    EXPECT_EQ(parsed.number("--n", 0), -4);
    EXPECT_EQ(parsed.number("--count", 7), 7);
    // choice returns the index within choices, so "c" among a, b, c gives 2. An option that is
    // absent returns the default given.
    EXPECT_EQ(parsed.choice("--pick", 0), 2U);
    EXPECT_EQ(parsed.choice("--flip", 1), 1U);
    // The hex pairs 0A, 0B and 0C read as 10, 11 and 12.
    EXPECT_EQ(parsed.colour("--colour", Rgb{}), (Rgb{10, 11, 12}));
    EXPECT_TRUE(parsed.has("--n"));
    EXPECT_FALSE(parsed.has("--flag"));
    EXPECT_EQ(parsed.text("-o"), std::nullopt);
    EXPECT_EQ(parsed.required("--n"), "-4");
    try {
        parsed.required("-o");
        ADD_FAILURE() << "no error for a missing -o";
    } catch (const UsageError& error) {
        // The message is built from the name and valueName: "missing -o OUT".
        EXPECT_STREQ(error.what(), "missing -o OUT");
    }
}

TEST(ParseOptionsTest, TheFirstTableNamingAnOptionGivesIt) {
    const OptionTable shared = {
        {.name = "--colour", .valueName = "N", .kind = OptionValue::WholeNumber, .maximum = 9},
        {.name = "--dpi", .valueName = "N", .kind = OptionValue::WholeNumber, .maximum = 9},
    };
    // Table() comes first, so its Colour definition of --colour wins and "#000000" is accepted.
    // --dpi exists only in shared. given() keeps the order of the arguments.
    const ParsedOptions parsed =
        ParseOptions({"--dpi", "4", "--colour", "#000000"}, {&Table(), &shared}, 0);
    ASSERT_EQ(parsed.given().size(), 2U);
    EXPECT_EQ(parsed.given()[0].table, &shared);
    EXPECT_EQ(parsed.given()[1].table, &Table());
    EXPECT_EQ(parsed.given()[1].definition->kind, OptionValue::Colour);
}

TEST(OptionsHelpTest, LinesOfTheOptionsWithHelpTheirDescriptionsInAColumn) {
    // Only --n and --flag have help, so --count and the others are left out. The second line of
    // --flag's help continues in the same column.
    EXPECT_EQ(OptionsHelp(Table()),
              "  --n N                       a number\n"
              "  --flag                      first line\n"
              "                              second line\n");
    // The left part, 28 characters long, does not fit the 20-character column, so the help goes on
    // the next line, indented by 20 spaces.
    EXPECT_EQ(OptionHelpLine("  --a-very-long-option VALUE", "help", 20),
              "  --a-very-long-option VALUE\n"
              "                    help\n");
}

}  // namespace
}  // namespace rw::cli
