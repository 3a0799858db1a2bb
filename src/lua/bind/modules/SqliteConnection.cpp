#include "lua/bind/modules/SqliteConnection.h"

#include <mutex>
#include <unordered_map>

#include "lua/bind/modules/SqliteCallbacks.h"
#include "lua/bind/modules/SqliteRootVfs.h"

namespace rook::lua::sqlite {

namespace {

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

std::unordered_map<const void*, Connection*>& Live() {
    static std::unordered_map<const void*, Connection*> live;
    return live;
}

int CloseLocked(Connection* c) {
    if (!c->db) return SQLITE_OK;
    sqlite3* db = c->db;
    sqlite3_commit_hook(db, nullptr, nullptr);
    sqlite3_rollback_hook(db, nullptr, nullptr);
    sqlite3_update_hook(db, nullptr, nullptr);
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    sqlite3_busy_handler(db, nullptr, nullptr);
    for (auto*& owner : c->hookOwner) owner = nullptr;
    OrphanCallables(c);
    Live().erase(db);
    c->db = nullptr;
    return sqlite3_close_v2(db);
}

}  // namespace

Connection* OpenConnection(const char* name, int flags, RootVfs* vfs, int* code, char** message) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name, &db, flags, vfs ? vfs->name() : nullptr);
    if (rc != SQLITE_OK) {
        *code = rc;
        *message = sqlite3_mprintf("%s", db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        return nullptr;
    }
    // Scripts compare results with the primary codes (sqlite.CONSTRAINT, ...).
    sqlite3_extended_result_codes(db, 0);
    // Debian's SQLite starts connections with extension loading on: off it goes, for the C
    // interface and the SQL function alike, until load_extension turns it on where allowed.
    sqlite3_enable_load_extension(db, 0);
    auto* c = new Connection;
    c->db = db;
    c->vfs = vfs;
    c->openHandles = 1;
    c->liveHandles = 1;
    std::lock_guard guard(Lock());
    Live().emplace(db, c);
    return c;
}

Connection* ShareConnection(const void* db) {
    std::lock_guard guard(Lock());
    const auto found = Live().find(db);
    if (found == Live().end()) return nullptr;
    Connection* c = found->second;
    ++c->openHandles;
    ++c->liveHandles;
    return c;
}

int CloseHandle(Connection* c) {
    std::lock_guard guard(Lock());
    if (--c->openHandles > 0) return SQLITE_OK;
    return CloseLocked(c);
}

void ReleaseHandle(Connection* c) {
    RootVfs* vfs = nullptr;
    {
        std::lock_guard guard(Lock());
        if (--c->liveHandles > 0) return;
        CloseLocked(c);
        vfs = c->vfs;
        delete c;
    }
    RootVfs::Release(vfs);
}

}  // namespace rook::lua::sqlite
