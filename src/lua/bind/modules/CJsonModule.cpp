#include "lua/bind/modules/CJsonModule.h"

extern "C" int luaopen_cjson(lua_State* L);

namespace rook::lua {

int OpenCJson(lua_State* L) { return luaopen_cjson(L); }

}  // namespace rook::lua
