#pragma once
// The database object of the "sqlite" module: one script's share in a Connection. Its user
// value is a table of the script functions it registered (hooks, SQL functions, aggregates,
// collations); SQLite's callbacks find the object again through a weak table of the registry,
// so a script function that captures its database does not keep it alive. Written in plain C
// style: these functions raise Lua errors themselves, so they keep no C++ object with a
// destructor alive.

#include <lua.hpp>
#include <sqlite3.h>

namespace rook::lua::sqlite {

struct Connection;
struct Statement;

struct Database {
    Connection* conn;      // null once the object was collected
    bool open;             // false once this object closed its share
    bool allowExtensions;  // load_extension may load native code
    lua_State* L;          // the main thread of its state: where callbacks run
    Statement* statements;  // its statements not yet finalized, for close_vm
};

inline constexpr const char* kDatabaseMeta = "rook.sqlite.database";

// Pushes a new object that stands for no connection yet. It is made before the connection is,
// so that a failed allocation cannot leave a connection behind.
Database* NewDatabase(lua_State* L, bool allowExtensions);
// Gives `d` its share in `c`, which already counts it as open and live.
void AttachConnection(Database* d, Connection* c);
Database* ToDatabase(lua_State* L, int index);
// The connection of the open database at `index`. Raises for a closed one, and while one of
// its hooks or handlers runs, since SQLite forbids any use of the connection from those.
sqlite3* CheckDatabase(lua_State* L, int index);
// The same, but allowed inside hooks: for reads of the connection's state.
sqlite3* CheckOpenDatabase(lua_State* L, int index);
// Raises when a hook or handler of `c` runs now.
void CheckNotInHook(lua_State* L, const Connection* c);
// Pushes the table of script functions of `d`; pushes nothing and answers false once the
// object is gone.
bool PushCallbackTable(lua_State* L, const Database* d);
void OpenDatabaseClass(lua_State* L);

}  // namespace rook::lua::sqlite
