#pragma once
// The "pb.unsafe" module, as far as it is safe to offer. lua-protobuf's unsafe functions trade
// checks for speed by taking raw memory addresses from scripts; an address a script passes
// cannot be checked, and a wrong one ends the process. So:
//
//   unsafe.decode(type, data, len) -> table   decodes the first len bytes of data (a string,
//       slice or buffer) with pb.decode; a raw address (light userdata) is refused
//   unsafe.touserdata(data) -> address, len   the address of data's bytes, for native code
//       that wants it; nothing in this shell reads through such an address
//
// Every other use of raw addresses is refused with an error that says so.

#include <lua.hpp>

namespace rook::lua {

int OpenPbUnsafe(lua_State* L);

}  // namespace rook::lua
