#include "lua/bind/modules/SqliteDatabase.h"

#include "lua/bind/modules/SqliteStatement.h"

namespace rook::lua::sqlite {

namespace {

Database* ToDatabase(lua_State* L, int index) { return static_cast<Database*>(luaL_checkudata(L, index, kDatabaseMeta)); }

int Close(Database* d) {
    // The _v2 close waits for statements still held by scripts before it lets go.
    const int rc = d->db ? sqlite3_close_v2(d->db) : SQLITE_OK;
    d->db = nullptr;
    return rc;
}

int CloseMethod(lua_State* L) {
    lua_pushinteger(L, Close(ToDatabase(L, 1)));
    return 1;
}

int Collect(lua_State* L) {
    Close(ToDatabase(L, 1));
    return 0;
}

int IsOpen(lua_State* L) {
    lua_pushboolean(L, ToDatabase(L, 1)->db != nullptr);
    return 1;
}

int ErrCode(lua_State* L) {
    lua_pushinteger(L, sqlite3_errcode(CheckDatabase(L, 1)));
    return 1;
}

int ErrMsg(lua_State* L) {
    lua_pushstring(L, sqlite3_errmsg(CheckDatabase(L, 1)));
    return 1;
}

int LastInsertRowId(lua_State* L) {
    lua_pushinteger(L, sqlite3_last_insert_rowid(CheckDatabase(L, 1)));
    return 1;
}

int Changes(lua_State* L) {
    lua_pushinteger(L, sqlite3_changes64(CheckDatabase(L, 1)));
    return 1;
}

int TotalChanges(lua_State* L) {
    lua_pushinteger(L, sqlite3_total_changes64(CheckDatabase(L, 1)));
    return 1;
}

int BusyTimeout(lua_State* L) {
    sqlite3* db = CheckDatabase(L, 1);
    lua_pushinteger(L, sqlite3_busy_timeout(db, static_cast<int>(luaL_checkinteger(L, 2))));
    return 1;
}

int Interrupt(lua_State* L) {
    sqlite3_interrupt(CheckDatabase(L, 1));
    return 0;
}

// Runs every statement of the SQL text, calling fn(udata, count, values, names) per row with
// the values as text, the way sqlite3_exec hands them over. A nonzero answer stops with ABORT.
int Exec(lua_State* L) {
    sqlite3* db = CheckDatabase(L, 1);
    const char* tail = luaL_checkstring(L, 2);
    const bool callback = !lua_isnoneornil(L, 3);
    if (callback) luaL_checktype(L, 3, LUA_TFUNCTION);
    while (*tail) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, tail, -1, &stmt, &tail);
        if (rc != SQLITE_OK) {
            lua_pushinteger(L, rc);
            return 1;
        }
        if (!stmt) continue;  // only white space or a comment was left
        const int count = sqlite3_column_count(stmt);
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (!callback) continue;
            lua_pushvalue(L, 3);
            lua_pushvalue(L, 4);
            lua_pushinteger(L, count);
            lua_createtable(L, count, 0);
            lua_createtable(L, count, 0);
            for (int i = 0; i < count; ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                if (text) {
                    lua_pushlstring(L, text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
                    lua_rawseti(L, -3, i + 1);
                }
                lua_pushstring(L, sqlite3_column_name(stmt, i));
                lua_rawseti(L, -2, i + 1);
            }
            if (lua_pcall(L, 4, 1, 0) != LUA_OK) {
                sqlite3_finalize(stmt);
                return lua_error(L);
            }
            const bool stop = lua_isinteger(L, -1) && lua_tointeger(L, -1) != 0;
            lua_pop(L, 1);
            if (stop) {
                sqlite3_finalize(stmt);
                lua_pushinteger(L, SQLITE_ABORT);
                return 1;
            }
        }
        const int done = sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            lua_pushinteger(L, done != SQLITE_OK ? done : rc);
            return 1;
        }
    }
    lua_pushinteger(L, SQLITE_OK);
    return 1;
}

int Prepare(lua_State* L) {
    sqlite3* db = CheckDatabase(L, 1);
    std::size_t size = 0;
    const char* sql = luaL_checklstring(L, 2, &size);
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql, static_cast<int>(size), &stmt, nullptr);
    if (rc != SQLITE_OK || !stmt) {
        lua_pushnil(L);
        if (rc != SQLITE_OK) {
            PushDatabaseError(L, 1, db);
        } else {
            lua_pushliteral(L, "the SQL holds no statement");
        }
        lua_pushinteger(L, rc != SQLITE_OK ? rc : SQLITE_MISUSE);
        return 3;
    }
    PushStatement(L, stmt, 1);
    return 1;
}

// The statement of a db:rows() loop belongs to the loop, which finalizes it however it ends.
int RowsOf(lua_State* L, int kind) {
    sqlite3* db = CheckDatabase(L, 1);
    std::size_t size = 0;
    const char* sql = luaL_checklstring(L, 2, &size);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, static_cast<int>(size), &stmt, nullptr) != SQLITE_OK) {
        PushDatabaseError(L, 1, db);
        return lua_error(L);
    }
    if (!stmt) return luaL_error(L, "the SQL holds no statement");
    PushStatement(L, stmt, 1);
    return PushRowIterator(L, lua_gettop(L), kind, true);
}

int Rows(lua_State* L) { return RowsOf(L, kArrayRows); }
int NamedRows(lua_State* L) { return RowsOf(L, kNamedRows); }
int ValueRows(lua_State* L) { return RowsOf(L, kValueRows); }

int ToString(lua_State* L) {
    Database* d = ToDatabase(L, 1);
    lua_getiuservalue(L, 1, 1);
    lua_pushfstring(L, "sqlite database '%s'%s", lua_tostring(L, -1), d->db ? "" : " (closed)");
    return 1;
}

}  // namespace

void PushDatabase(lua_State* L, sqlite3* db, const char* name) {
    auto* d = static_cast<Database*>(lua_newuserdatauv(L, sizeof(Database), 1));
    d->db = db;
    luaL_setmetatable(L, kDatabaseMeta);
    lua_pushstring(L, name);
    lua_setiuservalue(L, -2, 1);
}

sqlite3* CheckDatabase(lua_State* L, int index) {
    Database* d = ToDatabase(L, index);
    if (!d->db) luaL_error(L, "attempt to use a closed sqlite database");
    return d->db;
}

const char* PushDatabaseError(lua_State* L, int index, sqlite3* db) {
    lua_getiuservalue(L, index, 1);
    const char* text = lua_pushfstring(L, "%s (database '%s')", sqlite3_errmsg(db), lua_tostring(L, -1));
    lua_remove(L, -2);
    return text;
}

void OpenDatabaseClass(lua_State* L) {
    if (!luaL_newmetatable(L, kDatabaseMeta)) {
        lua_pop(L, 1);
        return;
    }
    const luaL_Reg methods[] = {{"close", CloseMethod},
                                {"isopen", IsOpen},
                                {"errcode", ErrCode},
                                {"error_code", ErrCode},
                                {"errmsg", ErrMsg},
                                {"error_message", ErrMsg},
                                {"exec", Exec},
                                {"prepare", Prepare},
                                {"rows", Rows},
                                {"nrows", NamedRows},
                                {"urows", ValueRows},
                                {"last_insert_rowid", LastInsertRowId},
                                {"changes", Changes},
                                {"total_changes", TotalChanges},
                                {"busy_timeout", BusyTimeout},
                                {"interrupt", Interrupt},
                                {nullptr, nullptr}};
    luaL_newlib(L, methods);
    lua_setfield(L, -2, "__index");
    const luaL_Reg meta[] = {{"__gc", Collect}, {"__close", Collect}, {"__tostring", ToString}, {nullptr, nullptr}};
    luaL_setfuncs(L, meta, 0);
    lua_pop(L, 1);
}

}  // namespace rook::lua::sqlite
