#pragma once
// The database object of the "sqlite" module. Its user value is the file name, for
// messages. Written in plain C style: these functions raise Lua errors themselves, so they
// keep no C++ object with a destructor alive.

#include <lua.hpp>
#include <sqlite3.h>

#include <cstddef>

namespace rook::lua::sqlite {

struct Database {
    sqlite3* db;
};

inline constexpr const char* kDatabaseMeta = "rook.sqlite.database";

// Pushes a database object that takes ownership of `db`, named `name` in messages.
void PushDatabase(lua_State* L, sqlite3* db, const char* name);
// The open database at `index`; raises a Lua error for a closed one or another value.
sqlite3* CheckDatabase(lua_State* L, int index);
// Pushes "<sqlite's message> (database '<name>')" for the database object at `index`.
const char* PushDatabaseError(lua_State* L, int index, sqlite3* db);
// Creates the metatable (once per state).
void OpenDatabaseClass(lua_State* L);

}  // namespace rook::lua::sqlite
