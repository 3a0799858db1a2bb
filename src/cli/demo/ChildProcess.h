#pragma once
// A child process of the `rook` command (a server, a shell run), with its standard output
// read line by line through a pipe or left on the terminal. The destructor stops a child that
// still runs, so nothing it started outlives the command.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rook::cli {

class ChildProcess {
public:
    struct Options {
        // Read the child's standard output (and error) through a pipe; otherwise it writes to
        // ours.
        bool captureOutput = true;
        // Extra environment entries ("NAME=value").
        std::vector<std::string> environment;
    };

    // Starts `argv[0]` (a path) with the arguments. Raises std::runtime_error when it cannot.
    ChildProcess(std::vector<std::string> argv, Options options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running();

    // Waits for a line of output for which `match` is true, up to `timeout`; every line read
    // is kept (output()). Null when the time passed or the child closed its output first.
    std::optional<std::string> WaitForLine(const std::function<bool(const std::string&)>& match,
                                           std::chrono::milliseconds timeout);
    // Reads what the child has written so far without waiting.
    void Drain();
    const std::vector<std::string>& output() const { return lines_; }

    // Sends `signal`; then waits up to `timeout` for the child to end. The exit code, or
    // 128 + the signal that ended it; null when it still runs.
    std::optional<int> Stop(int signal, std::chrono::milliseconds timeout);
    // Waits for the child to end on its own, up to `timeout`.
    std::optional<int> Wait(std::chrono::milliseconds timeout);

    // The path of the running `rook` executable, to start another of its commands.
    static std::string SelfPath();

private:
    bool ReadSome(std::chrono::milliseconds timeout);

    pid_t pid_ = -1;
    int out_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
    std::optional<int> exitCode_;
};

}  // namespace rook::cli
