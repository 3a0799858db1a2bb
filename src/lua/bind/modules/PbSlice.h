#pragma once
// The "pb.slice" module: lua-protobuf's reader of raw wire-format bytes. A slice holds its
// bytes (a string is shared, a buffer is copied) and a stack of views into them; reads
// advance the position of the current view.
//
//   slice.new(data [, i [, j]]) -> s      s:reset([data [, i [, j]]]) -> s   s:delete()
//   #s: bytes left in the view            s:result([i [, j]]): those bytes   tostring(s)
//   s:unpack(fmt, ...) -> values          s:level() -> n   s:level(k) -> pos, i, j
//   s:enter() enters the length-delimited value at the position; s:enter(i [, j]) a range of
//   the view; s:leave([n]) -> s, level
//
// Positions and ranges are 1-based and inclusive, negative ones count from the end.

#include <lua.hpp>
#include <string_view>

namespace rook::lua {

int OpenPbSlice(lua_State* L);

// The unread bytes of the current view when the value at `index` is a slice.
bool SliceBytes(lua_State* L, int index, std::string_view& bytes);

}  // namespace rook::lua
