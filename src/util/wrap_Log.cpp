// Log for scripts. The logging calls take a composite format and its arguments as native code
// does (Log.Info("hp {0}", hp)); errors carry the script's own call site, read from the Lua
// debug information of the calling function. Log callbacks are Lua functions; the face keeps
// the native token of each so that RemoveLogCallback(fn) finds it.

#include <lua.hpp>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ObjectBox.h"
#include "lua/bind/ScriptFace.h"
#include "util/Log.h"

namespace {

using rook::CallSite;
using rook::FormatArg;
using rook::FormatArgs;
using rook::Log;
using rook::LogLevel;
using rook::lua::Protect;

int ToStringInLua(lua_State* L) {
    luaL_tolstring(L, 1, nullptr);
    return 1;
}

// The value as "{0}" should show it. Tables and objects go through tostring, inside a
// protected call because a __tostring metamethod may raise.
FormatArg ArgOf(lua_State* L, int index) {
    switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL: return FormatArg();
    case LUA_TBOOLEAN: return FormatArg(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER:
        if (lua_isinteger(L, index)) return FormatArg(static_cast<int64_t>(lua_tointeger(L, index)));
        return FormatArg(static_cast<double>(lua_tonumber(L, index)));
    case LUA_TSTRING: {
        std::size_t len = 0;
        const char* s = lua_tolstring(L, index, &len);
        return FormatArg(std::string(s, len));
    }
    default: break;
    }
    if (!lua_checkstack(L, 3)) return FormatArg(std::string(luaL_typename(L, index)));
    lua_pushcfunction(L, &ToStringInLua);
    lua_pushvalue(L, index);
    std::string text;
    if (lua_pcall(L, 1, 1, 0) == LUA_OK) {
        std::size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        text.assign(s ? s : "", s ? len : 0);
    } else {
        text = luaL_typename(L, index);
    }
    lua_pop(L, 1);
    return FormatArg(std::move(text));
}

FormatArgs ArgsFrom(lua_State* L, int first) {
    FormatArgs args;
    for (int i = first, top = lua_gettop(L); i <= top; ++i) args.push_back(ArgOf(L, i));
    return args;
}

// The format text at `index`; any value is taken as tostring shows it, but one must be given.
std::string TextAt(lua_State* L, int index, const char* function) {
    if (lua_isnone(L, index)) {
        throw rook::lua::LuaError(std::string("bad argument #") + std::to_string(index) + " to '" + function +
                                  "' (string expected, got no value)");
    }
    if (lua_isnil(L, index)) return std::string();
    return ArgOf(L, index).ToString();
}

// The Lua function `level` frames above the native call (1: its direct caller), clamped to
// the outermost one.
CallSite SiteOf(lua_State* L, int level) {
    lua_Debug ar;
    level = std::max(level, 1);
    while (level > 1 && !lua_getstack(L, level, &ar)) --level;
    if (!lua_getstack(L, level, &ar)) return {};
    lua_getinfo(L, "Sln", &ar);
    CallSite site;
    site.file = ar.short_src;
    site.line = ar.currentline > 0 ? ar.currentline : 0;
    if (ar.name) site.method = ar.name;
    else if (ar.what && std::string_view(ar.what) == "main") site.method = "main chunk";
    return site;
}

std::string Formatted(const std::string& text, const FormatArgs& args) {
    try {
        return rook::Format(text, args);
    } catch (const rook::FormatError&) {
        return text;
    }
}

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

// A value exists unless it is nil, false, a destroyed engine object or an empty box.
bool Exists(lua_State* L, int index) {
    if (lua_isboolean(L, index)) return lua_toboolean(L, index) != 0;
    return !rook::lua::box::IsNull(L, index);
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
        bool ok = Exists(L, 1);
        if (ok && lua_type(L, 1) == LUA_TNUMBER) ok = lua_tonumber(L, 1) != 0;
        if (ok) return 0;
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

}  // namespace

ROOK_SCRIPT_FACE(Log) {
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
