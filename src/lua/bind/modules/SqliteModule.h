#pragma once
// The "sqlite" module: SQLite with lsqlite3's script interface (docs/modules/sqlite.md).
//
//   sqlite.open(file [, flags]) -> db | nil, code, message     sqlite.open_memory()
//   sqlite.open_ptr(db:get_ptr()), sqlite.backup_init(target, name, source, name)
//   sqlite.complete(sql), sqlite.version(), sqlite.lversion(), sqlite.temp_directory([dir])
//   result codes (sqlite.OK, ROW, DONE, ...), authorizer codes (INSERT, UPDATE, DELETE, ...),
//   open flags (OPEN_READONLY, ...)
//   db: exec, prepare, rows, nrows, urows, hooks and handlers, SQL functions, aggregates,
//   collations, ... (SqliteDatabase, SqliteCallbacks); statements (SqliteStatement).
//
// Where files go is the shell's to say: ConfigureSqlite gives a state a document root below
// which relative names resolve (SqliteRootVfs.h), and decides whether load_extension may load
// native code. A state never configured opens names as SQLite does (relative to the working
// folder) and loads no extension.

#include <lua.hpp>

#include <string>

namespace rook::lua {

class LuaEnv;

struct SqliteSettings {
    // Empty: no root, names are SQLite's.
    std::string documentRoot;
    bool allowExtensions = false;
};

int OpenSqlite(lua_State* L);

// For the databases a script of `L` opens from now on. Throws std::bad_alloc when Lua has no
// memory for it.
void ConfigureSqlite(lua_State* L, const SqliteSettings& settings);
void ConfigureSqlite(LuaEnv& env, const SqliteSettings& settings);

}  // namespace rook::lua
