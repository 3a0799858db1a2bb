/*
 * Keeps one process-wide list of named install functions and runs them, in the list's order,
 * against an environment.
 */
#include "lua/bind/ScriptFace.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

namespace rook::lua {

namespace {

struct Entry {
    std::string name;
    ScriptFace::Install install;
};

// Built on first use: faces register during static initialisation, in no set order.
std::vector<Entry>& Faces() {
    static std::vector<Entry> faces;
    return faces;
}

}  // namespace

ScriptFace::ScriptFace(const char* name, Install install) {
    auto& faces = Faces();
    // The search needs the list sorted, and inserting at its result keeps it so. A repeated name
    // is not refused: it goes in before its equal, and both run.
    const auto at = std::lower_bound(faces.begin(), faces.end(), name,
                                     [](const Entry& e, const char* n) { return e.name < n; });
    faces.insert(at, Entry{name, install});
}

void ScriptFace::InstallAll(LuaEnv& env) {
    for (const Entry& face : Faces()) {
        try {
            face.install(env);
        } catch (const std::exception& e) {
            // Faces installed before the failing one are not undone, and those after it are not
            // tried.
            throw std::logic_error("script face " + face.name + ": " + e.what());
        }
    }
}

std::vector<std::string> ScriptFace::Names() {
    std::vector<std::string> names;
    for (const Entry& face : Faces()) names.push_back(face.name);
    return names;
}

}  // namespace rook::lua
