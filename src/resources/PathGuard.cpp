#include "resources/PathGuard.h"

#include "util/Log.h"

namespace rook {

std::string PathGuard::Problem(std::string_view relPath) {
    if (relPath.find('\0') != std::string_view::npos) return "it holds a NUL byte";
    if (!relPath.empty() && (relPath.front() == '/' || relPath.front() == '\\')) return "it is absolute";
    if (relPath.size() >= 2 && relPath[1] == ':' &&
        ((relPath[0] >= 'A' && relPath[0] <= 'Z') || (relPath[0] >= 'a' && relPath[0] <= 'z')))
        return "it starts with a drive letter";
    size_t start = 0;
    while (start <= relPath.size()) {
        size_t end = relPath.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = relPath.size();
        if (relPath.substr(start, end - start) == "..") return "it has a \"..\" segment";
        start = end + 1;
    }
    return "";
}

bool PathGuard::Check(std::string_view relPath, std::string_view operation) {
    const std::string problem = Problem(relPath);
    if (problem.empty()) return true;
    Log::Error("{0}: refused the content path \"{1}\": {2}; nothing outside the content roots is read",
               operation, Printable(relPath), problem);
    return false;
}

std::string PathGuard::Printable(std::string_view relPath) {
    std::string out;
    out.reserve(relPath.size());
    for (char c : relPath) {
        if (c == '\0') out += "\\0";
        else out += c;
    }
    return out;
}

}  // namespace rook
