#pragma once
// Builds a zip archive in memory (libzip). Entries keep the order they were added in.

#include <string>
#include <vector>

namespace rook::pack {

struct ZipEntry {
    std::string name;  // "/"-separated path inside the archive
    std::string data;
    bool store = false;  // stored uncompressed, so a reader can open it in place
};

class ZipWriter {
public:
    // Throws std::runtime_error naming the entry when libzip refuses it.
    // `comment` becomes the archive comment (bundles carry their bundle path there).
    static std::string Build(const std::vector<ZipEntry>& entries, const std::string& comment = "");
};

}  // namespace rook::pack
