/*
 * Draws a one-line text progress bar on a stream, but only when told the stream is a terminal.
 * start, set and finish move the bar through its states; set and finish do nothing unless a bar
 * was started. Every draw goes through render, which builds the whole line from the label, done
 * and total.
 */
#include "cli/progress_bar.h"

#include <unistd.h>

#include <algorithm>

namespace rw::cli {

namespace {

constexpr std::uint64_t kBarWidth = 20;

}  // namespace

bool ProgressBar::StderrIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

void ProgressBar::start(std::uint64_t total, std::string label) {
    finish();
    running_ = true;
    total_ = total;
    done_ = 0;
    label_ = std::move(label);
    lastLine_.clear();
    draw();
}

void ProgressBar::set(std::uint64_t done) {
    if (!running_) {
        return;
    }
    done_ = std::min(done, total_);
    draw();
}

void ProgressBar::finish() {
    if (!running_) {
        return;
    }
    running_ = false;
    if (isTerminal_) {
        out_ << '\n' << std::flush;
    }
}

// With total 4 and done 2, filled is 2*20/4 = 10 and percent is 50, padded to three characters,
// giving "[##########..........]  50%  (2/4)". Because set keeps done at most total, percent never
// exceeds 100.
std::string ProgressBar::render() const {
    // An empty job is complete from the start.
    const std::uint64_t filled = total_ == 0 ? kBarWidth : done_ * kBarWidth / total_;
    const std::uint64_t percent = total_ == 0 ? 100 : done_ * 100 / total_;

    std::string line = label_;
    if (!line.empty()) {
        line += ' ';
    }
    line += '[';
    line.append(filled, '#');
    line.append(kBarWidth - filled, '.');
    line += "] ";
    const std::string percentText = std::to_string(percent);
    line.append(3 - percentText.size(), ' ');
    line += percentText + "%  (" + std::to_string(done_) + '/' + std::to_string(total_) + ')';
    return line;
}

void ProgressBar::draw() {
    if (!isTerminal_) {
        return;
    }
    std::string line = render();
    if (line == lastLine_) {
        return;
    }
    // Blank out what is left of a longer previous line.
    std::string padding(lastLine_.size() > line.size() ? lastLine_.size() - line.size() : 0, ' ');
    out_ << '\r' << line << padding << std::flush;
    lastLine_ = std::move(line);
}

}  // namespace rw::cli
