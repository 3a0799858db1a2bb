#pragma once
// What the content build checks before it packs: every script compiles as the shell will
// load it (text chunks), every bundled asset has a type the engine loads, and every asset
// folder is named by a pack setting. Problems stop a build; warnings are listed.

#include <string>
#include <vector>

#include "cli/pack/ContentProject.h"

namespace rook::pack {

class ContentChecks {
public:
    // One "file:line: message" line per script of Lua/ and LuaPackages/ that does not compile.
    static std::vector<std::string> ScriptProblems(const ContentProject& project);
    // Assets of an unknown type, and asset folders no pack setting names.
    static std::vector<std::string> AssetWarnings(const ContentProject& project);
};

}  // namespace rook::pack
