// ResMgr's depth-first search for a file or folder name below a folder.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "resources/PathGuard.h"
#include "resources/ResMgr/ResMgr.h"
#include "util/Log.h"

namespace rook {

namespace {

// The search looks for one name below `dir`; a name with a separator or a dot segment would
// reach past it (dir + "/../../x") and answer a path outside the folder it was given.
bool IsSingleName(std::string_view name) {
    return name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace

std::optional<std::string> ResMgr::GetLinkMultiplePath(const std::string& dir, const std::string& resName) {
    namespace fs = std::filesystem;
    if (!IsSingleName(resName)) {
        Log::Error("GetLinkMultiplePath: refused the name \"{0}\": it is no single file or folder name",
                   PathGuard::Printable(resName));
        return std::nullopt;
    }
    std::error_code ec;
    const std::string direct = dir + "/" + resName;
    if (fs::is_regular_file(direct, ec)) return direct;
    if (!fs::is_directory(dir, ec)) {
        Log::Error("GetLinkMultiplePath: the folder was not found\ndir: {0}\nresName: {1}", dir, resName);
        return std::nullopt;
    }
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec)) continue;
        const std::string name = it->path().filename().string();
        if (name == resName) return dir + "/" + name;
        if (auto found = GetLinkMultiplePath(dir + "/" + name, resName)) return found;
    }
    Log::Error("GetLinkMultiplePath: the path was not found\ndir: {0}\nresName: {1}", dir, resName);
    return std::nullopt;
}

}  // namespace rook
