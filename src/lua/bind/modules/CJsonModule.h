#pragma once
// The "CJson" module: lua-cjson as Debian builds it (cjson.encode, cjson.decode, cjson.null,
// the encode_* and decode_* settings), linked into the binary.

#include <lua.hpp>

namespace rook::lua {

int OpenCJson(lua_State* L);

}  // namespace rook::lua
