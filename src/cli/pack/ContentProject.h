#pragma once
// A content project as the content build reads it:
//
//   version.txt, stage, configServer.json   packaged as they are (the package's version,
//                                           release stage and gate configuration)
//   Assets/BundleResources/                 the bundle folder; confs/bundle.txt is the pack
//                                           configuration
//   Lua/                                    Lua sources, packed into script bundles
//   LuaPackages/<name>/                     packed into the wrapped package Lua/<name>.zip
//   Resources/                              built-in resources, copied as they are
//
// Reading checks what a shell would trip over later and names the file.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "resources/BundleSetting.h"

namespace rook::pack {

struct ProjectFile {
    std::string rel;  // "/"-separated, relative to its folder, original case
    std::filesystem::path path;
};

struct ContentProject {
    std::filesystem::path root;
    std::string version;  // trimmed text of version.txt
    std::string stage;    // trimmed text of stage
    std::string configServer;
    std::string packConfigText;                // confs/bundle.txt as written
    std::vector<BundleSetting> packs;          // parsed, deeper folders first
    std::vector<ProjectFile> assets;           // below Assets/BundleResources, confs/ excluded
    std::vector<ProjectFile> lua;              // *.lua below Lua/
    std::map<std::string, std::vector<ProjectFile>> luaPackages;  // name -> files
    std::vector<ProjectFile> resources;        // below Resources/

    // Throws std::runtime_error naming the file that is missing or malformed.
    static ContentProject Read(const std::filesystem::path& root);
};

}  // namespace rook::pack
