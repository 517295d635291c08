#pragma once

#include <csignal>
#include <iterator>
#include <string>

namespace rw::cli {

// Turns Ctrl+C (SIGINT), SIGTERM and SIGHUP into a flag a command polls, so
// that it can end cleanly (a movie closed, an unfinished output removed), for
// as long as it lives; the handlers before it come back after. A SIGHUP the
// program was started ignoring (under nohup) stays ignored; SIGINT and SIGTERM
// are always taken, as a shell script's background command ignores SIGINT
// from the start yet is meant to end on `kill -INT`. A long command makes one
// before it creates anything that a signal would leave half done.
class InterruptFlag {
public:
    InterruptFlag();
    ~InterruptFlag();
    InterruptFlag(const InterruptFlag&) = delete;
    InterruptFlag& operator=(const InterruptFlag&) = delete;

    bool raised() const;
    // Throws rw::Error "Interrupted: OUTPUT was not written." once raised: for
    // a command whose output is written all at once or not at all.
    void throwIfRaised(const std::string& output) const;

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction previous_[std::size(kSignals)]{};
};

}  // namespace rw::cli
