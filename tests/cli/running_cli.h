#pragma once

// The real program started as a process of its own, for what only a process
// shows: how a signal ends it, and what reaches a pipe while it runs.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rw::test {

class RunningCli {
public:
    using Clock = std::chrono::steady_clock;

    struct Outcome {
        bool ended = false;      // false: still running at the limit (then killed)
        int exitCode = -1;       // when it exited
        int killedBy = 0;        // the signal that ended it, when one did
        std::string out;         // all of its standard output
        std::string err;         // all of its standard error
        Clock::duration took{};  // from the start to the end
    };

    // Starts `program` with `args` and this process's environment, standard
    // output and error on pipes, and SIGINT, SIGTERM and SIGHUP at their
    // defaults whatever the test runner set, but for those `ignored` (as
    // nohup ignores SIGHUP).
    RunningCli(const std::string& program, const std::vector<std::string>& args,
               const std::vector<int>& ignored = {}) {
        std::vector<std::string> argStrings{program};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv = Pointers(argStrings);

        int out[2];
        int err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
            return;
        }
        started_ = Clock::now();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(err[1], STDERR_FILENO);
            for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
                ::signal(number, SIG_DFL);
            }
            for (const int number : ignored) {
                ::signal(number, SIG_IGN);
            }
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        outFd_ = out[0];
        errFd_ = err[0];
    }

    RunningCli(const RunningCli&) = delete;
    RunningCli& operator=(const RunningCli&) = delete;

    ~RunningCli() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (const int fd : {outFd_, errFd_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    bool started() const { return pid_ > 0; }

    // The next whole line of standard output (without its '\n'), waiting at
    // most `limit` for it; nothing when none came.
    std::optional<std::string> readLine(std::chrono::milliseconds limit) {
        const Clock::time_point deadline = Clock::now() + limit;
        for (;;) {
            if (const std::size_t end = out_.find('\n', lineStart_); end != std::string::npos) {
                std::string line = out_.substr(lineStart_, end - lineStart_);
                lineStart_ = end + 1;
                return line;
            }
            if (outFd_ < 0 || !pump(deadline)) {
                return std::nullopt;
            }
        }
    }

    void signal(int number) const { ::kill(pid_, number); }

    // Whether signal `number` was sent and no thread of the program has taken
    // it yet, as /proc tells (a signal sent to the process waits in its shared
    // pending set until a thread takes it and runs the handler). False once
    // the process has ended.
    bool signalPending(int number) const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("ShdPnd:")) {
                const std::uint64_t pending = std::stoull(line.substr(7), nullptr, 16);
                return (pending >> (number - 1) & 1) != 0;
            }
        }
        return false;
    }

    // Whether the process has not ended yet.
    bool running() {
        if (!status_ && ::waitpid(pid_, &status_.emplace(), WNOHANG) != pid_) {
            status_.reset();
        }
        return !status_;
    }

    // Waits at most `limit` for the process to end, collecting what it says;
    // kills it when it is still running then.
    Outcome wait(std::chrono::milliseconds limit) {
        const Clock::time_point deadline = Clock::now() + limit;
        while ((outFd_ >= 0 || errFd_ >= 0) && pump(deadline)) {
        }
        Outcome outcome;
        if (outFd_ >= 0 || errFd_ >= 0) {
            ::kill(pid_, SIGKILL);
        } else {
            outcome.ended = true;
        }
        if (!status_) {
            ::waitpid(pid_, &status_.emplace(), 0);
        }
        const int status = *status_;
        outcome.took = Clock::now() - started_;
        if (WIFEXITED(status)) {
            outcome.exitCode = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status) && outcome.ended) {
            outcome.killedBy = WTERMSIG(status);
        }
        outcome.out = out_;
        outcome.err = err_;
        return outcome;
    }

private:
    static std::vector<char*> Pointers(std::vector<std::string>& strings) {
        std::vector<char*> pointers;
        for (std::string& s : strings) {
            pointers.push_back(s.data());
        }
        pointers.push_back(nullptr);
        return pointers;
    }

    // Reads what is there on either pipe, waiting until `deadline` for some;
    // false when the deadline passed with nothing.
    bool pump(Clock::time_point deadline) {
        pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
        if (ready <= 0) {
            return ready < 0 && errno == EINTR;
        }
        take(fds[0], outFd_, out_);
        take(fds[1], errFd_, err_);
        return true;
    }

    static void take(const pollfd& polled, int& fd, std::string& into) {
        if (fd < 0 || (polled.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            return;
        }
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            ::close(fd);
            fd = -1;
        }
    }

    pid_t pid_ = -1;
    std::optional<int> status_;  // once reaped
    int outFd_ = -1;
    int errFd_ = -1;
    Clock::time_point started_;
    std::string out_;
    std::string err_;
    std::size_t lineStart_ = 0;
};

}  // namespace rw::test
