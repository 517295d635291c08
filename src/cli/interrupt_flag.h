#pragma once

#include <csignal>

namespace rw::cli {

// Turns Ctrl+C (SIGINT) into a flag a command polls, so that it can end
// cleanly, for as long as it lives; the handler before it comes back after.
class InterruptFlag {
public:
    InterruptFlag();
    ~InterruptFlag();
    InterruptFlag(const InterruptFlag&) = delete;
    InterruptFlag& operator=(const InterruptFlag&) = delete;

    bool raised() const;

private:
    struct sigaction previous_ {};
};

}  // namespace rw::cli
