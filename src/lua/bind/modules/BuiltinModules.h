#pragma once
// The native modules scripts reach with require: "pb" with its submodules and "protoc",
// "sqlite", "CJson" and "CJson.safe".

#include <lua.hpp>

#include <span>

#include "lua/bind/LuaEnv.h"

namespace rook::lua {

struct BuiltinModule {
    const char* name;
    lua_CFunction open;
};

// Every built-in module, in the order they are registered.
std::span<const BuiltinModule> BuiltinModules();

void RegisterBuiltinModules(LuaEnv& env);

}  // namespace rook::lua
