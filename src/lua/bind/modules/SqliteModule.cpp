#include "lua/bind/modules/SqliteModule.h"

#include <sqlite3.h>

#include "lua/bind/modules/SqliteDatabase.h"
#include "lua/bind/modules/SqliteStatement.h"

namespace rook::lua {

namespace {

int Open(lua_State* L, const char* name, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name, &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        lua_pushnil(L);
        lua_pushfstring(L, "%s (database '%s')", db ? sqlite3_errmsg(db) : "out of memory", name);
        lua_pushinteger(L, rc);
        sqlite3_close_v2(db);
        return 3;
    }
    // Extended codes would not match the result constants scripts compare with.
    sqlite3_extended_result_codes(db, 0);
    sqlite::PushDatabase(L, db, name);
    return 1;
}

int OpenFile(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    const auto flags = static_cast<int>(luaL_optinteger(L, 2, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
    return Open(L, name, flags);
}

int OpenMemory(lua_State* L) { return Open(L, ":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY); }

int Version(lua_State* L) {
    lua_pushstring(L, sqlite3_libversion());
    return 1;
}

int Complete(lua_State* L) {
    lua_pushboolean(L, sqlite3_complete(luaL_checkstring(L, 1)));
    return 1;
}

}  // namespace

int OpenSqlite(lua_State* L) {
    sqlite::OpenDatabaseClass(L);
    sqlite::OpenStatementClass(L);
    const luaL_Reg functions[] = {{"open", OpenFile},
                                  {"open_memory", OpenMemory},
                                  {"version", Version},
                                  {"complete", Complete},
                                  {nullptr, nullptr}};
    luaL_newlib(L, functions);
    const struct {
        const char* name;
        int value;
    } constants[] = {{"OK", SQLITE_OK},
                     {"ERROR", SQLITE_ERROR},
                     {"INTERNAL", SQLITE_INTERNAL},
                     {"PERM", SQLITE_PERM},
                     {"ABORT", SQLITE_ABORT},
                     {"BUSY", SQLITE_BUSY},
                     {"LOCKED", SQLITE_LOCKED},
                     {"NOMEM", SQLITE_NOMEM},
                     {"READONLY", SQLITE_READONLY},
                     {"INTERRUPT", SQLITE_INTERRUPT},
                     {"IOERR", SQLITE_IOERR},
                     {"CORRUPT", SQLITE_CORRUPT},
                     {"NOTFOUND", SQLITE_NOTFOUND},
                     {"FULL", SQLITE_FULL},
                     {"CANTOPEN", SQLITE_CANTOPEN},
                     {"PROTOCOL", SQLITE_PROTOCOL},
                     {"EMPTY", SQLITE_EMPTY},
                     {"SCHEMA", SQLITE_SCHEMA},
                     {"TOOBIG", SQLITE_TOOBIG},
                     {"CONSTRAINT", SQLITE_CONSTRAINT},
                     {"MISMATCH", SQLITE_MISMATCH},
                     {"MISUSE", SQLITE_MISUSE},
                     {"NOLFS", SQLITE_NOLFS},
                     {"AUTH", SQLITE_AUTH},
                     {"FORMAT", SQLITE_FORMAT},
                     {"RANGE", SQLITE_RANGE},
                     {"NOTADB", SQLITE_NOTADB},
                     {"ROW", SQLITE_ROW},
                     {"DONE", SQLITE_DONE},
                     {"OPEN_READONLY", SQLITE_OPEN_READONLY},
                     {"OPEN_READWRITE", SQLITE_OPEN_READWRITE},
                     {"OPEN_CREATE", SQLITE_OPEN_CREATE},
                     {"OPEN_URI", SQLITE_OPEN_URI},
                     {"OPEN_MEMORY", SQLITE_OPEN_MEMORY},
                     {"OPEN_NOMUTEX", SQLITE_OPEN_NOMUTEX},
                     {"OPEN_FULLMUTEX", SQLITE_OPEN_FULLMUTEX},
                     {"OPEN_SHAREDCACHE", SQLITE_OPEN_SHAREDCACHE},
                     {"OPEN_PRIVATECACHE", SQLITE_OPEN_PRIVATECACHE}};
    for (const auto& c : constants) {
        lua_pushinteger(L, c.value);
        lua_setfield(L, -2, c.name);
    }
    return 1;
}

}  // namespace rook::lua
