/*
 * Installs a handler for the listed signals that only sets a shared flag, and restores the earlier
 * handlers on destruction.
 */
#include "cli/interrupt_flag.h"

#include "core/base/error.h"

namespace rw::cli {
namespace {

// Shared by every instance, and reset in the constructor so that a signal seen by an earlier flag
// does not carry over.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void RaiseInterrupt(int) {
    interrupted = 1;
}

}  // namespace

InterruptFlag::InterruptFlag() {
    interrupted = 0;
    struct sigaction action {};
    action.sa_handler = RaiseInterrupt;
    // Calls on other threads (the device's, the movie writer's) go on as if nothing came.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        // Saves the current action first so that the destructor can put it back.
        sigaction(kSignals[i], nullptr, &previous_[i]);
        if (kSignals[i] != SIGHUP || previous_[i].sa_handler != SIG_IGN) {
            sigaction(kSignals[i], &action, nullptr);
        }
    }
}

InterruptFlag::~InterruptFlag() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], &previous_[i], nullptr);
    }
}

void InterruptFlag::throwIfRaised(const std::string& output) const {
    if (raised()) {
        throw Error("Interrupted: " + output + " was not written.");
    }
}

bool InterruptFlag::raised() const {
    return interrupted != 0;
}

}  // namespace rw::cli
