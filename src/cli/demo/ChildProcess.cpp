/*
 * Starts a program with posix_spawn, collects its output as lines and reaps it. Everything runs on
 * the caller's thread: the pipe is read only inside WaitForLine, Wait, Stop and Drain, so a caller
 * that leaves a talkative child alone for long lets the pipe fill and the child block. ReadSome
 * turns bytes into lines_, which the other methods search or return. Once running() has reaped the
 * child, exitCode_ holds the result and the process id is not used again.
 */
#include "cli/demo/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace rook::cli {
namespace {

using Clock = std::chrono::steady_clock;

// Follows the shell's convention: a child ended by SIGKILL (9) gives 137, one ended by SIGTERM
// (15) gives 143.
int DecodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv, Options options) {
    if (argv.empty()) throw std::runtime_error("no program to start");
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.captureOutput) {
        // Close-on-exec keeps the pipe's own descriptors out of this child and later ones. A stray
        // copy of the write end would hold back the end of output; the copies made by dup2 stay
        // open.
        if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const auto& e : options.environment) env.push_back(e);
    // Pointers are taken only after env is complete, because growing the vector can move its
    // strings.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or reading would never report end of file after the
    // child exits.
    if (options.captureOutput) close(pipeFds[1]);
    // posix_spawn returns the error number itself, so rc is used here and not errno.
    if (rc != 0) {
        if (pipeFds[0] >= 0) close(pipeFds[0]);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    }
    out_ = pipeFds[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !exitCode_) {
        if (!Stop(SIGTERM, std::chrono::seconds(3))) Stop(SIGKILL, std::chrono::seconds(3));
    }
    if (out_ >= 0) close(out_);
}

bool ChildProcess::running() {
    if (exitCode_) return false;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        exitCode_ = DecodeStatus(status);
        return false;
    }
    return r == 0;
}

// Reads at most one buffer. True means the pipe is still usable, even if nothing came in time;
// out_ turns -1 once the output has ended.
bool ChildProcess::ReadSome(std::chrono::milliseconds timeout) {
    if (out_ < 0) return false;
    pollfd p{out_, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(timeout.count()));
    if (ready <= 0) return ready == 0;
    char buf[4096];
    const ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) {
        close(out_);
        out_ = -1;
        // A last line without a newline is kept as a line too.
        if (!partial_.empty()) lines_.push_back(std::exchange(partial_, {}));
        return false;
    }
    partial_.append(buf, static_cast<size_t>(n));
    // With "ab" left over and "c\nde" read, the line "abc" is stored and "de" waits for more.
    for (size_t at; (at = partial_.find('\n')) != std::string::npos;) {
        lines_.push_back(partial_.substr(0, at));
        partial_.erase(0, at + 1);
    }
    return true;
}

std::optional<std::string> ChildProcess::WaitForLine(const std::function<bool(const std::string&)>& match,
                                                     std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // The search starts at the first line kept, so a line read during an earlier call is still
    // found.
    size_t seen = 0;
    while (true) {
        for (; seen < lines_.size(); ++seen) {
            if (match(lines_[seen])) return lines_[seen];
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        if (!ReadSome(std::min(left, std::chrono::milliseconds(100))) && out_ < 0) {
            // The final read may have added the unfinished last line, so the new lines are checked
            // once more before giving up.
            for (; seen < lines_.size(); ++seen) {
                if (match(lines_[seen])) return lines_[seen];
            }
            return std::nullopt;
        }
    }
}

void ChildProcess::Drain() {
    while (out_ >= 0 && ReadSome(std::chrono::milliseconds(0))) {
        pollfd p{out_, POLLIN, 0};
        // ReadSome also returns true when nothing arrived, so without this check the loop would
        // spin on a silent child.
        if (poll(&p, 1, 0) <= 0) break;
    }
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (running()) {
        if (Clock::now() >= deadline) return std::nullopt;
        // Keep reading, so a child that writes a lot never blocks on a full pipe.
        if (out_ >= 0) {
            ReadSome(std::chrono::milliseconds(20));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // The child can exit with output still in the pipe; this collects it.
    Drain();
    return exitCode_;
}

std::optional<int> ChildProcess::Stop(int signal, std::chrono::milliseconds timeout) {
    // running() comes first so that a child already reaped is not signalled, as its process id may
    // belong to another process by then.
    if (running()) kill(pid_, signal);
    return Wait(timeout);
}

std::string ChildProcess::SelfPath() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) throw std::runtime_error("cannot find the rook executable: " + ec.message());
    return path.string();
}

}  // namespace rook::cli
