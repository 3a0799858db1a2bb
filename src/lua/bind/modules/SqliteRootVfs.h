#pragma once
// Where the "sqlite" module's files go when the shell gives it a document root.
//
// Every file a connection opens by a relative name resolves below the root: the database of
// sqlite.open, and also what SQL itself names (ATTACH, VACUUM INTO), with their journals. A
// relative name that climbs out of the root ("../x.db") is refused with CANTOPEN. A name with
// a root of its own ("/data/x.db", a URI with an absolute path) was written on purpose and is
// taken as it is. The rule lives in a VFS that wraps SQLite's default one, because only there
// does it cover the names SQL statements carry.

#include <sqlite3.h>

#include <optional>
#include <string>

namespace rook::lua::sqlite {

// `name` under the rule: as it is when it has a root of its own, else root + name with "." and
// ".." folded; nothing when the folded name leaves the root.
std::optional<std::string> ResolveBelowRoot(const std::string& root, const char* name);

// One registered VFS per document root, shared by the connections opened below it and counted:
// the last Release unregisters it. Any thread (the counts are behind a lock).
class RootVfs {
public:
    // Null when SQLite has no default VFS to wrap or refuses to register one.
    static RootVfs* Acquire(const std::string& root);
    static void Release(RootVfs* vfs);

    const char* name() const { return name_.c_str(); }
    const std::string& root() const { return root_; }
    sqlite3_vfs* base() const { return base_; }

private:
    RootVfs(sqlite3_vfs* base, std::string root, std::string name);
    static int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out);

    sqlite3_vfs vfs_{};
    sqlite3_vfs* base_;
    std::string root_;
    std::string name_;
    int users_ = 0;
};

}  // namespace rook::lua::sqlite
