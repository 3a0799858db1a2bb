#include "cli/serve/ServeLog.h"

namespace rook::serve {

void ServeLog::Line(const std::string& text) {
    std::lock_guard<std::mutex> g(lock_);
    std::fputs(text.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

std::string DurationText(std::chrono::milliseconds d) {
    const auto ms = d.count();
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
    return std::to_string(ms) + " ms";
}

void Counts::Add(const std::string& name, int64_t n) {
    std::lock_guard<std::mutex> g(lock_);
    counts_[name] += n;
}

int64_t Counts::Get(const std::string& name) const {
    std::lock_guard<std::mutex> g(lock_);
    auto it = counts_.find(name);
    return it == counts_.end() ? 0 : it->second;
}

int64_t Counts::Total() const {
    std::lock_guard<std::mutex> g(lock_);
    int64_t total = 0;
    for (const auto& [name, n] : counts_) total += n;
    return total;
}

std::string Counts::Summary() const {
    std::lock_guard<std::mutex> g(lock_);
    int64_t total = 0;
    std::string parts;
    for (const auto& [name, n] : counts_) {
        total += n;
        parts += (parts.empty() ? "" : ", ") + name + " " + std::to_string(n);
    }
    return parts.empty() ? "0" : std::to_string(total) + " (" + parts + ")";
}

}  // namespace rook::serve
