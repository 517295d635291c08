#include "cli/interrupt_flag.h"

namespace rw::cli {
namespace {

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
    sigaction(SIGINT, &action, &previous_);
}

InterruptFlag::~InterruptFlag() {
    sigaction(SIGINT, &previous_, nullptr);
}

bool InterruptFlag::raised() const {
    return interrupted != 0;
}

}  // namespace rw::cli
