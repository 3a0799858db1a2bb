#pragma once
// The "pb" module: protocol-buffer encoding and decoding from a schema, with the core of
// lua-protobuf's script interface. Each environment that requires it has its own schema.
//
//   pb.load(bytes)             adds a serialized FileDescriptorSet; true, or false and why
//   pb.encode(type, table)     the message's bytes
//   pb.decode(type [, bytes])  a table of the message
//   pb.enum(type, v)           the number of an enum name, or the name of a number
//   pb.type(name)              ".full.Name", "Name", "message"|"enum"|"map", or nil
//   pb.option(name)            "enum_as_name" (default) | "enum_as_value",
//                              "no_default_values" (default) | "use_default_values"
//   pb.clear()                 forgets every loaded schema

#include <lua.hpp>

namespace rook::lua {

int OpenPb(lua_State* L);

}  // namespace rook::lua
