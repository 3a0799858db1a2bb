#pragma once
// The prepared statement object of the "sqlite" module. Its user value is its database
// object, which it keeps alive. Plain C style, like SqliteDatabase.

#include <lua.hpp>
#include <sqlite3.h>

#include <cstddef>

namespace rook::lua::sqlite {

struct Statement {
    sqlite3_stmt* stmt;
};

inline constexpr const char* kStatementMeta = "rook.sqlite.statement";

// Pushes a statement object owning `stmt`, of the database object at `database`.
void PushStatement(lua_State* L, sqlite3_stmt* stmt, int database);
// Pushes column `column` of the current row as a Lua value.
void PushColumn(lua_State* L, sqlite3_stmt* stmt, int column);
// Pushes the current row: an array (1-based) or, with `named`, a table by column name.
void PushRow(lua_State* L, sqlite3_stmt* stmt, bool named);
// Pushes an iterator over the statement object at `index` for a generic for: it yields
// arrays, tables by name, or the values unpacked. With `owned`, the loop finalizes it.
int PushRowIterator(lua_State* L, int index, int kind, bool owned);
void OpenStatementClass(lua_State* L);

inline constexpr int kArrayRows = 0;
inline constexpr int kNamedRows = 1;
inline constexpr int kValueRows = 2;

}  // namespace rook::lua::sqlite
