// OMDebugLogger for scripts. The helper may be a script object with a Log(self, level,
// message) method or a plain function(level, message); each level's operation takes a message,
// or a format and 1 to 16 arguments.

#include <lua.hpp>

#include <memory>
#include <string>
#include <utility>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/LuaRef.h"
#include "lua/bind/ScriptFace.h"
#include "util/OMDebugLogger.h"
#include "util/ScriptLogArgs.h"

namespace {

using rook::OMDebugger::Runtime::ILogHelper;
using rook::OMDebugger::Runtime::LogLevel;
using rook::OMDebugger::Runtime::OMDebugLogger;
using rook::lua::LuaError;
using rook::lua::LuaRef;
using rook::lua::Protect;

// This count leaves out the format itself, so LogAt accepts up to 17 values on the stack: one
// format and 16 arguments.
constexpr int kMaxFormatArgs = 16;

// A script's helper. Once its environment is gone it receives nothing.
class ScriptLogHelper : public ILogHelper {
public:
    explicit ScriptLogHelper(LuaRef helper) : helper_(std::move(helper)) {}
    void Log(LogLevel level, const std::string& message) override {
        // The logger holds this object through a shared_ptr and can outlive the Lua environment
        // behind it, so liveness is tested before anything else uses the reference.
        if (!helper_.alive()) return;
        // The level crosses into Lua as a plain integer, so a Warning arrives as 2 and can be
        // compared with OMDebugLogger.LogLevel.Warning.
        if (helper_.isFunction()) helper_.Call(static_cast<int>(level), message);
        else helper_.CallMethod("Log", static_cast<int>(level), message);
    }

private:
    LuaRef helper_;
};

void SetLogHelper(const LuaRef& helper) {
    // Nil has to be handled before the type check below, which would otherwise reject it instead
    // of removing the helper.
    if (helper.isNil()) {
        OMDebugLogger::SetLogHelper(nullptr);
        return;
    }
    const int type = helper.type();
    // Only the type is checked here. Whether a table or userdata has a Log method is not looked at
    // until a message is delivered.
    if (type != LUA_TFUNCTION && type != LUA_TTABLE && type != LUA_TUSERDATA) {
        throw LuaError(std::string("OMDebugLogger.SetLogHelper: a helper object or function expected, got ") +
                       helper.typeName());
    }
    OMDebugLogger::SetLogHelper(std::make_shared<ScriptLogHelper>(helper));
}

// The level is a template parameter because a plain lua_CFunction carries no state; each
// instantiation is a separate function pointer to register.
template <LogLevel level>
int LogAt(lua_State* L) {
    return Protect(L, [L] {
        const int count = lua_gettop(L);
        if (count == 0) throw LuaError("OMDebugLogger: a message expected, got no value");
        // With 18 values on the stack, one is the format, so the error reports 17 arguments.
        if (count > kMaxFormatArgs + 1) {
            throw LuaError("OMDebugLogger: a format takes at most " + std::to_string(kMaxFormatArgs) + " arguments, got " +
                           std::to_string(count - 1));
        }
        // A lone value is turned into text and never treated as a format, so 42 is accepted and
        // braces in a string stay as written.
        if (count == 1) {
            OMDebugLogger::Forward(level, rook::scriptlog::ArgOf(L, 1).ToString());
        } else {
            // As native code, a format that does not fit its arguments is an error to the caller.
            OMDebugLogger::Forward(level, rook::Format(rook::scriptlog::TextAt(L, 1, "OMDebugLogger"),
                                                       rook::scriptlog::ArgsFrom(L, 2)));
        }
        return 0;
    });
}

}  // namespace

ROOK_SCRIPT_FACE(OMDebugLogger) {
    rook::lua::ClassBuilder<OMDebugLogger>(env, "OMDebugLogger")
        .Enum("LogLevel", {{"Debug", 0}, {"Info", 1}, {"Warning", 2}, {"Error", 3}, {"Fatal", 4}})
        .Function("SetLogHelper", &SetLogHelper)
        .RawFunction("Debug", &LogAt<LogLevel::Debug>)
        .RawFunction("Info", &LogAt<LogLevel::Info>)
        .RawFunction("Warning", &LogAt<LogLevel::Warning>)
        .RawFunction("Error", &LogAt<LogLevel::Error>)
        .RawFunction("Fatal", &LogAt<LogLevel::Fatal>)
        .RawFunction("Forward", [](lua_State* L) {
            return Protect(L, [L] {
                // lua_isinteger does no conversion, so the string 'Info' and the float 1.0 are
                // both refused.
                if (!lua_isinteger(L, 1)) {
                    throw LuaError(std::string("bad argument #1 to 'OMDebugLogger.Forward' (integer expected, got ") +
                                   luaL_typename(L, 1) + ")");
                }
                const lua_Integer level = lua_tointeger(L, 1);
                // The range is checked before the cast, and its bounds must match the LogLevel
                // values registered above.
                if (level < 0 || level > 4) {
                    throw LuaError("OMDebugLogger.Forward: level " + std::to_string(level) + " is not a LogLevel");
                }
                OMDebugLogger::Forward(static_cast<LogLevel>(level), rook::scriptlog::TextAt(L, 2, "OMDebugLogger.Forward"));
                return 0;
            });
        });
}
