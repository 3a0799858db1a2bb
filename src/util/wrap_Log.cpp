// Log for scripts. The logging calls take a composite format and its arguments as native code
// does (Log.Info("hp {0}", hp)); errors carry the script's own call site, read from the Lua
// debug information of the calling function. Log callbacks are Lua functions; the face keeps
// the native token of each so that RemoveLogCallback(fn) finds it. LogErrorEvent is an event
// object fed by one native subscription of the log.

#include <lua.hpp>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/Event.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/device/Console.h"
#include "util/Excerpt.h"
#include "util/Log.h"
#include "util/ScriptLogArgs.h"

namespace {

using rook::CallSite;
using rook::Log;
using rook::LogLevel;
using rook::lua::Protect;
using rook::scriptlog::ArgsFrom;
using rook::scriptlog::Exists;
using rook::scriptlog::Formatted;
using rook::scriptlog::Holds;
using rook::scriptlog::SiteOf;
using rook::scriptlog::TextAt;

template <LogLevel level>
int LogAt(lua_State* L) {
    return Protect(L, [L] {
        const std::string text = TextAt(L, 1, "Log");
        Log::DoLog(text, ArgsFrom(L, 2), level);
        return 0;
    });
}

int LogErrorAt(lua_State* L) {
    return Protect(L, [L] {
        const std::string text = Formatted(TextAt(L, 1, "Log.Error"), ArgsFrom(L, 2));
        Log::LogErrorWithStack(text, SiteOf(L, 1));
        return 0;
    });
}

// Log.LogErrorWithStack(err [, stack]): stack counts as native code counts it, 2 being the
// caller.
int LogErrorWithStack(lua_State* L) {
    return Protect(L, [L] {
        const std::string text = TextAt(L, 1, "Log.LogErrorWithStack");
        lua_Integer stack = 2;
        if (!lua_isnoneornil(L, 2)) {
            if (!lua_isinteger(L, 2)) {
                throw rook::lua::LuaError(std::string("bad argument #2 to 'Log.LogErrorWithStack' (integer expected, got ") +
                                          luaL_typename(L, 2) + ")");
            }
            stack = lua_tointeger(L, 2);
        }
        Log::LogErrorWithStack(text, SiteOf(L, static_cast<int>(std::clamp<lua_Integer>(stack - 1, 1, 1000))));
        return 0;
    });
}

int Logs(lua_State* L) {
    return Protect(L, [L] {
        Log::Logs(ArgsFrom(L, 1));
        return 0;
    });
}

int Check(lua_State* L) {
    return Protect(L, [L] {
        if (Exists(L, 1)) {
            lua_pushboolean(L, 1);
            return 1;
        }
        std::string format = lua_isnoneornil(L, 2) ? std::string() : TextAt(L, 2, "Log.Check");
        if (format.empty()) format = "[Check Null] Failed!";
        Log::LogErrorWithStack(Formatted("[!!!]" + format, ArgsFrom(L, 3)), SiteOf(L, 1));
        lua_pushboolean(L, 0);
        return 1;
    });
}

// Log.Assert(v): false, nil, 0 and missing objects fail, logging the call site, then raise.
int Assert(lua_State* L) {
    return Protect(L, [L] {
        if (Holds(L, 1)) return 0;
        Log::LogErrorWithStack("Assertion Failed!", SiteOf(L, 1));
        throw rook::AssertError("Assert");
    });
}

int ConsoleLine(lua_State* L) {
    return Protect(L, [L] {
        const std::string text = TextAt(L, 1, "Log.LogConsole_MultiThread");
        Log::ConsoleLine(text, ArgsFrom(L, 2));
        return 0;
    });
}

// The script subscriptions of this process: each Lua function with its native token.
struct ScriptCallback {
    rook::lua::LuaRef function;
    int token;
};
std::vector<ScriptCallback>& ScriptCallbacks() {
    static std::vector<ScriptCallback> callbacks;
    return callbacks;
}

int AddLogCallback(const rook::lua::LuaRef& fn) {
    if (!fn.isFunction()) throw rook::lua::LuaError(std::string("Log.AddLogCallback: function expected, got ") + fn.typeName());
    // Lua runs on the main thread only: console messages of other threads do not reach scripts.
    const std::thread::id mainThread = std::this_thread::get_id();
    const int token = Log::AddLogCallback([fn, mainThread](const std::string& condition, const std::string& stackTrace,
                                                           LogLevel level) {
        if (!fn.alive() || std::this_thread::get_id() != mainThread) return;
        fn.Call(condition, stackTrace, static_cast<int>(level));
    });
    ScriptCallbacks().push_back({fn, token});
    return token;
}

// The latest subscription of that function goes; an unknown function is ignored.
void RemoveLogCallback(const rook::lua::LuaRef& fn) {
    auto& callbacks = ScriptCallbacks();
    for (auto it = callbacks.rbegin(); it != callbacks.rend(); ++it) {
        if (it->function.RawEquals(fn)) {
            Log::RemoveLogCallback(it->token);
            callbacks.erase(std::next(it).base());
            return;
        }
    }
}

// A field of an error table, read raw: a metamethod may raise, and this runs in C++ frames.
std::string RawText(lua_State* L, int table, const char* key) {
    lua_pushstring(L, key);
    lua_rawget(L, table);
    std::string text = lua_isnil(L, -1) ? std::string() : rook::scriptlog::ArgOf(L, -1).ToString();
    lua_pop(L, 1);
    return text;
}

// The message of an error value: a table's `message` (or `Message`), anything else as
// tostring shows it.
std::string MessageOf(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TTABLE) return rook::scriptlog::ArgOf(L, index).ToString();
    std::string message = RawText(L, index, "message");
    return message.empty() ? RawText(L, index, "Message") : message;
}

// Log.LogException(e): e is an error value as pcall gives it. A table may carry `message`,
// `InnerException` (a text or another such table) and `StackTrace`; without a stack trace
// of its own, the traceback of the call stands in for it.
int LogException(lua_State* L) {
    return Protect(L, [L] {
        if (lua_isnone(L, 1)) throw rook::lua::LuaError("bad argument #1 to 'Log.LogException' (error value expected, got no value)");
        if (!lua_checkstack(L, 4)) throw rook::lua::LuaError("Log.LogException: stack overflow");
        std::string text = "Exception: " + MessageOf(L, 1);
        std::string stackTrace;
        if (lua_type(L, 1) == LUA_TTABLE) {
            lua_pushstring(L, "InnerException");
            lua_rawget(L, 1);
            if (!lua_isnil(L, -1)) text += " InnerException: " + MessageOf(L, lua_gettop(L));
            lua_pop(L, 1);
            stackTrace = RawText(L, 1, "StackTrace");
        }
        if (stackTrace.empty()) {
            luaL_traceback(L, L, nullptr, 1);
            stackTrace = lua_tostring(L, -1);
            lua_pop(L, 1);
        }
        text += " , " + stackTrace;
        Log::LogErrorWithStack(text, SiteOf(L, 1));
        return 0;
    });
}

// Log.GetTopStack([stack]): the frame `stack` levels up, 0 being GetTopStack itself and 1
// (the default) its caller, clamped to the outermost frame; a table of file, line and method.
int GetTopStack(lua_State* L) {
    return Protect(L, [L] {
        lua_Integer stack = 1;
        if (!lua_isnoneornil(L, 1)) {
            if (!lua_isinteger(L, 1)) {
                throw rook::lua::LuaError(std::string("bad argument #1 to 'Log.GetTopStack' (integer expected, got ") +
                                          luaL_typename(L, 1) + ")");
            }
            stack = lua_tointeger(L, 1);
        }
        const CallSite site = SiteOf(L, static_cast<int>(std::clamp<lua_Integer>(stack, 0, 1000000)));
        lua_createtable(L, 0, 3);
        lua_pushlstring(L, site.file.data(), site.file.size());
        lua_setfield(L, -2, "file");
        lua_pushinteger(L, site.line);
        lua_setfield(L, -2, "line");
        lua_pushlstring(L, site.method.data(), site.method.size());
        lua_setfield(L, -2, "method");
        return 1;
    });
}

// Log.LogErrorEvent for scripts: one native subscription of the log feeds it. Lua runs on the
// main thread only, so errors logged on other threads do not reach script handlers; a handler
// that fails is reported on the console and does not fail the logging call. An error that a
// handler logs is not fed back to the handlers, which would never end.
rook::Event<std::string>& ScriptErrorEvent() {
    static rook::Event<std::string> event;
    return event;
}

void FeedScriptErrorEvent() {
    static const std::thread::id mainThread = std::this_thread::get_id();
    static const rook::LogSubscription feed = Log::SubscribeErrors([](const std::string& text) {
        static bool raising = false;
        const auto& event = ScriptErrorEvent();
        if (std::this_thread::get_id() != mainThread || raising || event.empty()) return;
        raising = true;
        try {
            event.Raise(text);
        } catch (const std::exception& e) {
            rook::engine::Console::Error("Log.LogErrorEvent handler failed: " + rook::Excerpt(e.what()));
        }
        raising = false;
    });
}

}  // namespace

ROOK_SCRIPT_FACE(Log) {
    FeedScriptErrorEvent();
    rook::lua::ExposeEnum(env, "LogLevel",
                          {{"All", 0}, {"Trace", 1}, {"Debug", 2}, {"Info", 3}, {"Warning", 4}, {"Error", 5}});
    rook::lua::ClassBuilder<Log>(env, "Log")
        .StaticField("LogLevel", &Log::LogLevel)
        .RawFunction("Trace", &LogAt<LogLevel::Trace>)
        .RawFunction("Debug", &LogAt<LogLevel::Debug>)
        .RawFunction("Info", &LogAt<LogLevel::Info>)
        .RawFunction("Warning", &LogAt<LogLevel::Warning>)
        .RawFunction("LogWarning", &LogAt<LogLevel::Warning>)
        .RawFunction("Error", &LogErrorAt)
        .RawFunction("LogError", &LogErrorAt)
        .RawFunction("LogErrorWithStack", &LogErrorWithStack)
        .RawFunction("LogException", &LogException)
        .RawFunction("GetTopStack", &GetTopStack)
        .StaticEvent("LogErrorEvent", &ScriptErrorEvent())
        .RawFunction("Logs", &Logs)
        .RawFunction("Check", &Check)
        .RawFunction("Assert", &Assert)
        .RawFunction("LogConsole_MultiThread", &ConsoleLine)
        .StaticProperty("IsLogFile", &Log::IsLogFile, &Log::SetIsLogFile)
        .Function("LogToFile", [](const std::string& text, std::optional<bool> append) {
            Log::LogToFile(text, append.value_or(true));
        })
        .Function("HasLogFile", &Log::HasLogFile)
        .Function("GetLogPath", &Log::GetLogPath)
        .Function("AddLogCallback", &AddLogCallback)
        .Function("RemoveLogCallback", &RemoveLogCallback)
        .Function("SetStage", [](const std::string& stage) { Log::SetStage(stage); })
        .Function("IsProduction", &Log::IsProduction);
}
