#pragma once
// The gate's event reports: one JSON line per report, appended and flushed at once, so a
// reader sees every report the gate has answered.

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

namespace rook::serve {

class ReportFile {
public:
    // Opens `path` for appending, creating it; throws std::runtime_error when it cannot.
    explicit ReportFile(std::filesystem::path path);

    // Any thread. `line` must not hold a line break.
    void Append(const std::string& line);

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::ofstream out_;
    std::mutex lock_;
};

}  // namespace rook::serve
