#pragma once
// The development content host: GET (and HEAD) of the files below one folder, the version
// folders `rook pack --version` writes, with their Content-Length. A path that could reach
// outside the folder ("..", an absolute path, a NUL, a backslash) is refused with 400; a
// missing file or a folder is 404; a link that leads outside the folder is 403. Requests are
// held to HttpLimits; they carry no body, so a body over 1 KiB is refused (413).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "cli/serve/HttpService.h"
#include "cli/serve/ServeLog.h"

namespace rook::serve {

class ContentHost {
public:
    static HttpLimits DefaultLimits() {
        HttpLimits limits;
        limits.maxBodyBytes = 1024;
        return limits;
    }

    // Throws std::runtime_error when `root` is not a folder.
    ContentHost(const std::filesystem::path& root, ServeLog& log, const HttpLimits& limits = DefaultLimits());

    int Start(const std::string& host, int port) { return http_.Start(host, port); }
    void Stop() { http_.Stop(); }

    // The "/"-separated relative path a decoded URL path names ("" for the folder itself), or
    // null when it is unsafe.
    static std::optional<std::string> RelativePath(std::string_view urlPath);

    // "served", "missing", "refused" (an unsafe path, or past a limit) requests so far.
    const Counts& counts() const { return counts_; }

private:
    std::filesystem::path root_;  // canonical
    ServeLog& log_;
    Counts counts_;
    HttpService http_;
};

}  // namespace rook::serve
