#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "run_cli.h"

namespace rw::cli {

// Runs the command line in a child process allowed `extraBytes` of address
// space beyond what it has at its start, so that a command taking more fails
// there rather than here; its exit code and error stream come back. An exit
// code of -1: the child could not be run, or died.
inline CliOutcome RunCliWithin(const std::vector<std::string>& args, std::uint64_t extraBytes) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return {-1, "", "no pipe"};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::uint64_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const std::uint64_t limit =
            pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) + extraBytes;
        const rlimit address{limit, limit};
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &address) != 0) {
            ::_exit(100);
        }
        const CliOutcome outcome = RunCli(args);
        for (std::size_t at = 0; at < outcome.err.size();) {
            const ssize_t n =
                ::write(pipeEnds[1], outcome.err.data() + at, outcome.err.size() - at);
            if (n <= 0) {
                break;
            }
            at += static_cast<std::size_t>(n);
        }
        ::_exit(outcome.exitCode);
    }
    ::close(pipeEnds[1]);
    std::string err;
    char buffer[4096];
    for (ssize_t n; child != -1 && (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        err.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    if (child == -1 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return {-1, "", err};
    }
    return {WEXITSTATUS(status), "", err};
}

}  // namespace rw::cli
