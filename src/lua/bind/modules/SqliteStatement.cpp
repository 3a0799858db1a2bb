#include "lua/bind/modules/SqliteStatement.h"

#include "lua/bind/modules/SqliteDatabase.h"

namespace rook::lua::sqlite {

namespace {

Statement* ToStatement(lua_State* L, int index) {
    return static_cast<Statement*>(luaL_checkudata(L, index, kStatementMeta));
}

sqlite3_stmt* Check(lua_State* L, int index) {
    Statement* s = ToStatement(L, index);
    if (!s->stmt) luaL_error(L, "attempt to use a finalized sqlite statement");
    return s->stmt;
}

int Finalize(Statement* s) {
    const int rc = s->stmt ? sqlite3_finalize(s->stmt) : SQLITE_OK;
    s->stmt = nullptr;
    return rc;
}

// Binds the Lua value at `value` to parameter `param`; answers SQLite's code.
int BindValue(lua_State* L, sqlite3_stmt* stmt, int param, int value) {
    switch (lua_type(L, value)) {
        case LUA_TNONE:
        case LUA_TNIL:
            return sqlite3_bind_null(stmt, param);
        case LUA_TBOOLEAN:
            return sqlite3_bind_int(stmt, param, lua_toboolean(L, value));
        case LUA_TNUMBER:
            if (lua_isinteger(L, value)) return sqlite3_bind_int64(stmt, param, lua_tointeger(L, value));
            return sqlite3_bind_double(stmt, param, lua_tonumber(L, value));
        case LUA_TSTRING: {
            std::size_t size = 0;
            const char* text = lua_tolstring(L, value, &size);
            return sqlite3_bind_text64(stmt, param, text, size, SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        default:
            return luaL_error(L, "cannot bind a %s value to parameter %d", luaL_typename(L, value), param);
    }
}

int Column(lua_State* L, sqlite3_stmt* stmt, int arg) {
    const lua_Integer column = luaL_checkinteger(L, arg);
    luaL_argcheck(L, column >= 0 && column < sqlite3_column_count(stmt), arg, "column index out of range");
    return static_cast<int>(column);
}

int Bind(lua_State* L) {
    sqlite3_stmt* stmt = Check(L, 1);
    const auto param = static_cast<int>(luaL_checkinteger(L, 2));
    lua_pushinteger(L, BindValue(L, stmt, param, 3));
    return 1;
}

int BindBlob(lua_State* L) {
    sqlite3_stmt* stmt = Check(L, 1);
    const auto param = static_cast<int>(luaL_checkinteger(L, 2));
    std::size_t size = 0;
    const char* blob = luaL_checklstring(L, 3, &size);
    lua_pushinteger(L, sqlite3_bind_blob64(stmt, param, blob, size, SQLITE_TRANSIENT));
    return 1;
}

int BindValues(lua_State* L) {
    sqlite3_stmt* stmt = Check(L, 1);
    const int given = lua_gettop(L) - 1;
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (given != expected) {
        return luaL_error(L, "bind_values: %d values given, the statement has %d parameters", given, expected);
    }
    for (int i = 1; i <= given; ++i) {
        const int rc = BindValue(L, stmt, i, i + 1);
        if (rc != SQLITE_OK) {
            lua_pushinteger(L, rc);
            return 1;
        }
    }
    lua_pushinteger(L, SQLITE_OK);
    return 1;
}

// Named parameters (:name, @name, $name) take t.name, numbered ones t[i].
int BindNames(lua_State* L) {
    sqlite3_stmt* stmt = Check(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt, i);
        if (name && name[0] != '?') {
            lua_getfield(L, 2, name + 1);
        } else {
            lua_geti(L, 2, i);
        }
        const int rc = BindValue(L, stmt, i, -1);
        lua_pop(L, 1);
        if (rc != SQLITE_OK) {
            lua_pushinteger(L, rc);
            return 1;
        }
    }
    lua_pushinteger(L, SQLITE_OK);
    return 1;
}

int BindParameterCount(lua_State* L) {
    lua_pushinteger(L, sqlite3_bind_parameter_count(Check(L, 1)));
    return 1;
}

int BindParameterName(lua_State* L) {
    sqlite3_stmt* stmt = Check(L, 1);
    const char* name = sqlite3_bind_parameter_name(stmt, static_cast<int>(luaL_checkinteger(L, 2)));
    if (!name) return 0;
    lua_pushstring(L, name);
    return 1;
}

int Step(lua_State* L) {
    lua_pushinteger(L, sqlite3_step(Check(L, 1)));
    return 1;
}

int Reset(lua_State* L) {
    lua_pushinteger(L, sqlite3_reset(Check(L, 1)));
    return 1;
}

int FinalizeMethod(lua_State* L) {
    lua_pushinteger(L, Finalize(ToStatement(L, 1)));
    return 1;
}

int IsOpen(lua_State* L) {
    lua_pushboolean(L, ToStatement(L, 1)->stmt != nullptr);
    return 1;
}

int Columns(lua_State* L) {
    lua_pushinteger(L, sqlite3_column_count(Check(L, 1)));
    return 1;
}

int GetName(lua_State* L) {
    sqlite3_stmt* stmt = Check(L, 1);
    lua_pushstring(L, sqlite3_column_name(stmt, Column(L, stmt, 2)));
    return 1;
}

int GetNames(lua_State* L) {
    sqlite3_stmt* stmt = Check(L, 1);
    const int count = sqlite3_column_count(stmt);
    lua_createtable(L, count, 0);
    for (int i = 0; i < count; ++i) {
        lua_pushstring(L, sqlite3_column_name(stmt, i));
        lua_rawseti(L, -2, i + 1);  // a missing name (out of memory) leaves a hole
    }
    return 1;
}

int GetValue(lua_State* L) {
    sqlite3_stmt* stmt = Check(L, 1);
    PushColumn(L, stmt, Column(L, stmt, 2));
    return 1;
}

int GetValues(lua_State* L) {
    PushRow(L, Check(L, 1), false);
    return 1;
}

int GetNamedValues(lua_State* L) {
    PushRow(L, Check(L, 1), true);
    return 1;
}

int GetUValues(lua_State* L) {
    sqlite3_stmt* stmt = Check(L, 1);
    const int count = sqlite3_column_count(stmt);
    luaL_checkstack(L, count, "too many columns");
    for (int i = 0; i < count; ++i) PushColumn(L, stmt, i);
    return count;
}

int Rows(lua_State* L) { return PushRowIterator(L, 1, kArrayRows, false); }
int NamedRows(lua_State* L) { return PushRowIterator(L, 1, kNamedRows, false); }
int ValueRows(lua_State* L) { return PushRowIterator(L, 1, kValueRows, false); }

int LastInsertRowId(lua_State* L) {
    lua_pushinteger(L, sqlite3_last_insert_rowid(sqlite3_db_handle(Check(L, 1))));
    return 1;
}

int Collect(lua_State* L) {
    Finalize(ToStatement(L, 1));
    return 0;
}

int ToString(lua_State* L) {
    Statement* s = ToStatement(L, 1);
    if (s->stmt) {
        lua_pushfstring(L, "sqlite statement (%s)", sqlite3_sql(s->stmt));
    } else {
        lua_pushliteral(L, "sqlite statement (finalized)");
    }
    return 1;
}

// Upvalues: the statement object, the kind of rows, whether the loop owns the statement.
int NextRow(lua_State* L) {
    auto* s = static_cast<Statement*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (!s->stmt) return 0;
    const int kind = static_cast<int>(lua_tointeger(L, lua_upvalueindex(2)));
    const bool owned = lua_toboolean(L, lua_upvalueindex(3));
    const int rc = sqlite3_step(s->stmt);
    if (rc == SQLITE_ROW) {
        if (kind != kValueRows) {
            PushRow(L, s->stmt, kind == kNamedRows);
            return 1;
        }
        const int count = sqlite3_column_count(s->stmt);
        luaL_checkstack(L, count, "too many columns");
        for (int i = 0; i < count; ++i) PushColumn(L, s->stmt, i);
        return count;
    }
    lua_getiuservalue(L, lua_upvalueindex(1), 1);
    const int database = lua_gettop(L);
    sqlite3* db = sqlite3_db_handle(s->stmt);
    if (rc != SQLITE_DONE) PushDatabaseError(L, database, db);
    if (owned) {
        Finalize(s);
    } else {
        sqlite3_reset(s->stmt);
    }
    if (rc != SQLITE_DONE) return lua_error(L);
    return 0;
}

}  // namespace

void PushColumn(lua_State* L, sqlite3_stmt* stmt, int column) {
    if (column >= sqlite3_data_count(stmt)) {
        lua_pushnil(L);
        return;
    }
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            lua_pushinteger(L, sqlite3_column_int64(stmt, column));
            break;
        case SQLITE_FLOAT:
            lua_pushnumber(L, sqlite3_column_double(stmt, column));
            break;
        case SQLITE_TEXT:
            lua_pushlstring(L, reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                            static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
            break;
        case SQLITE_BLOB: {
            const void* blob = sqlite3_column_blob(stmt, column);
            lua_pushlstring(L, static_cast<const char*>(blob), static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
            break;
        }
        default:
            lua_pushnil(L);
    }
}

void PushRow(lua_State* L, sqlite3_stmt* stmt, bool named) {
    const int count = sqlite3_column_count(stmt);
    lua_createtable(L, named ? 0 : count, named ? count : 0);
    for (int i = 0; i < count; ++i) {
        PushColumn(L, stmt, i);
        if (named) {
            const char* name = sqlite3_column_name(stmt, i);
            lua_setfield(L, -2, name ? name : "?");
        } else {
            lua_rawseti(L, -2, i + 1);
        }
    }
}

int PushRowIterator(lua_State* L, int index, int kind, bool owned) {
    Check(L, index);
    lua_pushvalue(L, index);
    lua_pushinteger(L, kind);
    lua_pushboolean(L, owned);
    lua_pushcclosure(L, &NextRow, 3);
    lua_pushnil(L);
    lua_pushnil(L);
    if (owned) {
        lua_pushvalue(L, index);
    } else {
        lua_pushnil(L);
    }
    return 4;
}

void PushStatement(lua_State* L, sqlite3_stmt* stmt, int database) {
    database = lua_absindex(L, database);
    auto* s = static_cast<Statement*>(lua_newuserdatauv(L, sizeof(Statement), 1));
    s->stmt = stmt;
    luaL_setmetatable(L, kStatementMeta);
    lua_pushvalue(L, database);
    lua_setiuservalue(L, -2, 1);
}

void OpenStatementClass(lua_State* L) {
    if (!luaL_newmetatable(L, kStatementMeta)) {
        lua_pop(L, 1);
        return;
    }
    const luaL_Reg methods[] = {{"bind", Bind},
                                {"bind_blob", BindBlob},
                                {"bind_values", BindValues},
                                {"bind_names", BindNames},
                                {"bind_parameter_count", BindParameterCount},
                                {"bind_parameter_name", BindParameterName},
                                {"step", Step},
                                {"reset", Reset},
                                {"finalize", FinalizeMethod},
                                {"isopen", IsOpen},
                                {"columns", Columns},
                                {"get_name", GetName},
                                {"get_names", GetNames},
                                {"get_value", GetValue},
                                {"get_values", GetValues},
                                {"get_uvalues", GetUValues},
                                {"get_named_values", GetNamedValues},
                                {"rows", Rows},
                                {"nrows", NamedRows},
                                {"urows", ValueRows},
                                {"last_insert_rowid", LastInsertRowId},
                                {nullptr, nullptr}};
    luaL_newlib(L, methods);
    lua_setfield(L, -2, "__index");
    const luaL_Reg meta[] = {{"__gc", Collect}, {"__close", Collect}, {"__tostring", ToString}, {nullptr, nullptr}};
    luaL_setfuncs(L, meta, 0);
    lua_pop(L, 1);
}

}  // namespace rook::lua::sqlite
