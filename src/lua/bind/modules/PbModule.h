#pragma once
// The "pb" module: lua-protobuf's interface for protocol-buffer messages as Lua tables.
//
//   pb.load(data), pb.loadfile(path)   add a FileDescriptorSet: true, offset | false, offset
//   pb.encode(type, table[, buffer])   the message's bytes (appended to a pb.Buffer if given)
//   pb.decode(type[, data[, table]])   a table of the message (filling `table` if given)
//   pb.pack(type, ...), pb.unpack(data, type)   the same with the fields as values, in
//                                      field-number order (a format instead of a type: PbWire.h)
//   pb.clear([type])                   forget every type, or that one only
//   pb.types(), pb.type(type)          the loaded types: name, basename, "message"|"enum"|"map"
//   pb.fields(type), pb.field(type, name|number)
//   pb.typefmt(type), pb.enum(type, name|number)
//   pb.defaults(type[, table|nil]), pb.hook(type[, fn]), pb.encode_hook(type[, fn])
//   pb.option(name), pb.state([state|nil]), pb.result(data[, i[, j]])
//
// Options, default tables and hooks belong to the environment; a pb.State holds only types.
// docs/modules/pb.md has the details and the choices made where lua-protobuf is silent.

#include <lua.hpp>

namespace rook::lua {

int OpenPb(lua_State* L);

}  // namespace rook::lua
