#include "lua/bind/modules/SqliteCallbacks.h"

#include <sqlite3.h>

#include <cctype>
#include <climits>

#include "lua/bind/modules/SqliteConnection.h"
#include "lua/bind/modules/SqliteDatabase.h"
#include "lua/bind/modules/SqliteStatement.h"

namespace rook::lua::sqlite {

namespace {

constexpr const char* kContextMeta = "rook.sqlite.context";

// ---- Hooks and handlers -------------------------------------------------------------------

constexpr const char* kHookSlots[kHookCount] = {"commit", "rollback", "update", "trace", "progress", "busy"};

// Reports an error SQLite cannot be told about; the message is at the top of the stack.
void Warn(lua_State* L, const char* what) {
    const char* message = lua_tostring(L, -1);
    lua_warning(L, "sqlite: error in the ", 1);
    lua_warning(L, what, 1);
    lua_warning(L, ": ", 1);
    lua_warning(L, message ? message : "(error object is not a string)", 0);
}

using PushArgs = int (*)(lua_State* L, const void* args);

struct HookCall {
    const Database* d;
    Hook hook;
    PushArgs push;
    const void* args;
};

// Protected: 1 the HookCall. Calls fn(udata, args...) of the hook's entry {fn, udata}.
int CallHookFunction(lua_State* L) {
    const auto* call = static_cast<const HookCall*>(lua_touserdata(L, 1));
    if (!PushCallbackTable(L, call->d)) return 0;
    if (lua_getfield(L, -1, kHookSlots[call->hook]) != LUA_TTABLE) return 0;
    lua_rawgeti(L, -1, 1);
    lua_rawgeti(L, -2, 2);
    const int extra = call->push ? call->push(L, call->args) : 0;
    lua_call(L, 1 + extra, 1);
    return 1;
}

// Runs the script function of `hook`; on success its first result is left at the top of the
// stack of the returned state, on error a warning is given and null is answered.
lua_State* RunHook(const Database* d, Hook hook, PushArgs push, const void* args, const char* what) {
    lua_State* L = d->L;
    Connection* c = d->conn;
    if (!L || !c || !lua_checkstack(L, 8)) return nullptr;
    HookCall call{d, hook, push, args};
    lua_pushcfunction(L, CallHookFunction);
    lua_pushlightuserdata(L, &call);
    ++c->callbacks;
    ++c->hooks;
    const int status = lua_pcall(L, 1, 1, 0);
    --c->hooks;
    --c->callbacks;
    if (status != LUA_OK) {
        Warn(L, what);
        lua_pop(L, 1);
        return nullptr;
    }
    return L;
}

// nil, false and 0 mean no, anything else yes.
bool Affirmative(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TNUMBER) return lua_tonumber(L, index) != 0;
    return lua_toboolean(L, index);
}

int PushInteger(lua_State* L, const void* args) {
    lua_pushinteger(L, *static_cast<const int*>(args));
    return 1;
}

int PushString(lua_State* L, const void* args) {
    lua_pushstring(L, static_cast<const char*>(args));
    return 1;
}

struct UpdateArgs {
    int op;
    const char* database;
    const char* table;
    sqlite3_int64 rowid;
};

int PushUpdate(lua_State* L, const void* args) {
    const auto* a = static_cast<const UpdateArgs*>(args);
    lua_pushinteger(L, a->op);
    lua_pushstring(L, a->database);
    lua_pushstring(L, a->table);
    lua_pushinteger(L, a->rowid);
    return 4;
}

// A commit goes ahead when the hook answers nil or false; an error vetoes it like any other answer.
int CommitHook(void* data) {
    lua_State* L = RunHook(static_cast<Database*>(data), kCommitHook, nullptr, nullptr, "commit hook");
    if (!L) return 1;
    const bool veto = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return veto ? 1 : 0;
}

void RollbackHook(void* data) {
    if (lua_State* L = RunHook(static_cast<Database*>(data), kRollbackHook, nullptr, nullptr, "rollback hook")) lua_pop(L, 1);
}

void UpdateHook(void* data, int op, const char* database, const char* table, sqlite3_int64 rowid) {
    const UpdateArgs args{op, database, table, rowid};
    if (lua_State* L = RunHook(static_cast<Database*>(data), kUpdateHook, PushUpdate, &args, "update hook")) lua_pop(L, 1);
}

// Like the classic trace: the statement's text with its parameters filled in, or the comment
// SQLite gives for a trigger.
int TraceCallback(unsigned type, void* data, void* statement, void* text) {
    if (type != SQLITE_TRACE_STMT) return 0;
    const auto* sql = static_cast<const char*>(text);
    char* expanded = nullptr;
    if (!(sql && sql[0] == '-' && sql[1] == '-')) expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    if (lua_State* L = RunHook(static_cast<Database*>(data), kTraceHook, PushString, expanded ? expanded : sql, "trace callback")) {
        lua_pop(L, 1);
    }
    sqlite3_free(expanded);
    return 0;
}

// Keeps going on nil, false or 0; anything else, or an error, interrupts.
int ProgressHandler(void* data) {
    lua_State* L = RunHook(static_cast<Database*>(data), kProgressHook, nullptr, nullptr, "progress handler");
    if (!L) return 1;
    const bool stop = Affirmative(L, -1);
    lua_pop(L, 1);
    return stop ? 1 : 0;
}

// Tries again unless the handler answers nil, false or 0, or fails.
int BusyHandler(void* data, int tries) {
    lua_State* L = RunHook(static_cast<Database*>(data), kBusyHook, PushInteger, &tries, "busy handler");
    if (!L) return 0;
    const bool again = Affirmative(L, -1);
    lua_pop(L, 1);
    return again ? 1 : 0;
}

void Install(sqlite3* db, Hook hook, Database* d, int progressOps) {
    switch (hook) {
        case kCommitHook:
            sqlite3_commit_hook(db, d ? CommitHook : nullptr, d);
            break;
        case kRollbackHook:
            sqlite3_rollback_hook(db, d ? RollbackHook : nullptr, d);
            break;
        case kUpdateHook:
            sqlite3_update_hook(db, d ? UpdateHook : nullptr, d);
            break;
        case kTraceHook:
            sqlite3_trace_v2(db, d ? SQLITE_TRACE_STMT : 0, d ? TraceCallback : nullptr, d);
            break;
        case kProgressHook:
            sqlite3_progress_handler(db, d ? progressOps : 0, d ? ProgressHandler : nullptr, d);
            break;
        case kBusyHook:
            sqlite3_busy_handler(db, d ? BusyHandler : nullptr, d);
            break;
        case kHookCount:
            break;
    }
}

// db:<hook>(func, udata); nil for func takes the hook off. Answers nothing.
int SetHook(lua_State* L, Hook hook, int fn, int progressOps) {
    Database* d = ToDatabase(L, 1);
    sqlite3* db = CheckDatabase(L, 1);
    const bool remove = lua_isnoneornil(L, fn);
    if (!remove) luaL_checktype(L, fn, LUA_TFUNCTION);
    if (!PushCallbackTable(L, d)) return 0;
    if (remove) {
        lua_pushnil(L);
    } else {
        lua_createtable(L, 2, 0);
        lua_pushvalue(L, fn);
        lua_rawseti(L, -2, 1);
        lua_pushvalue(L, fn + 1);
        lua_rawseti(L, -2, 2);
    }
    lua_setfield(L, -2, kHookSlots[hook]);
    Install(db, hook, remove ? nullptr : d, progressOps);
    d->conn->hookOwner[hook] = remove ? nullptr : d;
    return 0;
}

int CommitHookMethod(lua_State* L) { return SetHook(L, kCommitHook, 2, 0); }
int RollbackHookMethod(lua_State* L) { return SetHook(L, kRollbackHook, 2, 0); }
int UpdateHookMethod(lua_State* L) { return SetHook(L, kUpdateHook, 2, 0); }
int TraceMethod(lua_State* L) { return SetHook(L, kTraceHook, 2, 0); }
int BusyHandlerMethod(lua_State* L) { return SetHook(L, kBusyHook, 2, 0); }

int ProgressHandlerMethod(lua_State* L) {
    const lua_Integer ops = luaL_checkinteger(L, 2);
    return SetHook(L, kProgressHook, 3, ops > INT_MAX ? INT_MAX : ops < 0 ? 0 : static_cast<int>(ops));
}

// ---- Function contexts ----------------------------------------------------------------------

// User values: 1 the aggregate data, 2 the userdata given with the definition.
struct Context {
    sqlite3_context* ctx;  // null outside the callback it was made for
    int count;             // calls of an aggregate's step function
};

Context* ToContext(lua_State* L) { return static_cast<Context*>(luaL_checkudata(L, 1, kContextMeta)); }

sqlite3_context* CheckContext(lua_State* L) {
    Context* c = ToContext(L);
    if (!c->ctx) luaL_error(L, "attempt to use a function context outside its callback");
    return c->ctx;
}

// Pushes a new context whose user data is the `udata` field of the entry at `entry`.
Context* NewContext(lua_State* L, int entry) {
    entry = lua_absindex(L, entry);
    auto* c = static_cast<Context*>(lua_newuserdatauv(L, sizeof(Context), 2));
    *c = Context{nullptr, 0};
    luaL_setmetatable(L, kContextMeta);
    lua_getfield(L, entry, "udata");
    lua_setiuservalue(L, -2, 2);
    return c;
}

int AggregateCount(lua_State* L) {
    CheckContext(L);
    lua_pushinteger(L, ToContext(L)->count);
    return 1;
}

int GetAggregateData(lua_State* L) {
    ToContext(L);
    lua_getiuservalue(L, 1, 1);
    return 1;
}

int SetAggregateData(lua_State* L) {
    ToContext(L);
    lua_settop(L, 2);
    lua_setiuservalue(L, 1, 1);
    return 0;
}

int UserData(lua_State* L) {
    ToContext(L);
    lua_getiuservalue(L, 1, 2);
    return 1;
}

int Result(lua_State* L) {
    sqlite3_context* ctx = CheckContext(L);
    switch (lua_type(L, 2)) {
        case LUA_TNONE:
        case LUA_TNIL:
            sqlite3_result_null(ctx);
            break;
        case LUA_TNUMBER:
            if (lua_isinteger(L, 2)) {
                sqlite3_result_int64(ctx, lua_tointeger(L, 2));
            } else {
                sqlite3_result_double(ctx, lua_tonumber(L, 2));
            }
            break;
        case LUA_TSTRING: {
            std::size_t size = 0;
            const char* text = lua_tolstring(L, 2, &size);
            sqlite3_result_text64(ctx, text, size, SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        default:
            return luaL_typeerror(L, 2, "number, string or nil");
    }
    return 0;
}

int ResultNull(lua_State* L) {
    sqlite3_result_null(CheckContext(L));
    return 0;
}

int ResultNumber(lua_State* L) {
    sqlite3_context* ctx = CheckContext(L);
    sqlite3_result_double(ctx, static_cast<double>(luaL_checknumber(L, 2)));
    return 0;
}

int ResultInt(lua_State* L) {
    sqlite3_context* ctx = CheckContext(L);
    sqlite3_result_int64(ctx, luaL_checkinteger(L, 2));
    return 0;
}

int ResultText(lua_State* L) {
    sqlite3_context* ctx = CheckContext(L);
    std::size_t size = 0;
    const char* text = luaL_checklstring(L, 2, &size);
    sqlite3_result_text64(ctx, text, size, SQLITE_TRANSIENT, SQLITE_UTF8);
    return 0;
}

int ResultBlob(lua_State* L) {
    sqlite3_context* ctx = CheckContext(L);
    std::size_t size = 0;
    const char* blob = luaL_checklstring(L, 2, &size);
    sqlite3_result_blob64(ctx, blob, size, SQLITE_TRANSIENT);
    return 0;
}

int ResultError(lua_State* L) {
    sqlite3_context* ctx = CheckContext(L);
    std::size_t size = 0;
    const char* text = luaL_checklstring(L, 2, &size);
    sqlite3_result_error(ctx, text, size > INT_MAX ? INT_MAX : static_cast<int>(size));
    return 0;
}

int ContextToString(lua_State* L) {
    lua_pushliteral(L, "sqlite function context");
    return 1;
}

// ---- SQL functions, aggregates, collations --------------------------------------------------

void Unlink(Callable* f) {
    if (f->prev) {
        f->prev->next = f->next;
    } else if (f->conn) {
        f->conn->callables = f->next;
    }
    if (f->next) f->next->prev = f->prev;
    f->prev = f->next = nullptr;
}

void DestroyCallable(void* data) {
    auto* f = static_cast<Callable*>(data);
    if (f->owner) Unlink(f);
    delete f;
}

// Takes the definition off the connection; SQLite then frees it, unless a running statement
// still uses it (then it stays orphaned until the connection drops it).
void Undefine(sqlite3* db, const Callable* f) {
    if (f->collation) {
        sqlite3_create_collation_v2(db, f->name.c_str(), SQLITE_UTF8, nullptr, nullptr, nullptr);
    } else {
        sqlite3_create_function_v2(db, f->name.c_str(), f->nargs, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
}

// Pushes the entry {fn | step, final, udata} of `f`; raises when it is gone.
void PushEntry(lua_State* L, const Callable* f) {
    if (!f->owner || !PushCallbackTable(L, f->owner)) luaL_error(L, "the database object of this function is closed");
    if (lua_getfield(L, -1, f->key.c_str()) != LUA_TTABLE) luaL_error(L, "the function %s is no longer defined", f->name.c_str());
    lua_replace(L, -2);
}

struct FunctionCall {
    Callable* f;
    sqlite3_context* ctx;
    int argc;
    sqlite3_value** argv;
    Context* context;  // the context object handed to the script, to be invalidated after
    int* aggregateRef;  // the aggregate's context object in the "aggregates" table, 0 for none yet
};

void PushArguments(lua_State* L, const FunctionCall* call) {
    luaL_checkstack(L, call->argc, "too many arguments");
    for (int i = 0; i < call->argc; ++i) PushValue(L, call->argv[i]);
}

// Pushes the table holding the context objects of the aggregates running now.
int PushAggregates(lua_State* L, const Callable* f) {
    if (!PushCallbackTable(L, f->owner)) luaL_error(L, "the database object of this function is closed");
    if (lua_getfield(L, -1, "aggregates") != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, "aggregates");
    }
    lua_replace(L, -2);
    return lua_gettop(L);
}

// Protected: 1 the FunctionCall. fn(context, args...).
int CallScalar(lua_State* L) {
    auto* call = static_cast<FunctionCall*>(lua_touserdata(L, 1));
    PushEntry(L, call->f);
    lua_getfield(L, -1, "fn");
    call->context = NewContext(L, -2);
    call->context->ctx = call->ctx;
    PushArguments(L, call);
    lua_call(L, 1 + call->argc, 0);
    return 0;
}

// Protected: step(context, args...), one context object per group of rows.
int CallStep(lua_State* L) {
    auto* call = static_cast<FunctionCall*>(lua_touserdata(L, 1));
    PushEntry(L, call->f);
    const int entry = lua_gettop(L);
    const int aggregates = PushAggregates(L, call->f);
    lua_getfield(L, entry, "step");
    if (*call->aggregateRef == 0) {
        NewContext(L, entry);
        lua_pushvalue(L, -1);
        *call->aggregateRef = luaL_ref(L, aggregates);
    } else {
        lua_rawgeti(L, aggregates, *call->aggregateRef);
    }
    call->context = static_cast<Context*>(luaL_checkudata(L, -1, kContextMeta));
    call->context->ctx = call->ctx;
    ++call->context->count;
    PushArguments(L, call);
    lua_call(L, 1 + call->argc, 0);
    return 0;
}

// Protected: final(context); the group's context object is let go first, whatever final does.
int CallFinal(lua_State* L) {
    auto* call = static_cast<FunctionCall*>(lua_touserdata(L, 1));
    PushEntry(L, call->f);
    const int entry = lua_gettop(L);
    lua_getfield(L, entry, "final");
    if (call->aggregateRef && *call->aggregateRef != 0) {
        const int aggregates = PushAggregates(L, call->f);
        lua_rawgeti(L, aggregates, *call->aggregateRef);
        luaL_unref(L, aggregates, *call->aggregateRef);
        *call->aggregateRef = 0;
        lua_remove(L, aggregates);
    } else {
        NewContext(L, entry);  // no rows: a context that saw no step
    }
    call->context = static_cast<Context*>(luaL_checkudata(L, -1, kContextMeta));
    call->context->ctx = call->ctx;
    lua_call(L, 1, 0);
    return 0;
}

void RunFunction(lua_CFunction body, FunctionCall* call) {
    const Callable* f = call->f;
    if (!f->owner || !f->owner->conn) {
        sqlite3_result_error(call->ctx, "the database object of this function is closed", -1);
        return;
    }
    lua_State* L = f->owner->L;
    Connection* c = f->owner->conn;
    if (!lua_checkstack(L, 4)) {
        sqlite3_result_error_nomem(call->ctx);
        return;
    }
    lua_pushcfunction(L, body);
    lua_pushlightuserdata(L, call);
    ++c->callbacks;
    const int status = lua_pcall(L, 1, 0, 0);
    --c->callbacks;
    if (call->context) call->context->ctx = nullptr;
    if (status != LUA_OK) {
        std::size_t size = 0;
        const char* message = lua_tolstring(L, -1, &size);
        if (message) {
            sqlite3_result_error(call->ctx, message, size > INT_MAX ? INT_MAX : static_cast<int>(size));
        } else {
            sqlite3_result_error(call->ctx, "(error object is not a string)", -1);
        }
        lua_pop(L, 1);
    }
}

void ScalarFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    FunctionCall call{static_cast<Callable*>(sqlite3_user_data(ctx)), ctx, argc, argv, nullptr, nullptr};
    RunFunction(CallScalar, &call);
}

void AggregateStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* ref = static_cast<int*>(sqlite3_aggregate_context(ctx, sizeof(int)));
    if (!ref) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    FunctionCall call{static_cast<Callable*>(sqlite3_user_data(ctx)), ctx, argc, argv, nullptr, ref};
    RunFunction(CallStep, &call);
}

void AggregateFinal(sqlite3_context* ctx) {
    FunctionCall call{static_cast<Callable*>(sqlite3_user_data(ctx)), ctx, 0, nullptr, nullptr,
                      static_cast<int*>(sqlite3_aggregate_context(ctx, 0))};
    RunFunction(CallFinal, &call);
}

struct CompareCall {
    const Callable* f;
    int sizes[2];
    const void* texts[2];
};

// Protected: fn(a, b) -> negative, 0 or positive.
int CallCompare(lua_State* L) {
    const auto* call = static_cast<const CompareCall*>(lua_touserdata(L, 1));
    PushEntry(L, call->f);
    lua_getfield(L, -1, "fn");
    for (int i = 0; i < 2; ++i) lua_pushlstring(L, static_cast<const char*>(call->texts[i]), static_cast<std::size_t>(call->sizes[i]));
    lua_call(L, 2, 1);
    return 1;
}

int Compare(void* data, int size1, const void* text1, int size2, const void* text2) {
    const auto* f = static_cast<const Callable*>(data);
    if (!f->owner || !f->owner->conn) return 0;
    lua_State* L = f->owner->L;
    Connection* c = f->owner->conn;
    if (!lua_checkstack(L, 6)) return 0;
    CompareCall call{f, {size1, size2}, {text1, text2}};
    lua_pushcfunction(L, CallCompare);
    lua_pushlightuserdata(L, &call);
    ++c->callbacks;
    ++c->hooks;
    const int status = lua_pcall(L, 1, 1, 0);
    --c->hooks;
    --c->callbacks;
    if (status != LUA_OK) {
        Warn(L, "collation");
        lua_pop(L, 1);
        return 0;
    }
    const lua_Number order = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Pushes the key of a definition: SQLite's names are case-blind in ASCII, and a function is
// one per name and number of arguments.
const char* PushKey(lua_State* L, const char* kind, const char* name, int nargs) {
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    luaL_addstring(&buffer, kind);
    for (const char* p = name; *p; ++p) luaL_addchar(&buffer, static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
    luaL_pushresult(&buffer);
    return lua_pushfstring(L, "%s/%d", lua_tostring(L, -1), nargs);
}

// Registers `f` with SQLite and, on success, the entry at `entry` under its key. Answers
// true, or false and SQLite's message.
int Define(lua_State* L, Database* d, sqlite3* db, Callable* f, int entry) {
    f->conn = d->conn;
    f->owner = d;
    f->next = d->conn->callables;
    if (f->next) f->next->prev = f;
    d->conn->callables = f;
    // SQLite frees `f` (DestroyCallable) when it drops it, and at once when defining a function
    // fails; a collation that fails is left to us.
    int rc = SQLITE_OK;
    if (f->collation) {
        rc = sqlite3_create_collation_v2(db, f->name.c_str(), SQLITE_UTF8, f, Compare, DestroyCallable);
        if (rc != SQLITE_OK) DestroyCallable(f);
    } else {
        lua_getfield(L, entry, "step");
        const bool aggregate = !lua_isnil(L, -1);
        lua_pop(L, 1);
        rc = sqlite3_create_function_v2(db, f->name.c_str(), f->nargs, SQLITE_UTF8, f, aggregate ? nullptr : ScalarFunction,
                                        aggregate ? AggregateStep : nullptr, aggregate ? AggregateFinal : nullptr, DestroyCallable);
    }
    if (rc != SQLITE_OK) {
        lua_pushboolean(L, 0);
        // Some refusals leave the connection's last message as it was.
        lua_pushstring(L, sqlite3_errcode(db) == rc ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        return 2;
    }
    PushCallbackTable(L, d);
    lua_pushvalue(L, entry + 1);  // the key, pushed right after the entry
    lua_pushvalue(L, entry);
    lua_settable(L, -3);
    lua_pushboolean(L, 1);
    return 1;
}

// Builds the entry table and the key on the stack, then defines. `step` 0 for a scalar.
int DefineFunction(lua_State* L, int fn, int step, int final, int udata) {
    Database* d = ToDatabase(L, 1);
    sqlite3* db = CheckDatabase(L, 1);
    const char* name = luaL_checkstring(L, 2);
    const lua_Integer nargs = luaL_checkinteger(L, 3);
    luaL_argcheck(L, nargs >= -1 && nargs <= 127, 3, "number of arguments out of range");
    lua_createtable(L, 0, 4);
    const int entry = lua_gettop(L);
    if (fn) {
        luaL_checktype(L, fn, LUA_TFUNCTION);
        lua_pushvalue(L, fn);
        lua_setfield(L, entry, "fn");
    } else {
        luaL_checktype(L, step, LUA_TFUNCTION);
        luaL_checktype(L, final, LUA_TFUNCTION);
        lua_pushvalue(L, step);
        lua_setfield(L, entry, "step");
        lua_pushvalue(L, final);
        lua_setfield(L, entry, "final");
    }
    lua_pushvalue(L, udata);
    lua_setfield(L, entry, "udata");
    const char* key = PushKey(L, "f:", name, static_cast<int>(nargs));
    lua_replace(L, entry + 1);
    lua_settop(L, entry + 1);
    auto* f = new Callable{nullptr, nullptr, nullptr, nullptr, name, key, static_cast<int>(nargs), false};
    return Define(L, d, db, f, entry);
}

// db:create_function(name, nargs, func[, userdata]) -> true | false, message
int CreateFunction(lua_State* L) {
    lua_settop(L, 5);
    return DefineFunction(L, 4, 0, 0, 5);
}

// db:create_aggregate(name, nargs, step, final[, userdata]) -> true | false, message
int CreateAggregate(lua_State* L) {
    lua_settop(L, 6);
    return DefineFunction(L, 0, 4, 5, 6);
}

// db:create_collation(name, func) -> true | false, message; nil for func drops it.
int CreateCollation(lua_State* L) {
    Database* d = ToDatabase(L, 1);
    sqlite3* db = CheckDatabase(L, 1);
    const char* name = luaL_checkstring(L, 2);
    lua_settop(L, 3);
    if (lua_isnil(L, 3)) {
        const int rc = sqlite3_create_collation_v2(db, name, SQLITE_UTF8, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            lua_pushboolean(L, 0);
            lua_pushstring(L, sqlite3_errmsg(db));
            return 2;
        }
        lua_pushboolean(L, 1);
        return 1;
    }
    luaL_checktype(L, 3, LUA_TFUNCTION);
    lua_createtable(L, 0, 1);
    lua_pushvalue(L, 3);
    lua_setfield(L, -2, "fn");
    const char* key = PushKey(L, "c:", name, 0);
    lua_replace(L, 5);
    lua_settop(L, 5);
    auto* f = new Callable{nullptr, nullptr, nullptr, nullptr, name, key, 0, true};
    return Define(L, d, db, f, 4);
}

}  // namespace

void AddCallbackMethods(lua_State* L) {
    const luaL_Reg methods[] = {{"busy_handler", BusyHandlerMethod},
                                {"commit_hook", CommitHookMethod},
                                {"rollback_hook", RollbackHookMethod},
                                {"update_hook", UpdateHookMethod},
                                {"trace", TraceMethod},
                                {"progress_handler", ProgressHandlerMethod},
                                {"create_function", CreateFunction},
                                {"create_aggregate", CreateAggregate},
                                {"create_collation", CreateCollation},
                                {nullptr, nullptr}};
    luaL_setfuncs(L, methods, 0);
}

void ReleaseCallbacks(Database* d) {
    Connection* c = d->conn;
    if (!c) return;
    for (int hook = 0; hook < kHookCount; ++hook) {
        if (c->hookOwner[hook] != d) continue;
        c->hookOwner[hook] = nullptr;
        if (c->db) Install(c->db, static_cast<Hook>(hook), nullptr, 0);
    }
    for (Callable* f = c->callables; f;) {
        Callable* next = f->next;
        if (f->owner == d) {
            Unlink(f);
            f->owner = nullptr;
            if (c->db) Undefine(c->db, f);  // may free f
        }
        f = next;
    }
}

void OrphanCallables(Connection* c) {
    for (Callable* f = c->callables; f;) {
        Callable* next = f->next;
        f->owner = nullptr;
        f->prev = f->next = nullptr;
        f = next;
    }
    c->callables = nullptr;
}

void OpenContextClass(lua_State* L) {
    if (!luaL_newmetatable(L, kContextMeta)) {
        lua_pop(L, 1);
        return;
    }
    const luaL_Reg methods[] = {{"aggregate_count", AggregateCount},
                                {"get_aggregate_data", GetAggregateData},
                                {"set_aggregate_data", SetAggregateData},
                                {"result", Result},
                                {"result_null", ResultNull},
                                {"result_number", ResultNumber},
                                {"result_double", ResultNumber},
                                {"result_int", ResultInt},
                                {"result_text", ResultText},
                                {"result_blob", ResultBlob},
                                {"result_error", ResultError},
                                {"user_data", UserData},
                                {nullptr, nullptr}};
    luaL_newlib(L, methods);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, ContextToString);
    lua_setfield(L, -2, "__tostring");
    lua_pop(L, 1);
}

}  // namespace rook::lua::sqlite
