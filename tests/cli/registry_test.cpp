/*
 * Tests Registry, whose list of subcommands stays sorted by name whatever the order they were
 * added in; find needs the exact name. add throws std::invalid_argument for a name the command
 * line could not reach, or for a subcommand with no run function, and a refused add leaves the
 * registry as it was.
 */
#include "cli/registry.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace rw::cli {
namespace {

// Only the name varies. The run function is a stub that returns 0, so every subcommand built here
// passes add's check for a run function.
Subcommand Named(std::string name) {
    return {std::move(name), "summary", "", "",
            [](const std::vector<std::string>&, Context&) { return 0; }};
}

TEST(RegistryTest, KeepsSubcommandsSortedAndFindsThem) {
    Registry registry;
    registry.add(Named("split"));
    registry.add(Named("gif"));
    ASSERT_EQ(registry.all().size(), 2u);
    EXPECT_EQ(registry.all()[0].name, "gif");
    EXPECT_EQ(registry.all()[1].name, "split");
    ASSERT_NE(registry.find("split"), nullptr);
    EXPECT_EQ(registry.find("split")->name, "split");
    EXPECT_EQ(registry.find("spl"), nullptr);
}

TEST(RegistryTest, RejectsNamesTheCommandLineCannotReach) {
    Registry registry;
    registry.add(Named("gif"));
    // The names are refused as empty, already taken, "help", and starting with a dash.
    for (const std::string name : {"", "gif", "help", "--gif"}) {
        EXPECT_THROW(registry.add(Named(name)), std::invalid_argument) << "'" << name << "'";
    }
    Subcommand noRun = Named("still");
    noRun.run = nullptr;
    EXPECT_THROW(registry.add(std::move(noRun)), std::invalid_argument);
    // Only "gif" remains, so none of the refused adds left an entry behind.
    EXPECT_EQ(registry.all().size(), 1u);
}

}  // namespace
}  // namespace rw::cli
