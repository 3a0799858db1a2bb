/*
 * Answers GET requests from one folder in two stages. RelativePath first judges the text of the
 * path; then the path is resolved on disk, links included, and the result must still lie below the
 * root. Refusals and successes alike are counted and logged, and file bodies are streamed in
 * pieces after the handler has returned.
 */
#include "cli/serve/ContentHost.h"

#include <httplib.h>

#include <fstream>
#include <memory>
#include <stdexcept>

#include "util/Excerpt.h"

namespace rook::serve {
namespace {

namespace fs = std::filesystem;

bool Inside(const fs::path& root, const fs::path& file) {
    auto r = root.begin();
    auto f = file.begin();
    for (; r != root.end(); ++r, ++f)
        if (f == file.end() || *r != *f) return false;
    return true;
}

}  // namespace

std::optional<std::string> ContentHost::RelativePath(std::string_view urlPath) {
    if (urlPath.empty() || urlPath.front() != '/') return std::nullopt;
    std::string_view rel = urlPath.substr(1);
    if (rel.empty()) return std::string();  // the folder itself
    // Joining root_ with an absolute path would drop root_ altogether.
    if (rel.front() == '/') return std::nullopt;  // an absolute path
    if (rel.find('\0') != std::string_view::npos || rel.find('\\') != std::string_view::npos) return std::nullopt;
    // Looks at whole segments: "a/.." gives "a", then "..", and is refused, while "a..b" passes.
    for (size_t from = 0; from <= rel.size();) {
        size_t slash = rel.find('/', from);
        if (slash == std::string_view::npos) slash = rel.size();
        const std::string_view segment = rel.substr(from, slash - from);
        if (segment == "..") return std::nullopt;
        from = slash + 1;
    }
    return std::string(rel);
}

ContentHost::ContentHost(const fs::path& root, ServeLog& log, const HttpLimits& limits)
    : log_(log), http_("content", limits, log, counts_) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) throw std::runtime_error("the content folder does not exist: " + root.string());
    // Links in the root are resolved once here, so that it can be compared with the resolved file
    // paths below.
    root_ = fs::canonical(root);
    http_.server().Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        auto answer = [&](int status, const char* count, const std::string& text) {
            counts_.Add(count);
            log_.Line("content: " + std::to_string(status) + " " + Excerpt(req.path));
            res.status = status;
            res.set_content(text + "\n", "text/plain");
        };
        const auto rel = RelativePath(req.path);
        if (!rel) return answer(400, "refused", "bad path");
        std::error_code ec;
        const fs::path file = fs::weakly_canonical(root_ / *rel, ec);
        // Comes before the check of the location, so a link to something that is not a regular
        // file is 404, wherever it leads.
        if (ec || !fs::is_regular_file(file, ec)) return answer(404, "missing", "not found");
        if (!Inside(root_, file)) return answer(403, "refused", "outside the content folder");
        const auto size = static_cast<size_t>(fs::file_size(file, ec));
        // Shared with the provider below, which still reads from the stream after this handler has
        // returned.
        auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
        if (ec || !*in) return answer(404, "missing", "not found");
        counts_.Add("served");
        log_.Line("content: 200 " + Excerpt(req.path) + " (" + std::to_string(size) + " bytes)");
        if (size == 0) return res.set_content("", "application/octet-stream");
        res.set_content_provider(size, "application/octet-stream",
                                 [in](size_t offset, size_t length, httplib::DataSink& sink) {
                                     // Sends at most 64 KiB per call, and httplib calls again for
                                     // the rest: 150000 bytes go out as 65536, 65536 and 18928.
                                     char buf[64 * 1024];
                                     in->seekg(static_cast<std::streamoff>(offset));
                                     const auto n = static_cast<size_t>(
                                         in->read(buf, static_cast<std::streamsize>(std::min(length, sizeof buf))).gcount());
                                     // Nothing left before the announced size, as when the file
                                     // has shrunk meanwhile, so the transfer is broken off.
                                     if (n == 0) return false;
                                     return sink.write(buf, n);
                                 });
    });
}

}  // namespace rook::serve
