#include "lua/CustomLuaExtension.h"

#include <lua.hpp>

#include <string>

#include "lua/bind/LuaEnv.h"
#include "lua/bind/modules/BuiltinModules.h"
#include "lua/bind/modules/SqliteModule.h"
#include "resources/KResourceModule.h"

namespace rook {

// Databases that scripts open by a relative name live below the document root, with the rest
// of the player's writable content; an absolute name is the script's own choice.
void CustomLuaExtension::RegisterAll(lua::LuaEnv& env) {
    lua::RegisterBuiltinModules(env);
    const std::string data = KResourceModule::GetAppDataPath();
    lua::ConfigureSqlite(env, lua::SqliteSettings{data.empty() ? std::string() : data + "/", false});
}

void CustomLuaExtension::RegisterAll(lua_State* L) {
    // Into package.preload, where the environment puts built-in modules, so that no content
    // loader shadows them. Raw accesses only: no script metamethod runs, so nothing here can
    // raise. A script that took `package` or its preload table away gets nothing registered.
    lua_checkstack(L, 4);
    lua_pushglobaltable(L);
    lua_pushliteral(L, "package");
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
        lua_pushliteral(L, "preload");
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            for (const lua::BuiltinModule& m : lua::BuiltinModules()) {
                lua_pushstring(L, m.name);
                lua_pushcfunction(L, m.open);
                lua_rawset(L, -3);
            }
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
}

}  // namespace rook
