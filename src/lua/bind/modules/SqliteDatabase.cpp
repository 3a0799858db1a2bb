#include "lua/bind/modules/SqliteDatabase.h"

#include <climits>

#include "lua/bind/modules/SqliteCallbacks.h"
#include "lua/bind/modules/SqliteConnection.h"
#include "lua/bind/modules/SqliteStatement.h"

namespace rook::lua::sqlite {

namespace {

// Registry field: lightuserdata(Database*) -> database object, with weak values.
constexpr const char* kHandles = "rook.sqlite.handles";

// Gives up the object's share; the last share closes the connection, the last object frees it.
void Release(Database* d) {
    if (!d->conn) return;
    // Statements keep their database alive, so only a resurrected object still has some here.
    while (d->statements) FinalizeStatement(d->statements);
    ReleaseCallbacks(d);
    if (d->open) {
        d->open = false;
        CloseHandle(d->conn);
    }
    ReleaseHandle(d->conn);
    d->conn = nullptr;
}

int CloseMethod(lua_State* L) {
    Database* d = ToDatabase(L, 1);
    if (!d->conn || !d->open) {
        lua_pushinteger(L, SQLITE_OK);
        return 1;
    }
    // SQLite would free the connection under the statement that called back.
    if (d->conn->callbacks > 0) return luaL_error(L, "cannot close a database from inside one of its callbacks");
    ReleaseCallbacks(d);
    d->open = false;
    lua_pushinteger(L, CloseHandle(d->conn));
    return 1;
}

int Collect(lua_State* L) {
    Release(ToDatabase(L, 1));
    return 0;
}

int CloseVm(lua_State* L) {
    Database* d = ToDatabase(L, 1);
    CheckDatabase(L, 1);
    const bool temporaryOnly = lua_toboolean(L, 2);
    for (Statement* s = d->statements; s;) {
        Statement* next = s->next;
        if ((!temporaryOnly || s->temporary) && !s->running) FinalizeStatement(s);
        s = next;
    }
    return 0;
}

int IsOpen(lua_State* L) {
    const Database* d = ToDatabase(L, 1);
    lua_pushboolean(L, d->conn && d->open && d->conn->db);
    return 1;
}

int ErrCode(lua_State* L) {
    lua_pushinteger(L, sqlite3_errcode(CheckOpenDatabase(L, 1)));
    return 1;
}

int ErrMsg(lua_State* L) {
    lua_pushstring(L, sqlite3_errmsg(CheckOpenDatabase(L, 1)));
    return 1;
}

int LastInsertRowId(lua_State* L) {
    lua_pushinteger(L, sqlite3_last_insert_rowid(CheckOpenDatabase(L, 1)));
    return 1;
}

int Changes(lua_State* L) {
    lua_pushinteger(L, sqlite3_changes64(CheckOpenDatabase(L, 1)));
    return 1;
}

int TotalChanges(lua_State* L) {
    lua_pushinteger(L, sqlite3_total_changes64(CheckOpenDatabase(L, 1)));
    return 1;
}

int Interrupt(lua_State* L) {
    sqlite3_interrupt(CheckOpenDatabase(L, 1));
    return 0;
}

int DbFilename(lua_State* L) {
    sqlite3* db = CheckOpenDatabase(L, 1);
    const char* file = sqlite3_db_filename(db, luaL_checkstring(L, 2));
    if (!file) return 0;
    lua_pushstring(L, file);
    return 1;
}

int GetPtr(lua_State* L) {
    lua_pushlightuserdata(L, CheckOpenDatabase(L, 1));
    return 1;
}

int BusyTimeout(lua_State* L) {
    sqlite3* db = CheckDatabase(L, 1);
    const lua_Integer ms = luaL_checkinteger(L, 2);
    // SQLite's timeout replaces any busy handler.
    ToDatabase(L, 1)->conn->hookOwner[kBusyHook] = nullptr;
    lua_pushinteger(L, sqlite3_busy_timeout(db, ms > INT_MAX ? INT_MAX : ms < 0 ? 0 : static_cast<int>(ms)));
    return 1;
}

// Loading native code is the shell's decision: unless it allowed it, SQLite's own switch stays
// off and SQLite answers as it does for any connection with extensions disabled.
int LoadExtension(lua_State* L) {
    sqlite3* db = CheckDatabase(L, 1);
    if (lua_isnoneornil(L, 2)) {
        sqlite3_enable_load_extension(db, 0);
        lua_pushboolean(L, 1);
        return 1;
    }
    const char* file = luaL_checkstring(L, 2);
    const char* entry = luaL_optstring(L, 3, nullptr);
    if (ToDatabase(L, 1)->allowExtensions) sqlite3_enable_load_extension(db, 1);
    char* message = nullptr;
    if (sqlite3_load_extension(db, file, entry, &message) == SQLITE_OK) {
        lua_pushboolean(L, 1);
        return 1;
    }
    lua_pushboolean(L, 0);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    luaL_addstring(&buffer, message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    luaL_pushresult(&buffer);
    return 2;
}

struct ExecRow {
    int count;
    char** values;
    char** names;
};

// Protected: 1 the script's function, 2 its udata, 3 the row.
int CallExecFunction(lua_State* L) {
    const auto* row = static_cast<const ExecRow*>(lua_touserdata(L, 3));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_pushinteger(L, row->count);
    lua_createtable(L, row->count, 0);
    lua_createtable(L, row->count, 0);
    for (int i = 0; i < row->count; ++i) {
        if (row->values[i]) {
            lua_pushstring(L, row->values[i]);
            lua_rawseti(L, -3, i + 1);
        }
        if (row->names[i]) {
            lua_pushstring(L, row->names[i]);
            lua_rawseti(L, -2, i + 1);
        }
    }
    lua_call(L, 4, 1);
    return 1;
}

struct ExecCall {
    lua_State* L;
    Connection* conn;
};

// Values come as sqlite3_exec gives them: text, NULL as nil. An error in the script's function
// stops the SQL like a nonzero answer does: sqlite3_exec then answers ABORT.
int ExecRowCallback(void* data, int count, char** values, char** names) {
    auto* call = static_cast<ExecCall*>(data);
    lua_State* L = call->L;
    if (!lua_checkstack(L, 6)) return 1;
    ExecRow row{count, values, names};
    lua_pushcfunction(L, CallExecFunction);
    lua_pushvalue(L, 3);
    lua_pushvalue(L, 4);
    lua_pushlightuserdata(L, &row);
    ++call->conn->callbacks;
    const int status = lua_pcall(L, 3, 1, 0);
    --call->conn->callbacks;
    const bool stop = status != LUA_OK || (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) != 0);
    lua_pop(L, 1);
    return stop ? 1 : 0;
}

int Exec(lua_State* L) {
    sqlite3* db = CheckDatabase(L, 1);
    const char* sql = luaL_checkstring(L, 2);
    const bool callback = !lua_isnoneornil(L, 3);
    if (callback) luaL_checktype(L, 3, LUA_TFUNCTION);
    lua_settop(L, 4);
    ExecCall call{L, ToDatabase(L, 1)->conn};
    lua_pushinteger(L, sqlite3_exec(db, sql, callback ? ExecRowCallback : nullptr, &call, nullptr));
    return 1;
}

// Prepares the first statement of the SQL at index 2 into a new statement object (left on
// the stack); answers SQLite's code and where the rest of the SQL begins.
int PrepareInto(lua_State* L, bool temporary, sqlite3_stmt** stmt, const char** tail, std::size_t* size) {
    sqlite3* db = CheckDatabase(L, 1);
    const char* sql = luaL_checklstring(L, 2, size);
    luaL_argcheck(L, *size < INT_MAX, 2, "SQL text too long");
    Statement* s = NewStatement(L, 1, temporary);
    const int rc = sqlite3_prepare_v2(db, sql, static_cast<int>(*size), stmt, tail);
    if (rc == SQLITE_OK && *stmt) AttachStatement(s, *stmt, ToDatabase(L, 1));
    return rc;
}

// db:prepare(sql) -> statement, the rest of the SQL | nil, code
int Prepare(lua_State* L) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    std::size_t size = 0;
    const int rc = PrepareInto(L, false, &stmt, &tail, &size);
    if (rc != SQLITE_OK || !stmt) {
        lua_pushnil(L);
        // SQL of white space and comments only holds nothing to run.
        lua_pushinteger(L, rc != SQLITE_OK ? rc : SQLITE_MISUSE);
        return 2;
    }
    const char* sql = lua_tostring(L, 2);
    lua_pushlstring(L, tail, size - static_cast<std::size_t>(tail - sql));
    return 2;
}

int NoRows(lua_State*) { return 0; }

// The statement of a db:rows() loop belongs to the loop, which finalizes it however it ends.
int RowsOf(lua_State* L, int kind) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    std::size_t size = 0;
    if (PrepareInto(L, true, &stmt, &tail, &size) != SQLITE_OK) {
        lua_pushstring(L, sqlite3_errmsg(CheckOpenDatabase(L, 1)));
        return lua_error(L);
    }
    if (!stmt) {
        lua_pushcfunction(L, NoRows);
        return 1;
    }
    return PushRowIterator(L, lua_gettop(L), kind, true);
}

int Rows(lua_State* L) { return RowsOf(L, kArrayRows); }
int NamedRows(lua_State* L) { return RowsOf(L, kNamedRows); }
int ValueRows(lua_State* L) { return RowsOf(L, kValueRows); }

int ToString(lua_State* L) {
    const Database* d = ToDatabase(L, 1);
    if (d->conn && d->open && d->conn->db) {
        lua_pushfstring(L, "sqlite database (%p)", static_cast<void*>(d->conn->db));
    } else {
        lua_pushliteral(L, "sqlite database (closed)");
    }
    return 1;
}

}  // namespace

Database* NewDatabase(lua_State* L, bool allowExtensions) {
    auto* d = static_cast<Database*>(lua_newuserdatauv(L, sizeof(Database), 1));
    *d = Database{nullptr, false, allowExtensions, nullptr, nullptr};
    luaL_setmetatable(L, kDatabaseMeta);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    d->L = lua_tothread(L, -1);
    lua_pop(L, 1);
    lua_newtable(L);
    lua_setiuservalue(L, -2, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, kHandles);
    lua_pushvalue(L, -2);
    lua_rawsetp(L, -2, d);
    lua_pop(L, 1);
    return d;
}

void AttachConnection(Database* d, Connection* c) {
    d->conn = c;
    d->open = true;
}

Database* ToDatabase(lua_State* L, int index) { return static_cast<Database*>(luaL_checkudata(L, index, kDatabaseMeta)); }

sqlite3* CheckOpenDatabase(lua_State* L, int index) {
    const Database* d = ToDatabase(L, index);
    if (!d->conn || !d->open || !d->conn->db) luaL_error(L, "attempt to use a closed sqlite database");
    return d->conn->db;
}

sqlite3* CheckDatabase(lua_State* L, int index) {
    sqlite3* db = CheckOpenDatabase(L, index);
    CheckNotInHook(L, ToDatabase(L, index)->conn);
    return db;
}

void CheckNotInHook(lua_State* L, const Connection* c) {
    if (c && c->hooks > 0) luaL_error(L, "a sqlite database cannot be used from inside its hooks and handlers");
}

bool PushCallbackTable(lua_State* L, const Database* d) {
    lua_getfield(L, LUA_REGISTRYINDEX, kHandles);
    if (lua_rawgetp(L, -1, d) != LUA_TUSERDATA) {
        lua_pop(L, 2);
        return false;
    }
    lua_getiuservalue(L, -1, 1);
    lua_replace(L, -3);
    lua_pop(L, 1);
    return true;
}

void OpenDatabaseClass(lua_State* L) {
    if (!luaL_newmetatable(L, kDatabaseMeta)) {
        lua_pop(L, 1);
        return;
    }
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, kHandles);

    const luaL_Reg methods[] = {{"close", CloseMethod},
                                {"close_vm", CloseVm},
                                {"isopen", IsOpen},
                                {"errcode", ErrCode},
                                {"error_code", ErrCode},
                                {"errmsg", ErrMsg},
                                {"error_message", ErrMsg},
                                {"exec", Exec},
                                {"execute", Exec},
                                {"prepare", Prepare},
                                {"rows", Rows},
                                {"nrows", NamedRows},
                                {"urows", ValueRows},
                                {"last_insert_rowid", LastInsertRowId},
                                {"changes", Changes},
                                {"total_changes", TotalChanges},
                                {"busy_timeout", BusyTimeout},
                                {"interrupt", Interrupt},
                                {"db_filename", DbFilename},
                                {"get_ptr", GetPtr},
                                {"load_extension", LoadExtension},
                                {nullptr, nullptr}};
    luaL_newlib(L, methods);
    AddCallbackMethods(L);
    lua_setfield(L, -2, "__index");
    const luaL_Reg meta[] = {{"__gc", Collect}, {"__close", CloseMethod}, {"__tostring", ToString}, {nullptr, nullptr}};
    luaL_setfuncs(L, meta, 0);
    lua_pop(L, 1);
}

}  // namespace rook::lua::sqlite
