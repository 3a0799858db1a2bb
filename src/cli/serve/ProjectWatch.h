#pragma once
// `rook serve --watch PROJECT`: looks at the project's files every interval and, once a change
// has settled (two looks alike), publishes the next version into the content host's folder
// and the gate's policy, so a client's next update check finds it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "cli/serve/ServeLog.h"

namespace rook::serve {

class ProjectWatch {
public:
    // Publishes `version` of the project; throws on failure (the message is logged).
    using Publisher = std::function<void(const std::string& version)>;
    // The version to publish next.
    using Versioner = std::function<std::string()>;

    ProjectWatch(std::filesystem::path project, Publisher publish, Versioner next, ServeLog& log,
                 std::chrono::milliseconds interval = std::chrono::milliseconds(500));
    ~ProjectWatch();
    ProjectWatch(const ProjectWatch&) = delete;
    ProjectWatch& operator=(const ProjectWatch&) = delete;

    void Start();
    void Stop();
    int published() const { return published_; }

    // Size and modification time of every file below `project`, by relative path.
    using Fingerprint = std::map<std::string, std::pair<std::uintmax_t, long long>>;
    static Fingerprint Look(const std::filesystem::path& project);

private:
    void Loop();

    std::filesystem::path project_;
    Publisher publish_;
    Versioner next_;
    ServeLog& log_;
    std::chrono::milliseconds interval_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    Fingerprint start_;
    std::thread thread_;
    std::atomic<int> published_{0};
};

}  // namespace rook::serve
