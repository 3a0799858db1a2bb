#pragma once
// Relative content paths must stay inside their root. A path that is absolute, has a ".."
// segment (with "\" counted as a separator, because the in-app lookup and some platforms turn
// it into one) or holds a NUL byte (which would cut it short at the C boundary) names nothing.

#include <string>
#include <string_view>

namespace rook {

class PathGuard {
public:
    // "" when `relPath` stays inside its root, otherwise what is wrong with it.
    static std::string Problem(std::string_view relPath);
    // True when `relPath` stays inside its root; otherwise logs an error naming `operation`
    // and the path, and answers false.
    static bool Check(std::string_view relPath, std::string_view operation);
    // The path as a log line can show it (a NUL byte as "\0").
    static std::string Printable(std::string_view relPath);
};

}  // namespace rook
