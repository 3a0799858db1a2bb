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
    // fsync of a file, or with `folder` of a folder (which makes the renames in it durable;
    // anything else is ENOTDIR). Answers 0, or the errno of the open or the flush that failed.
    static int Flush(const std::string& path, bool folder = false);
};

}  // namespace rook::engine
