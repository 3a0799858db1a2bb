#pragma once
// For the tests that run `rook serve` as a real process: started with its output on a pipe,
// read line by line while it runs, stopped by a signal.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace rook::serve::testing {

class ServeProcess {
public:
    explicit ServeProcess(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::dup2(fds[1], STDERR_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            const std::string binary = std::string(ROOK_BINARY_DIR) + "/rook";
            std::vector<char*> argv{const_cast<char*>(binary.c_str()), const_cast<char*>("serve")};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(binary.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = fds[0];
    }
    ServeProcess(const ServeProcess&) = delete;
    ServeProcess& operator=(const ServeProcess&) = delete;
    ~ServeProcess() {
        if (pid_ > 0 && !exited_) Stop(SIGKILL);
        if (out_ >= 0) ::close(out_);
    }

    // The rest of the first line printed so far or later that starts with `prefix`; "" when
    // the process ends first or a generous bound passes (a broken test fails, never hangs).
    std::string WaitForLine(const std::string& prefix) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (size_t checked = 0;;) {
            for (size_t end; (end = output_.find('\n', checked)) != std::string::npos; checked = end + 1) {
                if (output_.compare(checked, prefix.size(), prefix) == 0)
                    return output_.substr(checked + prefix.size(), end - checked - prefix.size());
            }
            if (std::chrono::steady_clock::now() > giveUp || ReadSome(100) == Read::Closed) return "";
        }
    }

    // Sends `sig`, reads everything until the process ends and returns its exit code (-1
    // when a signal ended it).
    int Stop(int sig = SIGTERM) {
        ::kill(pid_, sig);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (ReadSome(100) != Read::Closed) {
            if (std::chrono::steady_clock::now() > giveUp) ::kill(pid_, SIGKILL);
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Everything the process printed so far.
    const std::string& output() const { return output_; }

private:
    enum class Read { Data, Nothing, Closed };
    Read ReadSome(int timeoutMs) {
        if (out_ < 0) return Read::Closed;
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return Read::Nothing;
        char buf[4096];
        const ssize_t n = ::read(out_, buf, sizeof buf);
        if (n <= 0) return Read::Closed;
        output_.append(buf, static_cast<size_t>(n));
        return Read::Data;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
    std::string output_;
};

}  // namespace rook::serve::testing
