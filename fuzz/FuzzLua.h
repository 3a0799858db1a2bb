#pragma once
// What the targets that drive the scripts' Lua modules share: a state with the standard
// libraries and the modules they feed, and the set-up chunk that defines what an input is
// given to. A set-up that fails is a fault of the target, not a finding.

#include <lua.hpp>

#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace rook::fuzz {

inline lua_State* ModuleState(std::initializer_list<std::pair<const char*, lua_CFunction>> modules) {
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    for (const auto& [name, open] : modules) {
        luaL_requiref(state, name, open, 0);
        lua_pop(state, 1);
    }
    return state;
}

inline void RunSetup(lua_State* state, const char* setup) {
    if (luaL_dostring(state, setup) != LUA_OK) std::abort();
}

}  // namespace rook::fuzz
