#pragma once
// Replacing a file so that a crash at any moment leaves either the old or the new content:
// write a temporary file beside the target, flush it to disk, then rename it over the target.

#include <string>
#include <string_view>

namespace rook::engine {

class AtomicFile {
public:
    // Creates the folder when missing. Throws std::runtime_error naming the path on failure;
    // the target is then untouched.
    static void Write(const std::string& path, std::string_view bytes);
};

}  // namespace rook::engine
