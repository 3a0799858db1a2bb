#pragma once
// The "pb.conv" module: lua-protobuf's conversions between Lua numbers and the integers the
// wire format carries for them.
//
//   conv.encode_int32(n)  / conv.decode_int32(n):  the low 32 bits as a signed value
//   conv.encode_uint32(n) / conv.decode_uint32(n): the low 32 bits as an unsigned value
//   conv.encode_sint32(n) / conv.decode_sint32(n): zig-zag over 32 bits
//   conv.encode_sint64(n) / conv.decode_sint64(n): zig-zag over 64 bits
//   conv.encode_float(x)  / conv.decode_float(n):  a float and its fixed32 bits
//   conv.encode_double(x) / conv.decode_double(n): a double and its fixed64 bits
//
// Integers are taken as pb.slice takes them: integers, integral floats, "#"-prefixed text.

#include <lua.hpp>

namespace rook::lua {

int OpenPbConv(lua_State* L);

}  // namespace rook::lua
