/*
 * Checks a content project without running or changing it. Scripts are read whole and compiled one
 * by one in a single Lua state, and each failure becomes one line of text. Assets are judged by
 * path alone: the extension decides the type, and the pack settings decide whether a folder is
 * named. Both checks gather everything they find instead of stopping at the first.
 */
#include "cli/pack/ContentChecks.h"

#include <lua.hpp>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "platform/engine/assets/AssetFormats.h"
#include "resources/BundleConfig.h"
#include "util/AsciiCase.h"

namespace rook::pack {
namespace {

// A compile error quotes the source line; a long or binary one stays short in the listing.
constexpr size_t kMessageLimit = 300;

// An empty file and an unreadable one both give an empty string, so the caller tells them apart by
// `problem`.
std::string ReadAll(const std::filesystem::path& file, std::string& problem) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = "cannot read " + file.string();
        return {};
    }
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Adds at most one line to `out`. The chunk is compiled but never called, so no script code runs
// here.
void Compile(lua_State* L, const std::string& shown, const std::filesystem::path& file,
             std::vector<std::string>& out) {
    std::string problem;
    const std::string bytes = ReadAll(file, problem);
    if (!problem.empty()) {
        out.push_back(shown + ": " + problem);
        return;
    }
    // The leading @ tells Lua that the name is a file's, so its messages begin with
    // "Lua/Top.lua:1:" and not with a quoted piece of source.
    const std::string chunkName = "@" + shown;
    // "t": the shell loads scripts as text only, so a precompiled chunk fails here as there.
    if (luaL_loadbufferx(L, bytes.data(), bytes.size(), chunkName.c_str(), "t") != LUA_OK) {
        size_t n = 0;
        const char* m = lua_tolstring(L, -1, &n);
        std::string message = m ? std::string(m, n) : "cannot be compiled";
        if (message.size() > kMessageLimit) message = message.substr(0, kMessageLimit) + "…";
        // Lua leaves the path out when it refuses a binary chunk and shortens a long one, so the
        // full path is put in front. This comes after the cut, so the path itself is never cut.
        if (message.rfind(shown, 0) != 0) message = shown + ": " + message;
        out.push_back(std::move(message));
    }
    // Drops the compiled function or the error message, whichever was pushed, so the shared state
    // starts the next script with an empty stack.
    lua_settop(L, 0);
}

bool IsLua(const std::string& rel) {
    return rel.size() > 4 && AsciiLower(rel.substr(rel.size() - 4)) == ".lua";
}

// Lower case and without the dot: "ui/Notes.DOCX" gives "docx". "textures/README" and a name whose
// only dot comes first, such as ".hidden", give "". Only the file name is searched, so a dot in a
// folder's name does not count.
std::string Extension(const std::string& rel) {
    const std::string file = rel.substr(rel.rfind('/') == std::string::npos ? 0 : rel.rfind('/') + 1);
    const auto dot = file.rfind('.');
    return dot == std::string::npos || dot == 0 ? "" : AsciiLower(file.substr(dot + 1));
}

}  // namespace

std::vector<std::string> ContentChecks::ScriptProblems(const ContentProject& project) {
    std::unique_ptr<lua_State, void (*)(lua_State*)> L(luaL_newstate(), lua_close);
    std::vector<std::string> out;
    if (!L) return {"cannot start Lua to compile the scripts"};
    for (const auto& f : project.lua) Compile(L.get(), "Lua/" + f.rel, f.path, out);
    // Lua packages may hold other files too, so these are filtered by extension, while each entry
    // of project.lua is compiled as it is.
    for (const auto& [name, files] : project.luaPackages)
        for (const auto& f : files)
            if (IsLua(f.rel)) Compile(L.get(), "LuaPackages/" + name + "/" + f.rel, f.path, out);
    return out;
}

std::vector<std::string> ContentChecks::AssetWarnings(const ContentProject& project) {
    std::vector<std::string> out;
    const auto runtime = BundleConfig::ToRuntime(project.packs);
    std::map<std::string, size_t> unnamed;  // folder -> files under no pack setting
    for (const auto& f : project.assets) {
        const std::string ext = Extension(f.rel);
        if (engine::AssetFormats::TypeOfExtension(ext).empty())
            out.push_back(BundleConfig::BaseDir + "/" + f.rel + " is of no known asset type" +
                          (ext.empty() ? std::string(" (no extension)") : " (\"." + ext + "\")") +
                          "; it is packed, but the engine cannot load it");
        // Compares addresses, not contents: a file counts as unnamed when Match answers the
        // Default object itself. A pack setting with equal values would still count as a name.
        if (&BundleConfig::Match(runtime, AsciiLower(f.rel)) == &BundleConfig::Default) {
            const auto slash = f.rel.rfind('/');
            ++unnamed[slash == std::string::npos ? "" : f.rel.substr(0, slash)];
        }
    }
    for (const auto& [folder, count] : unnamed)
        out.push_back(BundleConfig::BaseDir + "/" + (folder.empty() ? "" : folder + "/") +
                      " is named by no pack setting in confs/bundle.txt; its " + std::to_string(count) +
                      (count == 1 ? " file goes" : " files go") + " to bundles by the default setting");
    return out;
}

}  // namespace rook::pack
