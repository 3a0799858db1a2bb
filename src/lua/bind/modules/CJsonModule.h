#pragma once
// The "CJson" module: lua-cjson as Debian builds it (cjson.encode, cjson.decode, cjson.null,
// cjson.new, the encode_* and decode_* settings), linked into the binary; and "CJson.safe",
// the library's cjson.safe: the same functions, but encode and decode answer nil and the
// message instead of raising (docs/modules/cjson.md).

#include <lua.hpp>

namespace rook::lua {

int OpenCJson(lua_State* L);
int OpenCJsonSafe(lua_State* L);

}  // namespace rook::lua
