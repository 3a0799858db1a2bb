#include "cli/serve/ProjectWatch.h"

#include <exception>

namespace rook::serve {

namespace fs = std::filesystem;

ProjectWatch::ProjectWatch(fs::path project, Publisher publish, Versioner next, ServeLog& log,
                           std::chrono::milliseconds interval)
    : project_(std::move(project)), publish_(std::move(publish)), next_(std::move(next)), log_(log),
      interval_(interval) {}

ProjectWatch::~ProjectWatch() { Stop(); }

void ProjectWatch::Start() {
    // The first look before Start returns: an edit made once the caller goes on is a change.
    start_ = Look(project_);
    thread_ = std::thread([this] { Loop(); });
}

void ProjectWatch::Stop() {
    {
        std::lock_guard<std::mutex> l(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

ProjectWatch::Fingerprint ProjectWatch::Look(const fs::path& project) {
    // Only what the content build reads: a policy or a content folder kept in the project
    // changes with every publish and must not start the next one.
    static const char* const kFiles[] = {"version.txt", "stage", "configServer.json", "appSettings.json"};
    static const char* const kFolders[] = {"Assets", "Lua", "LuaPackages", "Resources", "Sound", "Proto"};
    Fingerprint f;
    const auto add = [&](const fs::directory_entry& e) {
        std::error_code ec;
        if (!e.is_regular_file(ec)) return;
        const auto size = e.file_size(ec);
        const auto time = e.last_write_time(ec);
        if (ec) return;  // gone between the listing and the look
        f[e.path().lexically_relative(project).generic_string()] = {size, time.time_since_epoch().count()};
    };
    std::error_code ec;
    for (const char* name : kFiles) add(fs::directory_entry(project / name, ec));
    for (const char* name : kFolders) {
        std::error_code walk;
        for (auto it = fs::recursive_directory_iterator(project / name, walk);
             !walk && it != fs::recursive_directory_iterator(); it.increment(walk))
            add(*it);
    }
    return f;
}

void ProjectWatch::Loop() {
    Fingerprint published = start_;
    Fingerprint last = published;
    std::unique_lock<std::mutex> l(lock_);
    while (!wake_.wait_for(l, interval_, [this] { return stopping_; })) {
        l.unlock();
        const Fingerprint now = Look(project_);
        // Publish once an edit has settled: unchanged since the last look, but not published.
        if (now == last && now != published) {
            const std::string version = next_();
            try {
                publish_(version);
                ++published_;
                log_.Line("watch: published " + version);
            } catch (const std::exception& e) {
                // One event, one line.
                // Built up rather than replaced in place, which GCC 12's -O2 mistakes for an
                // overlapping copy (-Wrestrict).
                const std::string what = e.what();
                std::string why;
                why.reserve(what.size());
                for (size_t i = 0; i < what.size(); ++i) {
                    if (what.compare(i, 3, "\n  ") == 0) {
                        why += ' ';
                        i += 2;
                    } else {
                        why += what[i] == '\n' ? ' ' : what[i];
                    }
                }
                log_.Line("watch: " + version + " not published: " + why);
            }
            // A failed build is not tried again until the project changes once more.
            published = now;
        }
        last = now;
        l.lock();
    }
}

}  // namespace rook::serve
