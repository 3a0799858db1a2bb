#include "lua/bind/modules/CJsonModule.h"

// lua-cjson's entry points for require "cjson" and require "cjson.safe".
extern "C" int luaopen_cjson(lua_State* L);
extern "C" int luaopen_cjson_safe(lua_State* L);

namespace rook::lua {

int OpenCJson(lua_State* L) { return luaopen_cjson(L); }

int OpenCJsonSafe(lua_State* L) { return luaopen_cjson_safe(L); }

}  // namespace rook::lua
