#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace rw::cli {

// A one-line progress bar, redrawn in place with '\r':
//   label [##########..........]  50%  (2/4)
// It writes only when the stream is a terminal, so piped or redirected output
// stays clean, and only when the line it would draw differs from the last one.
class ProgressBar {
public:
    ProgressBar(std::ostream& out, bool isTerminal) : out_(out), isTerminal_(isTerminal) {}

    static bool StderrIsTerminal();

    // Ends a bar still running, then draws the new one at 0.
    void start(std::uint64_t total, std::string label);
    // Counts above the total are shown as the total.
    void set(std::uint64_t done);
    void advance(std::uint64_t step = 1) { set(done_ + step); }
    // Ends the line, leaving the last state visible. Does nothing unless running.
    void finish();

    bool running() const { return running_; }

private:
    std::string render() const;
    void draw();

    std::ostream& out_;
    bool isTerminal_;
    bool running_ = false;
    std::uint64_t total_ = 0;
    std::uint64_t done_ = 0;
    std::string label_;
    std::string lastLine_;
};

}  // namespace rw::cli
