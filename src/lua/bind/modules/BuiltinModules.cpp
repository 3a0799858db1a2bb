#include "lua/bind/modules/BuiltinModules.h"

#include "lua/bind/modules/CJsonModule.h"
#include "lua/bind/modules/PbModule.h"
#include "lua/bind/modules/SqliteModule.h"

namespace rook::lua {

void RegisterBuiltinModules(LuaEnv& env) {
    env.RegisterModule("pb", &OpenPb);
    env.RegisterModule("sqlite", &OpenSqlite);
    env.RegisterModule("CJson", &OpenCJson);
}

}  // namespace rook::lua
