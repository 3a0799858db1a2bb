#pragma once
// The wire-level shortcuts of the "pb" module, set on its table by its open function:
//
//   pb.pack(fmt, ...) -> bytes             as pb.buffer's b:pack, into a fresh string
//   pb.unpack(data, fmt, ...) -> values    as pb.slice's s:unpack, over the whole data
//   pb.tohex(data [, i [, j]]) -> text     "0A 03 41 6E 6E": two digits a byte, spaces between
//   pb.fromhex(text) -> bytes              back again; either case, white space between bytes
//
// `data` is a string, a pb.Slice (its unread bytes) or a pb.Buffer.

#include <lua.hpp>
#include <string_view>

namespace rook::lua {

// Sets pack, unpack, tohex and fromhex on the table at the top of the stack.
void AddPbWireFunctions(lua_State* L);
// The format forms of pb.pack and pb.unpack, for the module's own pack and unpack, which
// take a message type too.
int PbWirePack(lua_State* L);
int PbWireUnpack(lua_State* L);

// The bytes of a data argument (string, slice or buffer): what pb.decode and pb.load take.
// False when the value is none of these.
bool PbWireData(lua_State* L, int index, std::string_view& bytes);

}  // namespace rook::lua
