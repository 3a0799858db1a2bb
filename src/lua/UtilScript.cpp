// Util's calls into scripts: a function of a module, or of a table, found by a dotted path.

#include <string>
#include <vector>

#include "lua/LuaModule.h"
#include "lua/bind/LuaRef.h"
#include "util/Log.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

// t.a.b.c for "a.b.c"; nil as soon as a step is not a table.
lua::LuaRef FindPath(lua::LuaRef value, const std::string& path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        if (!value.isTable()) return {};
        const std::size_t dot = path.find('.', start);
        const std::string key = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        value = value.Get(key);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return value;
}

std::vector<lua::LuaRef> CallWith(const lua::LuaRef& fn, const std::vector<lua::LuaRef>& args) {
    lua_State* L = fn.state();
    if (!L) throw lua::LuaError("Util.CallMethod: the function's Lua environment is gone");
    for (const auto& a : args) a.CheckPushable(L);
    if (!lua_checkstack(L, static_cast<int>(args.size()) + 4)) throw lua::LuaError("Util.CallMethod: too many arguments");
    lua::StackGuard guard(L);
    lua_pushcfunction(L, &lua::detail::Traceback);
    fn.Push(L);
    for (const auto& a : args) a.Push(L);
    lua::detail::PCall(L, static_cast<int>(args.size()), LUA_MULTRET, guard.top() + 1);
    return lua::detail::Results<std::vector<lua::LuaRef>>::Take(L, guard.top() + 2);
}

}  // namespace

std::optional<std::vector<lua::LuaRef>> Util::CallScriptMethod(const std::string& luaPath, const std::string& func,
                                                               const std::vector<lua::LuaRef>& args) {
    lua::LuaRef module = LuaModule::Instance().Import(luaPath);
    if (!module.isTable()) {
        const std::string message = luaPath + " Script Must Return Lua Table with functions!";
        Log::LogErrorWithStack(message, 1);
        throw AssertError(message);
    }
    return CallMethod(module, func, args);
}

std::optional<std::vector<lua::LuaRef>> Util::CallMethod(const lua::LuaRef& table, const std::string& func,
                                                         const std::vector<lua::LuaRef>& args) {
    lua::LuaRef fn = FindPath(table, func);
    if (fn.isNil()) return std::nullopt;
    return CallWith(fn, args);
}

}  // namespace rook
