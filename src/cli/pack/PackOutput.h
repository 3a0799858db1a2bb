#pragma once
// Where a content build goes: an app package (a zip whose assets/ folder is the in-app root;
// bundles stored uncompressed so they are read in place; the built-in resources in Resources/
// beside it) or a version folder for the content host (<out>/<version>/..., content only).

#include <filesystem>

#include "cli/pack/ContentPacker.h"

namespace rook::pack {

class PackOutput {
public:
    // Replaces the package file atomically.
    static void WritePackage(const PackResult& result, const std::filesystem::path& package);
    // Writes <folder>/<relative path> for every file, replacing an older version folder.
    static void WriteFolder(const PackResult& result, const std::filesystem::path& folder);
};

}  // namespace rook::pack
