/*
 * Writes the program's help. PrintUsage gives the general usage, every registered subcommand in an
 * aligned table, and the global options. PrintSubcommandHelp gives one subcommand's usage line,
 * summary and details.
 */
#include "cli/help_text.h"

#include <algorithm>
#include <string>

#include "core/base/version.h"

namespace rw::cli {

void PrintUsage(const Registry& registry, std::ostream& out) {
    out << kProductName << ' ' << kVersion << '\n'
        << "Usage: " << kProgramName << " [SUBCOMMAND] [ARGS...]\n"
        << "With no arguments, opens the main window; with only names of existing files\n"
        << "(none of them a subcommand's name), opens them there.\n\n";

    if (registry.all().empty()) {
        out << "No subcommands yet.\n";
    } else {
        // Pads each name to the longest plus two spaces so the summaries line up: with "gif" and
        // "motion", "gif" gets five spaces.
        std::size_t width = 0;
        for (const Subcommand& s : registry.all()) {
            width = std::max(width, s.name.size());
        }
        out << "Subcommands:\n";
        for (const Subcommand& s : registry.all()) {
            out << "  " << s.name << std::string(width - s.name.size() + 2, ' ') << s.summary
                << '\n';
        }
    }

    out << "\nOptions:\n"
        << "  -h, --help   Show this help; \"help SUBCOMMAND\" shows a subcommand's help\n"
        << "  --version    Show the version\n"
        << "  --verbose    Before SUBCOMMAND: also show FFmpeg's own messages about the video\n"
        << "               files read (damaged pictures, odd streams); they are left out\n"
        << "               otherwise\n";
}

void PrintSubcommandHelp(const Subcommand& subcommand, std::ostream& out) {
    out << "Usage: " << kProgramName << ' ' << subcommand.name;
    if (!subcommand.usage.empty()) {
        out << ' ' << subcommand.usage;
    }
    out << '\n' << subcommand.summary << '\n';
    if (!subcommand.details.empty()) {
        out << '\n' << subcommand.details;
        // Ends the output with exactly one newline whether or not the details already end with
        // one.
        if (subcommand.details.back() != '\n') {
            out << '\n';
        }
    }
}

}  // namespace rw::cli
