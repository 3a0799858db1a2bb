#include "lua/bind/modules/SqliteModule.h"

#include <sqlite3.h>

#include <new>
#include <optional>

#include "lua/bind/LuaEnv.h"
#include "lua/bind/modules/SqliteBackup.h"
#include "lua/bind/modules/SqliteCallbacks.h"
#include "lua/bind/modules/SqliteConnection.h"
#include "lua/bind/modules/SqliteDatabase.h"
#include "lua/bind/modules/SqliteRootVfs.h"
#include "lua/bind/modules/SqliteStatement.h"

namespace rook::lua {

namespace {

using namespace sqlite;

// Registry field: {root = text or nil, extensions = boolean}.
constexpr const char* kSettings = "rook.sqlite.settings";

// The level of lsqlite3's interface this module follows.
constexpr const char* kInterfaceVersion = "0.9.6";

// sqlite3_open_v2 leaves other combinations undefined.
bool ValidOpenFlags(lua_Integer flags) {
    constexpr lua_Integer access = SQLITE_OPEN_READONLY | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    constexpr lua_Integer others = SQLITE_OPEN_URI | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_FULLMUTEX |
                                   SQLITE_OPEN_SHAREDCACHE | SQLITE_OPEN_PRIVATECACHE | SQLITE_OPEN_NOFOLLOW;
    const lua_Integer mode = flags & access;
    const bool validMode = mode == SQLITE_OPEN_READONLY || mode == SQLITE_OPEN_READWRITE ||
                           mode == (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    return validMode && (flags & ~(access | others)) == 0;
}

// Pushes this state's setting `field` (nil when never configured).
int PushSetting(lua_State* L, const char* field) {
    if (lua_getfield(L, LUA_REGISTRYINDEX, kSettings) != LUA_TTABLE) return LUA_TNIL;
    const int type = lua_getfield(L, -1, field);
    lua_remove(L, -2);
    return type;
}

bool ExtensionsAllowed(lua_State* L) {
    PushSetting(L, "extensions");
    const bool allowed = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return allowed;
}

int PushOpenFailure(lua_State* L, int code, const char* message) {
    lua_pushnil(L);
    lua_pushinteger(L, code);
    lua_pushstring(L, message);
    return 3;
}

// -> db | nil, code, message
int Open(lua_State* L, const char* name, lua_Integer flags) {
    if (!ValidOpenFlags(flags)) return PushOpenFailure(L, SQLITE_MISUSE, sqlite3_errstr(SQLITE_MISUSE));
    Database* d = NewDatabase(L, ExtensionsAllowed(L));
    RootVfs* vfs = nullptr;
    if (PushSetting(L, "root") == LUA_TSTRING) {
        vfs = RootVfs::Acquire(lua_tostring(L, -1));
        if (!vfs) return PushOpenFailure(L, SQLITE_ERROR, "the document root's file system could not be set up");
    }
    lua_pop(L, 1);
    int code = SQLITE_OK;
    char* message = nullptr;
    Connection* c = OpenConnection(name, static_cast<int>(flags), vfs, &code, &message);
    if (!c) {
        RootVfs::Release(vfs);
        lua_pushnil(L);
        lua_pushinteger(L, code);
        lua_pushstring(L, message);
        sqlite3_free(message);
        return 3;
    }
    AttachConnection(d, c);
    lua_pushvalue(L, -1);
    return 1;
}

int OpenFile(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    return Open(L, name, luaL_optinteger(L, 2, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
}

int OpenMemory(lua_State* L) { return Open(L, ":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY); }

// The connection behind a pointer from db:get_ptr(), shared: it stays open until every
// object standing for it has closed. A pointer that names no open connection of ours opens
// nothing.
int OpenPtr(lua_State* L) {
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    Database* d = NewDatabase(L, ExtensionsAllowed(L));
    Connection* c = ShareConnection(lua_touserdata(L, 1));
    if (!c) return PushOpenFailure(L, SQLITE_MISUSE, sqlite3_errstr(SQLITE_MISUSE));
    AttachConnection(d, c);
    return 1;
}

int Version(lua_State* L) {
    lua_pushstring(L, sqlite3_libversion());
    return 1;
}

int InterfaceVersion(lua_State* L) {
    lua_pushstring(L, kInterfaceVersion);
    return 1;
}

int Complete(lua_State* L) {
    lua_pushboolean(L, sqlite3_complete(luaL_checkstring(L, 1)));
    return 1;
}

// The directory resolved like database names, copied for sqlite3_temp_directory; null with
// `refused` when it leaves the root, or without when out of memory.
char* TempDirectoryCopy(const char* root, const char* dir, bool* refused) {
    *refused = false;
    if (!root) return sqlite3_mprintf("%s", dir);
    try {
        const std::optional<std::string> resolved = ResolveBelowRoot(root, dir);
        if (!resolved) {
            *refused = true;
            return nullptr;
        }
        return sqlite3_mprintf("%s", resolved->c_str());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// sqlite.temp_directory([dir]) -> the directory before. SQLite keeps one for the process.
int TempDirectory(lua_State* L) {
    const bool set = lua_gettop(L) >= 1;
    const char* dir = set ? luaL_optstring(L, 1, nullptr) : nullptr;
    if (sqlite3_temp_directory) {
        lua_pushstring(L, sqlite3_temp_directory);
    } else {
        lua_pushnil(L);
    }
    if (!set) return 1;
    char* copy = nullptr;
    if (dir) {
        const char* root = PushSetting(L, "root") == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
        bool refused = false;
        copy = TempDirectoryCopy(root, dir, &refused);
        if (!copy) return refused ? luaL_error(L, "the directory '%s' leaves the document root", dir) : luaL_error(L, "not enough memory");
        lua_pop(L, 1);
    }
    sqlite3_free(sqlite3_temp_directory);
    sqlite3_temp_directory = copy;
    return 1;
}

int StoreSettings(lua_State* L) {
    const auto* settings = static_cast<const SqliteSettings*>(lua_touserdata(L, 1));
    lua_createtable(L, 0, 2);
    if (!settings->documentRoot.empty()) {
        lua_pushlstring(L, settings->documentRoot.data(), settings->documentRoot.size());
        lua_setfield(L, -2, "root");
    }
    lua_pushboolean(L, settings->allowExtensions);
    lua_setfield(L, -2, "extensions");
    lua_setfield(L, LUA_REGISTRYINDEX, kSettings);
    return 0;
}

}  // namespace

int OpenSqlite(lua_State* L) {
    OpenDatabaseClass(L);
    OpenStatementClass(L);
    OpenContextClass(L);
    OpenBackupClass(L);
    const luaL_Reg functions[] = {{"open", OpenFile},
                                  {"open_memory", OpenMemory},
                                  {"open_ptr", OpenPtr},
                                  {"backup_init", BackupInit},
                                  {"complete", Complete},
                                  {"version", Version},
                                  {"lversion", InterfaceVersion},
                                  {"temp_directory", TempDirectory},
                                  {nullptr, nullptr}};
    luaL_newlib(L, functions);
    const struct {
        const char* name;
        int value;
    } constants[] = {
        // Result codes.
        {"OK", SQLITE_OK},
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
        // Authorizer action codes; INSERT, UPDATE and DELETE are also the update hook's operations.
        {"CREATE_INDEX", SQLITE_CREATE_INDEX},
        {"CREATE_TABLE", SQLITE_CREATE_TABLE},
        {"CREATE_TEMP_INDEX", SQLITE_CREATE_TEMP_INDEX},
        {"CREATE_TEMP_TABLE", SQLITE_CREATE_TEMP_TABLE},
        {"CREATE_TEMP_TRIGGER", SQLITE_CREATE_TEMP_TRIGGER},
        {"CREATE_TEMP_VIEW", SQLITE_CREATE_TEMP_VIEW},
        {"CREATE_TRIGGER", SQLITE_CREATE_TRIGGER},
        {"CREATE_VIEW", SQLITE_CREATE_VIEW},
        {"DELETE", SQLITE_DELETE},
        {"DROP_INDEX", SQLITE_DROP_INDEX},
        {"DROP_TABLE", SQLITE_DROP_TABLE},
        {"DROP_TEMP_INDEX", SQLITE_DROP_TEMP_INDEX},
        {"DROP_TEMP_TABLE", SQLITE_DROP_TEMP_TABLE},
        {"DROP_TEMP_TRIGGER", SQLITE_DROP_TEMP_TRIGGER},
        {"DROP_TEMP_VIEW", SQLITE_DROP_TEMP_VIEW},
        {"DROP_TRIGGER", SQLITE_DROP_TRIGGER},
        {"DROP_VIEW", SQLITE_DROP_VIEW},
        {"INSERT", SQLITE_INSERT},
        {"PRAGMA", SQLITE_PRAGMA},
        {"READ", SQLITE_READ},
        {"SELECT", SQLITE_SELECT},
        {"TRANSACTION", SQLITE_TRANSACTION},
        {"UPDATE", SQLITE_UPDATE},
        {"ATTACH", SQLITE_ATTACH},
        {"DETACH", SQLITE_DETACH},
        {"ALTER_TABLE", SQLITE_ALTER_TABLE},
        {"REINDEX", SQLITE_REINDEX},
        {"ANALYZE", SQLITE_ANALYZE},
        {"CREATE_VTABLE", SQLITE_CREATE_VTABLE},
        {"DROP_VTABLE", SQLITE_DROP_VTABLE},
        {"FUNCTION", SQLITE_FUNCTION},
        {"SAVEPOINT", SQLITE_SAVEPOINT},
        // Open flags.
        {"OPEN_READONLY", SQLITE_OPEN_READONLY},
        {"OPEN_READWRITE", SQLITE_OPEN_READWRITE},
        {"OPEN_CREATE", SQLITE_OPEN_CREATE},
        {"OPEN_URI", SQLITE_OPEN_URI},
        {"OPEN_MEMORY", SQLITE_OPEN_MEMORY},
        {"OPEN_NOMUTEX", SQLITE_OPEN_NOMUTEX},
        {"OPEN_FULLMUTEX", SQLITE_OPEN_FULLMUTEX},
        {"OPEN_SHAREDCACHE", SQLITE_OPEN_SHAREDCACHE},
        {"OPEN_PRIVATECACHE", SQLITE_OPEN_PRIVATECACHE},
    };
    for (const auto& c : constants) {
        lua_pushinteger(L, c.value);
        lua_setfield(L, -2, c.name);
    }
    return 1;
}

void ConfigureSqlite(lua_State* L, const SqliteSettings& settings) {
    lua_checkstack(L, 3);
    lua_pushcfunction(L, StoreSettings);
    lua_pushlightuserdata(L, const_cast<SqliteSettings*>(&settings));
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
        lua_pop(L, 1);
        throw std::bad_alloc();
    }
}

void ConfigureSqlite(LuaEnv& env, const SqliteSettings& settings) { ConfigureSqlite(env.state(), settings); }

}  // namespace rook::lua
