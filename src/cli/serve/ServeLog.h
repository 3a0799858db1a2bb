#pragma once
// What the development servers say: one line per event on standard output ("gate: ...",
// "game: ..."), written whole and flushed at once, from any server thread; and counts by name,
// which `rook serve` prints when it stops.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace rook::serve {

class ServeLog {
public:
    explicit ServeLog(std::FILE* out = stdout) : out_(out) {}

    void Line(const std::string& text);

private:
    std::FILE* out_;
    std::mutex lock_;
};

// A time-out as a log line gives it: "120 s", "250 ms".
std::string DurationText(std::chrono::milliseconds d);

class Counts {
public:
    void Add(const std::string& name, int64_t n = 1);
    int64_t Get(const std::string& name) const;
    int64_t Total() const;
    // "3 (a 1, b 2)", names in order; "0" when nothing was counted.
    std::string Summary() const;

private:
    mutable std::mutex lock_;
    std::map<std::string, int64_t> counts_;
};

}  // namespace rook::serve
