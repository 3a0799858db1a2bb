#include "lua/bind/modules/SqliteBackup.h"

#include <sqlite3.h>

#include <climits>

#include "lua/bind/modules/SqliteDatabase.h"

namespace rook::lua::sqlite {

namespace {

constexpr const char* kBackupMeta = "rook.sqlite.backup";

struct Backup {
    sqlite3_backup* backup;  // null once finished
};

Backup* ToBackup(lua_State* L) { return static_cast<Backup*>(luaL_checkudata(L, 1, kBackupMeta)); }

sqlite3_backup* Check(lua_State* L) {
    Backup* b = ToBackup(L);
    if (!b->backup) luaL_error(L, "attempt to use a finished sqlite backup");
    return b->backup;
}

int Finish(Backup* b) {
    const int rc = b->backup ? sqlite3_backup_finish(b->backup) : SQLITE_OK;
    b->backup = nullptr;
    return rc;
}

// A step may wait in a busy handler of the target, and both connections refuse use from
// inside their hooks.
int Step(lua_State* L) {
    sqlite3_backup* backup = Check(L);
    const lua_Integer pages = luaL_checkinteger(L, 2);
    for (int i = 1; i <= 2; ++i) {
        lua_getiuservalue(L, 1, i);
        CheckNotInHook(L, ToDatabase(L, -1)->conn);
        lua_pop(L, 1);
    }
    lua_pushinteger(L, sqlite3_backup_step(backup, pages > INT_MAX ? INT_MAX : pages < INT_MIN ? -1 : static_cast<int>(pages)));
    return 1;
}

int Remaining(lua_State* L) {
    lua_pushinteger(L, sqlite3_backup_remaining(Check(L)));
    return 1;
}

int PageCount(lua_State* L) {
    lua_pushinteger(L, sqlite3_backup_pagecount(Check(L)));
    return 1;
}

int FinishMethod(lua_State* L) {
    lua_pushinteger(L, Finish(ToBackup(L)));
    return 1;
}

int Collect(lua_State* L) {
    Finish(ToBackup(L));
    return 0;
}

int ToString(lua_State* L) {
    lua_pushstring(L, ToBackup(L)->backup ? "sqlite backup" : "sqlite backup (finished)");
    return 1;
}

}  // namespace

int BackupInit(lua_State* L) {
    sqlite3* target = CheckDatabase(L, 1);
    const char* targetName = luaL_checkstring(L, 2);
    sqlite3* source = CheckDatabase(L, 3);
    const char* sourceName = luaL_checkstring(L, 4);
    auto* b = static_cast<Backup*>(lua_newuserdatauv(L, sizeof(Backup), 2));
    b->backup = nullptr;
    luaL_setmetatable(L, kBackupMeta);
    lua_pushvalue(L, 1);
    lua_setiuservalue(L, -2, 1);
    lua_pushvalue(L, 3);
    lua_setiuservalue(L, -2, 2);
    b->backup = sqlite3_backup_init(target, targetName, source, sourceName);
    if (!b->backup) {
        lua_pushnil(L);
        return 1;
    }
    return 1;
}

void OpenBackupClass(lua_State* L) {
    if (!luaL_newmetatable(L, kBackupMeta)) {
        lua_pop(L, 1);
        return;
    }
    const luaL_Reg methods[] = {{"step", Step}, {"remaining", Remaining}, {"pagecount", PageCount}, {"finish", FinishMethod}, {nullptr, nullptr}};
    luaL_newlib(L, methods);
    lua_setfield(L, -2, "__index");
    const luaL_Reg meta[] = {{"__gc", Collect}, {"__close", Collect}, {"__tostring", ToString}, {nullptr, nullptr}};
    luaL_setfuncs(L, meta, 0);
    lua_pop(L, 1);
}

}  // namespace rook::lua::sqlite
