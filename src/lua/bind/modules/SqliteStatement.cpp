#include "lua/bind/modules/SqliteStatement.h"

#include <climits>

#include "lua/bind/modules/SqliteConnection.h"
#include "lua/bind/modules/SqliteDatabase.h"

namespace rook::lua::sqlite {

namespace {

Statement* ToStatement(lua_State* L, int index) {
    return static_cast<Statement*>(luaL_checkudata(L, index, kStatementMeta));
}

// A statement in use: not finalized, not inside its own sqlite3_step (an SQL function that
// reached it again would pull the statement from under SQLite), not inside a hook.
sqlite3_stmt* Check(lua_State* L, int index) {
    Statement* s = ToStatement(L, index);
    if (!s->stmt) luaL_error(L, "attempt to use a finalized sqlite statement");
    if (s->running) luaL_error(L, "attempt to use a sqlite statement while it runs");
    CheckNotInHook(L, s->owner->conn);
    return s->stmt;
}

int Step(Statement* s) {
    ++s->running;
    const int rc = sqlite3_step(s->stmt);
    --s->running;
    return rc;
}

// Binds the Lua value at `value` to parameter `param`; answers SQLite's code. Values of other
// types than those SQLite stores are a script's mistake, raised like any bad argument.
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

int ParameterIndex(lua_State* L, int arg) {
    const lua_Integer param = luaL_checkinteger(L, arg);
    // Out of int's range is out of every statement's range; SQLite answers RANGE for 0.
    return param < 0 || param > INT_MAX ? 0 : static_cast<int>(param);
}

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
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            if (!text) {
                lua_pushnil(L);
                break;
            }
            lua_pushlstring(L, text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
            break;
        }
        case SQLITE_BLOB: {
            const void* blob = sqlite3_column_blob(stmt, column);
            lua_pushlstring(L, static_cast<const char*>(blob), blob ? static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)) : 0);
            break;
        }
        default:
            lua_pushnil(L);
    }
}

// What a column list holds: names, declared types (nil for an expression) or values.
enum class Field { kName, kType, kValue };

void PushField(lua_State* L, sqlite3_stmt* stmt, int column, Field field) {
    switch (field) {
        case Field::kName:
            lua_pushstring(L, sqlite3_column_name(stmt, column));
            break;
        case Field::kType:
            lua_pushstring(L, sqlite3_column_decltype(stmt, column));
            break;
        case Field::kValue:
            PushColumn(L, stmt, column);
            break;
    }
}

// Pushes every column's field: an array (1-based), a table by column name, or unpacked.
int PushFields(lua_State* L, sqlite3_stmt* stmt, Field field, int kind) {
    const int count = sqlite3_column_count(stmt);
    if (kind == kValueRows) {
        luaL_checkstack(L, count, "too many columns");
        for (int i = 0; i < count; ++i) PushField(L, stmt, i, field);
        return count;
    }
    const bool named = kind == kNamedRows;
    lua_createtable(L, named ? 0 : count, named ? count : 0);
    for (int i = 0; i < count; ++i) {
        if (named) {
            const char* name = sqlite3_column_name(stmt, i);
            if (!name) continue;  // SQLite ran out of memory for it
            PushField(L, stmt, i, field);
            lua_setfield(L, -2, name);
        } else {
            PushField(L, stmt, i, field);
            lua_rawseti(L, -2, i + 1);
        }
    }
    return 1;
}

int Bind(lua_State* L) {
    sqlite3_stmt* stmt = Check(L, 1);
    lua_pushinteger(L, BindValue(L, stmt, ParameterIndex(L, 2), 3));
    return 1;
}

int BindBlob(lua_State* L) {
    sqlite3_stmt* stmt = Check(L, 1);
    const int param = ParameterIndex(L, 2);
    std::size_t size = 0;
    const char* blob = luaL_checklstring(L, 3, &size);
    lua_pushinteger(L, sqlite3_bind_blob64(stmt, param, blob, size, SQLITE_TRANSIENT));
    return 1;
}

// As many values as the statement has parameters, or RANGE with nothing bound.
int BindValues(lua_State* L) {
    sqlite3_stmt* stmt = Check(L, 1);
    const int given = lua_gettop(L) - 1;
    if (given != sqlite3_bind_parameter_count(stmt)) {
        lua_pushinteger(L, SQLITE_RANGE);
        return 1;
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

// Named parameters (:name, @name, $name) take t.name, the others t[i]; a missing one binds NULL.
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
    const char* name = sqlite3_bind_parameter_name(stmt, ParameterIndex(L, 2));
    if (!name) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushstring(L, name);
    return 1;
}

int StepMethod(lua_State* L) {
    Check(L, 1);
    lua_pushinteger(L, Step(ToStatement(L, 1)));
    return 1;
}

int Reset(lua_State* L) {
    lua_pushinteger(L, sqlite3_reset(Check(L, 1)));
    return 1;
}

int FinalizeMethod(lua_State* L) {
    Statement* s = ToStatement(L, 1);
    if (s->stmt) Check(L, 1);
    lua_pushinteger(L, FinalizeStatement(s));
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
    PushField(L, stmt, Column(L, stmt, 2), Field::kName);
    return 1;
}

int GetType(lua_State* L) {
    sqlite3_stmt* stmt = Check(L, 1);
    PushField(L, stmt, Column(L, stmt, 2), Field::kType);
    return 1;
}

int GetValue(lua_State* L) {
    sqlite3_stmt* stmt = Check(L, 1);
    PushField(L, stmt, Column(L, stmt, 2), Field::kValue);
    return 1;
}

int GetNames(lua_State* L) { return PushFields(L, Check(L, 1), Field::kName, kArrayRows); }
int GetUNames(lua_State* L) { return PushFields(L, Check(L, 1), Field::kName, kValueRows); }
int GetTypes(lua_State* L) { return PushFields(L, Check(L, 1), Field::kType, kArrayRows); }
int GetUTypes(lua_State* L) { return PushFields(L, Check(L, 1), Field::kType, kValueRows); }
int GetNamedTypes(lua_State* L) { return PushFields(L, Check(L, 1), Field::kType, kNamedRows); }
int GetValues(lua_State* L) { return PushFields(L, Check(L, 1), Field::kValue, kArrayRows); }
int GetUValues(lua_State* L) { return PushFields(L, Check(L, 1), Field::kValue, kValueRows); }
int GetNamedValues(lua_State* L) { return PushFields(L, Check(L, 1), Field::kValue, kNamedRows); }

int Rows(lua_State* L) { return PushRowIterator(L, 1, kArrayRows, false); }
int NamedRows(lua_State* L) { return PushRowIterator(L, 1, kNamedRows, false); }
int ValueRows(lua_State* L) { return PushRowIterator(L, 1, kValueRows, false); }

int LastInsertRowId(lua_State* L) {
    lua_pushinteger(L, sqlite3_last_insert_rowid(sqlite3_db_handle(Check(L, 1))));
    return 1;
}

int Collect(lua_State* L) {
    FinalizeStatement(ToStatement(L, 1));
    return 0;
}

int Close(lua_State* L) {
    Statement* s = ToStatement(L, 1);
    // A loop left by break or error: finalizing under a running step is never right.
    if (s->stmt && !s->running) FinalizeStatement(s);
    return 0;
}

int ToString(lua_State* L) {
    const Statement* s = ToStatement(L, 1);
    if (s->stmt) {
        lua_pushfstring(L, "sqlite statement (%s)", sqlite3_sql(s->stmt));
    } else {
        lua_pushliteral(L, "sqlite statement (finalized)");
    }
    return 1;
}

// Upvalues: the statement object, the kind of rows, whether the loop owns the statement.
// A loop ends at DONE: its own statement is finalized, a script's is reset for the next run.
// An error ends it too, raising SQLite's message.
int NextRow(lua_State* L) {
    auto* s = static_cast<Statement*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (!s->stmt) return 0;
    Check(L, lua_upvalueindex(1));
    const int kind = static_cast<int>(lua_tointeger(L, lua_upvalueindex(2)));
    const bool owned = lua_toboolean(L, lua_upvalueindex(3));
    const int rc = Step(s);
    if (rc == SQLITE_ROW) return PushFields(L, s->stmt, Field::kValue, kind);
    if (rc != SQLITE_DONE) lua_pushstring(L, sqlite3_errmsg(sqlite3_db_handle(s->stmt)));
    if (owned) {
        FinalizeStatement(s);
    } else {
        sqlite3_reset(s->stmt);
    }
    if (rc != SQLITE_DONE) return lua_error(L);
    return 0;
}

}  // namespace

int FinalizeStatement(Statement* s) {
    if (!s->stmt) return SQLITE_OK;
    if (s->owner) {
        if (s->prev) {
            s->prev->next = s->next;
        } else {
            s->owner->statements = s->next;
        }
        if (s->next) s->next->prev = s->prev;
    }
    const int rc = sqlite3_finalize(s->stmt);
    *s = Statement{nullptr, nullptr, nullptr, nullptr, s->temporary, 0};
    return rc;
}

void PushValue(lua_State* L, sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            lua_pushinteger(L, sqlite3_value_int64(value));
            break;
        case SQLITE_FLOAT:
            lua_pushnumber(L, sqlite3_value_double(value));
            break;
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            if (!text) {
                lua_pushnil(L);
                break;
            }
            lua_pushlstring(L, text, static_cast<std::size_t>(sqlite3_value_bytes(value)));
            break;
        }
        case SQLITE_BLOB: {
            const void* blob = sqlite3_value_blob(value);
            lua_pushlstring(L, static_cast<const char*>(blob), blob ? static_cast<std::size_t>(sqlite3_value_bytes(value)) : 0);
            break;
        }
        default:
            lua_pushnil(L);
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

Statement* NewStatement(lua_State* L, int database, bool temporary) {
    database = lua_absindex(L, database);
    auto* s = static_cast<Statement*>(lua_newuserdatauv(L, sizeof(Statement), 1));
    *s = Statement{nullptr, nullptr, nullptr, nullptr, temporary, 0};
    luaL_setmetatable(L, kStatementMeta);
    lua_pushvalue(L, database);
    lua_setiuservalue(L, -2, 1);
    return s;
}

void AttachStatement(Statement* s, sqlite3_stmt* stmt, Database* owner) {
    s->stmt = stmt;
    s->owner = owner;
    s->prev = nullptr;
    s->next = owner->statements;
    if (s->next) s->next->prev = s;
    owner->statements = s;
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
                                {"step", StepMethod},
                                {"reset", Reset},
                                {"finalize", FinalizeMethod},
                                {"isopen", IsOpen},
                                {"columns", Columns},
                                {"get_name", GetName},
                                {"get_names", GetNames},
                                {"get_unames", GetUNames},
                                {"get_type", GetType},
                                {"get_types", GetTypes},
                                {"get_utypes", GetUTypes},
                                {"get_named_types", GetNamedTypes},
                                {"get_value", GetValue},
                                {"get_values", GetValues},
                                {"get_uvalues", GetUValues},
                                {"get_named_values", GetNamedValues},
                                // The short names lsqlite3 offers beside the get_* ones.
                                {"idata", GetValues},
                                {"inames", GetNames},
                                {"itypes", GetTypes},
                                {"data", GetNamedValues},
                                {"type", GetNamedTypes},
                                {"rows", Rows},
                                {"nrows", NamedRows},
                                {"urows", ValueRows},
                                {"last_insert_rowid", LastInsertRowId},
                                {nullptr, nullptr}};
    luaL_newlib(L, methods);
    lua_setfield(L, -2, "__index");
    const luaL_Reg meta[] = {{"__gc", Collect}, {"__close", Close}, {"__tostring", ToString}, {nullptr, nullptr}};
    luaL_setfuncs(L, meta, 0);
    lua_pop(L, 1);
}

}  // namespace rook::lua::sqlite
