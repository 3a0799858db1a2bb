#pragma once
// The "sqlite" module: SQLite with lsqlite3's script interface.
//
//   sqlite.open(file [, flags]) -> db | nil, message, code      sqlite.open_memory() -> db
//   sqlite.version(), sqlite.complete(sql), result codes (sqlite.OK, ROW, DONE, ...), OPEN_* flags
//   db:exec(sql [, fn [, udata]]) -> code; fn(udata, count, values, names) per row, nonzero aborts
//   db:prepare(sql) -> stmt | nil, message, code
//   db:rows(sql), db:nrows(sql), db:urows(sql): iterators (arrays, tables by name, values)
//   db:errcode(), db:errmsg(), db:last_insert_rowid(), db:changes(), db:total_changes(),
//   db:busy_timeout(ms), db:isopen(), db:close()
//   stmt:bind(n, v), stmt:bind_blob(n, s), stmt:bind_values(...), stmt:bind_names(t),
//   stmt:bind_parameter_count(), stmt:bind_parameter_name(n), stmt:step(), stmt:reset(),
//   stmt:columns(), stmt:get_name(i), stmt:get_names(), stmt:get_value(i), stmt:get_values(),
//   stmt:get_uvalues(), stmt:get_named_values(), stmt:rows(), stmt:nrows(), stmt:urows(),
//   stmt:isopen(), stmt:finalize()
//
// Column indexes of get_name and get_value start at 0, as in lsqlite3; parameters at 1.
// Statements and databases are to-be-closed values; a loop over db:rows() ended by break
// finalizes its statement at once.

#include <lua.hpp>

namespace rook::lua {

int OpenSqlite(lua_State* L);

}  // namespace rook::lua
