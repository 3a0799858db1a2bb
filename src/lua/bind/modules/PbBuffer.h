#pragma once
// The "pb.buffer" module: lua-protobuf's writer of raw wire-format bytes.
//
//   buffer.new(...) -> b          b:reset(...) -> b: the buffer holds the arguments, joined
//   b:delete()                    #b: its size     tostring(b)
//   b:pack(fmt, ...) -> b         b:result([i [, j]]) -> bytes    b:tohex([i [, j]]) -> hex text
//
// Arguments of new and reset are strings, numbers (as Lua writes them), slices or buffers.

#include <lua.hpp>
#include <string_view>

namespace rook::lua {

int OpenPbBuffer(lua_State* L);

// The bytes of the buffer when the value at `index` is one.
bool BufferBytes(lua_State* L, int index, std::string_view& bytes);

}  // namespace rook::lua
