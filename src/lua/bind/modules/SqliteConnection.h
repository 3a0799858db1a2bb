#pragma once
// One SQLite connection of the "sqlite" module, shared by the database objects that stand for
// it: the one sqlite.open made and those sqlite.open_ptr made from its pointer (in this or
// another Lua state). The record outlives every object, so no object ever holds a dangling
// connection, and a pointer that names no live connection of ours opens nothing.
//
// Counts: `openHandles` objects have not closed; `liveHandles` objects exist. The connection
// closes when the last open object closes (or is collected); the record goes with the last
// object. Changes of the counts and the table of live connections are behind one lock.

#include <sqlite3.h>

namespace rook::lua::sqlite {

class RootVfs;
struct Database;
struct Callable;

enum Hook { kCommitHook, kRollbackHook, kUpdateHook, kTraceHook, kProgressHook, kBusyHook, kHookCount };

struct Connection {
    sqlite3* db = nullptr;  // null once closed: a zombie connection is never touched again
    RootVfs* vfs = nullptr;
    int openHandles = 0;
    int liveHandles = 0;
    // The object whose script function each hook calls, if any.
    Database* hookOwner[kHookCount] = {};
    // The script functions and collations defined on the connection (see SqliteCallbacks).
    Callable* callables = nullptr;
    // Script callbacks running now, and how many of them are hooks or handlers, inside which
    // SQLite forbids any other use of the connection.
    int callbacks = 0;
    int hooks = 0;
};

// Opens `name` (with `vfs`, or SQLite's default when null); on failure answers null and sets
// `code` and `message` (SQLite's, to be freed with sqlite3_free). The record starts with one
// open, live object and takes over the caller's count on `vfs`.
Connection* OpenConnection(const char* name, int flags, RootVfs* vfs, int* code, char** message);
// The live connection `db` with one more open, live object; null when `db` is none of ours.
Connection* ShareConnection(const void* db);
// One object closes: the last one closes the connection (hooks off, definitions orphaned,
// then sqlite3_close_v2, which waits for statements and backups still held) and answers
// SQLite's code.
int CloseHandle(Connection* c);
// One object is gone; the last one frees the record (closing first if still open).
void ReleaseHandle(Connection* c);

}  // namespace rook::lua::sqlite
