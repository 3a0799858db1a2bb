/*
 * Works out which folders a version list touches and flushes them one by one. ListedFolders gives
 * paths relative to the content root, the form Flush expects below its own root, and neither keeps
 * any state.
 */
#include "update/FolderFlush.h"

#include <cerrno>
#include <cstring>
#include <set>

#include "platform/engine/device/AtomicFile.h"
#include "update/FileVersionList.h"

namespace rook {

namespace FolderFlush {

std::vector<std::string> ListedFolders(std::string_view versionList) {
    std::set<std::string> folders;
    size_t start = 0;
    while (start < versionList.size()) {
        size_t end = versionList.find('\n', start);
        if (end == std::string_view::npos) end = versionList.size();
        const std::string_view line = versionList.substr(start, end - start);
        start = end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view name = line.substr(0, eq);
        // An empty name has a problem as well, so a line such as "=md5=size" adds no folder, not
        // even the root.
        if (!FileVersionList::PathProblem(name).empty()) continue;
        // Every folder up the name's path; the set stops at the first one already taken.
        std::string_view folder = name;
        for (;;) {
            const size_t slash = folder.rfind('/');
            folder = slash == std::string_view::npos ? std::string_view() : folder.substr(0, slash);
            // A folder already in the set brought its parents along when it was added, so the
            // climb can stop. After "Lua/x.zip", the name "Lua/deep/z.zip" adds "Lua/deep" and
            // stops at "Lua".
            if (!folders.emplace(folder).second || folder.empty()) break;
        }
    }
    return {folders.begin(), folders.end()};
}

std::vector<std::string> Flush(const std::string& root, const std::vector<std::string>& folders) {
    std::vector<std::string> problems;
    std::string base = root;
    if (!base.empty() && base.back() != '/') base += '/';
    for (const std::string& folder : folders) {
        const std::string path = base + folder;
        const int err = engine::AtomicFile::Flush(path, true);
        // A failure is noted and the loop goes on, so one bad folder does not keep the others from
        // being flushed.
        if (err != 0 && err != ENOENT) problems.push_back("cannot flush " + path + ": " + std::strerror(err));
    }
    return problems;
}

}  // namespace FolderFlush
}  // namespace rook
