// Debuger for scripts: checks and assertions carry the script's own call site, as Log's do;
// timings and WatchPerformance take Lua functions.

#include <lua.hpp>

#include <optional>
#include <string>
#include <vector>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/LuaRef.h"
#include "lua/bind/ScriptFace.h"
#include "util/Debuger.h"
#include "util/ScriptLogArgs.h"

namespace {

using rook::Debuger;
using rook::Log;
using rook::lua::LuaError;
using rook::lua::LuaRef;
using rook::lua::Protect;
using rook::scriptlog::ArgsFrom;
using rook::scriptlog::Exists;
using rook::scriptlog::Formatted;
using rook::scriptlog::Holds;
using rook::scriptlog::SiteOf;
using rook::scriptlog::TextAt;

// Debuger.Check(obj [, formatStr, ...]): as Log.Check.
int Check(lua_State* L) {
    return Protect(L, [L] {
        const bool exists = Exists(L, 1);
        if (!exists) {
            std::string format = lua_isnoneornil(L, 2) ? std::string() : TextAt(L, 2, "Debuger.Check");
            if (format.empty()) format = "[Check Null] Failed!";
            Log::LogErrorWithStack(Formatted("[!!!]" + format, ArgsFrom(L, 3)), SiteOf(L, 1));
        }
        lua_pushboolean(L, exists);
        return 1;
    });
}

// Debuger.Assert(result [, msg, ...]): false, nil, 0 and missing objects fail; the text is
// logged with the call site and raised.
int Assert(lua_State* L) {
    return Protect(L, [L] {
        if (Holds(L, 1)) return 0;
        std::string text = "Assert Failed! ";
        if (!lua_isnoneornil(L, 2)) text += Formatted(TextAt(L, 2, "Debuger.Assert"), ArgsFrom(L, 3));
        Log::LogErrorWithStack(text, SiteOf(L, 1));
        throw rook::AssertError(text);
    });
}

const LuaRef& Callable(const LuaRef& fn, const char* function) {
    if (!fn.isFunction()) throw LuaError(std::string(function) + ": function expected, got " + fn.typeName());
    return fn;
}

}  // namespace

ROOK_SCRIPT_FACE(Debuger) {
    rook::lua::ClassBuilder<Debuger>(env, "Debuger")
        .RawFunction("Check", &Check)
        .RawFunction("Assert", &Assert)
        .Function("BeginRecordTime", [](const std::string& key) { Debuger::BeginRecordTime(key); })
        // Without printLog nothing is logged: the answer is the text.
        .Function("EndRecordTime", [](std::optional<bool> printLog) { return Debuger::EndRecordTime(printLog.value_or(false)); })
        .Function("WatchPerformance", [](const std::string& outputStr, const LuaRef& del) {
            const LuaRef& fn = Callable(del, "Debuger.WatchPerformance");
            Debuger::WatchPerformance(outputStr, [&fn] { fn.Call(); });
        })
        .Function("WatchPerformance", [](const LuaRef& del) {
            const LuaRef& fn = Callable(del, "Debuger.WatchPerformance");
            Debuger::WatchPerformance([&fn] { fn.Call(); });
        })
        // The slots read as 1-based tables, copies of the stack at the time of reading.
        .StaticProperty("RecordTime", [] { return std::vector<double>(Debuger::RecordTime().begin(), Debuger::RecordTime().end()); })
        .StaticProperty("RecordKey",
                        [] { return std::vector<std::string>(Debuger::RecordKey().begin(), Debuger::RecordKey().end()); })
        .StaticProperty("RecordPos", &Debuger::RecordPos)
        .StaticProperty("RecordSlots", [] { return Debuger::RecordSlots; });
}
