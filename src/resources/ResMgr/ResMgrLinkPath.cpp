// ResMgr's depth-first search for a file or folder name below a folder.

#include <filesystem>
#include <string>
#include <system_error>

#include "resources/ResMgr/ResMgr.h"
#include "util/Log.h"

namespace rook {

std::optional<std::string> ResMgr::GetLinkMultiplePath(const std::string& dir, const std::string& resName) {
    namespace fs = std::filesystem;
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
