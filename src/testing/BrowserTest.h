#pragma once
// Shared by the web view's tests: whether a browser is installed, frames run until a page
// has answered, and the check that a test leaves no browser process behind.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/time/Engine.h"
#include "platform/webview/Browser.h"

namespace rook::testing {

inline constexpr const char* kNoBrowser =
    "no browser: the web view tests need chromium (Debian package chromium, installed by rook.sh)";

// Runs frames until `done` holds or `seconds` of real time passed, resting a moment between
// frames so the virtual clock does not spin while the browser works. True when `done` held.
// The limit is generous: a browser starting cold on a loaded machine takes many seconds.
inline bool RunFramesUntil(const std::function<bool()>& done, double seconds = 60) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        engine::Engine::Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Frames for a real-time while, for what must not happen.
inline void RunFramesFor(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        engine::Engine::Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// A file of /proc/<pid>/; "" when the process went meanwhile (its files then fail to read,
// which a stream would throw on).
inline std::string ReadProcFile(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) text.clear();
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

// One process of /proc: its id, parent, process group and state letter.
struct ProcessInfo {
    int pid = 0;
    int ppid = 0;
    int pgrp = 0;
    char state = '?';
    std::string name;
};

inline std::vector<ProcessInfo> Processes() {
    std::vector<ProcessInfo> out;
    DIR* dir = ::opendir("/proc");
    if (!dir) return out;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ReadProcFile("/proc/" + name + "/stat");
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        ProcessInfo p;
        p.pid = std::stoi(name);
        p.name = stat.substr(open + 1, close - open - 1);
        std::istringstream rest(stat.substr(close + 2));
        rest >> p.state >> p.ppid >> p.pgrp;
        out.push_back(p);
    }
    ::closedir(dir);
    return out;
}

// Live (not zombie) processes of the group `pgid`, and (with `children`) children of ours of
// any kind: after a browser is stopped both must be empty.
inline std::vector<ProcessInfo> LeftoverBrowserProcesses(int pgid, bool children = true) {
    std::vector<ProcessInfo> left;
    for (const auto& p : Processes()) {
        const bool ofGroup = pgid > 0 && p.pgrp == pgid && p.state != 'Z';
        const bool ours = children && p.ppid == ::getpid();
        if (ofGroup || ours) left.push_back(p);
    }
    return left;
}

// Processes whose command line mentions `text` (a browser's profile folder: every helper of
// that browser, whatever group or parent it has, names it).
inline std::vector<ProcessInfo> ProcessesMentioning(const std::string& text) {
    std::vector<ProcessInfo> found;
    if (text.empty()) return found;
    for (const auto& p : Processes()) {
        if (p.state == 'Z') continue;
        const std::string cmdline = ReadProcFile("/proc/" + std::to_string(p.pid) + "/cmdline");
        if (cmdline.find(text) != std::string::npos) found.push_back(p);
    }
    return found;
}

// A stopped browser's group is killed at once, but on a busy machine its members take a
// moment to go: what `find` still finds after up to `seconds`.
inline std::vector<ProcessInfo> WaitUntilGone(const std::function<std::vector<ProcessInfo>()>& find,
                                              double seconds = 20) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto left = find();
    while (!left.empty() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        left = find();
    }
    return left;
}

inline std::string Describe(const std::vector<ProcessInfo>& processes) {
    std::string out;
    for (const auto& p : processes) {
        out += std::to_string(p.pid) + " " + p.name + " (" + p.state + ", parent " + std::to_string(p.ppid) + ")\n";
    }
    return out;
}

}  // namespace rook::testing
