#pragma once
// For benchmarks that boot the resource layer on content of their own: files and bundle files
// written as the content build writes them.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "util/Util/Util.h"

namespace rook::bench {

inline void Put(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return std::move(s).str();
}

// A bundle file of `entries` (name, bytes) under root/content/Bundles/Android/relPath.
inline void WriteBundle(const std::filesystem::path& root, const std::string& relPath,
                        const std::vector<std::pair<std::string, std::string>>& entries) {
    const std::filesystem::path staging = root / "staging";
    std::filesystem::remove_all(staging);
    for (const auto& [name, bytes] : entries) Put(staging / name, bytes);
    const std::filesystem::path zip = root / "bundle.zip";
    Util::PackZip(staging.string(), zip.string());
    Put(root / "content" / "Bundles" / "Android" / relPath, Util::NameBytes(relPath) + ReadAll(zip));
}

}  // namespace rook::bench
