#include "util/ScriptLogArgs.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "lua/bind/LuaError.h"
#include "lua/bind/ObjectBox.h"

namespace rook::scriptlog {
namespace {

int ToStringInLua(lua_State* L) {
    luaL_tolstring(L, 1, nullptr);
    return 1;
}

}  // namespace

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
    // A __tostring metamethod may raise, so it runs inside a protected call.
    if (!lua_checkstack(L, 3)) return FormatArg(std::string(luaL_typename(L, index)));
    index = lua_absindex(L, index);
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

std::string TextAt(lua_State* L, int index, const char* function) {
    if (lua_isnone(L, index)) {
        throw lua::LuaError(std::string("bad argument #") + std::to_string(index) + " to '" + function +
                            "' (string expected, got no value)");
    }
    if (lua_isnil(L, index)) return std::string();
    return ArgOf(L, index).ToString();
}

std::string Formatted(const std::string& text, const FormatArgs& args) {
    try {
        return Format(text, args);
    } catch (const FormatError&) {
        return text;
    }
}

CallSite SiteOf(lua_State* L, int level) {
    lua_Debug ar;
    level = std::max(level, 0);
    while (level > 0 && !lua_getstack(L, level, &ar)) --level;
    if (!lua_getstack(L, level, &ar)) return {};
    lua_getinfo(L, "Sln", &ar);
    CallSite site;
    site.file = ar.short_src;
    site.line = ar.currentline > 0 ? ar.currentline : 0;
    if (ar.name) site.method = ar.name;
    else if (ar.what && std::string_view(ar.what) == "main") site.method = "main chunk";
    return site;
}

bool Exists(lua_State* L, int index) {
    if (lua_isboolean(L, index)) return lua_toboolean(L, index) != 0;
    return !lua::box::IsNull(L, index);
}

bool Holds(lua_State* L, int index) {
    if (!Exists(L, index)) return false;
    return lua_type(L, index) != LUA_TNUMBER || lua_tonumber(L, index) != 0;
}

}  // namespace rook::scriptlog
