#include "lua/bind/ClassBuilder.h"

#include <string>
#include <vector>

namespace rook::lua {

namespace detail {

void PushEnumTable(lua_State* L, std::initializer_list<EnumValue> values) {
    lua_createtable(L, 0, static_cast<int>(values.size()));
    for (const EnumValue& v : values) {
        lua_pushinteger(L, v.value);
        lua_setfield(L, -2, v.name);
    }
}

}  // namespace detail

void ExposeEnum(lua_State* L, std::string_view name, std::initializer_list<EnumValue> values) {
    lua_checkstack(L, 4);
    lua_pushglobaltable(L);
    lua_pushlstring(L, name.data(), name.size());
    if (lua_rawget(L, -2) != LUA_TNIL) {
        lua_pop(L, 2);
        throw std::logic_error("cannot expose enumeration " + std::string(name) + ": the global is taken");
    }
    lua_pop(L, 1);
    lua_pushlstring(L, name.data(), name.size());
    detail::PushEnumTable(L, values);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    std::vector<std::string> names;
    for (const EnumValue& v : values) names.emplace_back(v.name);
    detail::RecordEnumeration(L, name, std::move(names));
}

}  // namespace rook::lua
