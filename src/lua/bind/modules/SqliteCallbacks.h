#pragma once
// The script functions SQLite calls back: the hooks and handlers of a database (commit,
// rollback, update, trace, progress, busy), SQL functions and aggregates with their function
// context object, and collations.
//
// Each runs protected on the main thread of the state of the database object that installed
// it, so no Lua error ever crosses SQLite's frames. What an error turns into: an SQL function
// or aggregate fails its statement with the error's message; a commit hook's error rolls the
// commit back, a progress handler's interrupts, a busy handler's gives up; errors of the other
// hooks and of collations cannot change SQLite's course and are reported as Lua warnings.
// Inside a hook or handler, the database refuses every use (SQLite forbids any).

#include <lua.hpp>

#include <string>

namespace rook::lua::sqlite {

struct Connection;
struct Database;

// A script's SQL function, aggregate or collation as SQLite holds it: SQLite frees it when it
// drops the definition. Once the database object that made it is gone it stays orphaned, and
// a call then fails.
struct Callable {
    Connection* conn;
    Database* owner;  // null once orphaned
    Callable* prev;
    Callable* next;
    std::string name;
    std::string key;  // its entry in the owner's table of script functions
    int nargs;
    bool collation;
};

// Adds the callback methods (busy_handler, commit_hook, create_function, ...) to the methods
// table at the top of the stack.
void AddCallbackMethods(lua_State* L);
// Takes the hooks and definitions of `d` off its connection: when `d` closes or is collected.
void ReleaseCallbacks(Database* d);
// Orphans every definition of `c`: it is closing, and SQLite frees them when it is done.
void OrphanCallables(Connection* c);
void OpenContextClass(lua_State* L);

}  // namespace rook::lua::sqlite
