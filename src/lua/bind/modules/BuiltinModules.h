#pragma once
// The three native modules scripts reach with require: "pb", "sqlite" and "CJson".

#include "lua/bind/LuaEnv.h"

namespace rook::lua {

void RegisterBuiltinModules(LuaEnv& env);

}  // namespace rook::lua
