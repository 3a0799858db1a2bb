#pragma once
// The prepared statement object of the "sqlite" module. Its user value is its database
// object, which it keeps alive. Plain C style, like SqliteDatabase.

#include <lua.hpp>
#include <sqlite3.h>

namespace rook::lua::sqlite {

struct Database;

struct Statement {
    sqlite3_stmt* stmt;  // null once finalized
    Database* owner;     // null once finalized
    Statement* prev;
    Statement* next;
    bool temporary;  // made for a db:rows(), db:nrows() or db:urows() loop
    int running;     // inside sqlite3_step: SQL functions may call back into scripts
};

inline constexpr const char* kStatementMeta = "rook.sqlite.statement";

// Pushes a statement object of the database object at `database` that owns no statement yet:
// it is made before sqlite3_prepare is called, so that a failed allocation leaks nothing.
Statement* NewStatement(lua_State* L, int database, bool temporary);
// Gives `s` the prepared `stmt` of `owner`.
void AttachStatement(Statement* s, sqlite3_stmt* stmt, Database* owner);
// Finalizes `s` (answers SQLite's code; OK when already finalized).
int FinalizeStatement(Statement* s);
// Pushes SQLite's value as a Lua value: integer, float, string (text and blobs), nil.
void PushValue(lua_State* L, sqlite3_value* value);
// Pushes an iterator over the statement object at `index` for a generic for: it yields
// arrays, tables by name, or the values unpacked. With `owned`, the loop finalizes it.
int PushRowIterator(lua_State* L, int index, int kind, bool owned);
void OpenStatementClass(lua_State* L);

inline constexpr int kArrayRows = 0;
inline constexpr int kNamedRows = 1;
inline constexpr int kValueRows = 2;

}  // namespace rook::lua::sqlite
