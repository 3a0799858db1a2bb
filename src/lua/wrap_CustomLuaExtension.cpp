// CustomLuaExtension for scripts: CustomLuaExtension.RegisterAll() registers "pb", "sqlite"
// and "CJson" again in the calling script's environment (a script that replaced one of them
// in package.preload gets the native one back).

#include <lua.hpp>

#include "lua/CustomLuaExtension.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"

namespace {

int RegisterAll(lua_State* L) {
    rook::CustomLuaExtension::RegisterAll(L);
    return 0;
}

}  // namespace

ROOK_SCRIPT_FACE(CustomLuaExtension) {
    rook::lua::ClassBuilder<rook::CustomLuaExtension>(env, "CustomLuaExtension").RawFunction("RegisterAll", &RegisterAll);
}
