#pragma once
// The "protoc" module: lua-protobuf's schema compiler, done by libprotobuf's own parser, so a
// script can load .proto text at run time.
//
//   protoc.new() -> p                        a compiler; the module itself is one too
//   protoc.reload() -> true                  loads the well-known google/protobuf types into pb
//   p:compile(text [, name]) -> bytes        a serialized FileDescriptorSet
//   p:load(text [, name]) -> pb.load's results (the compiled set goes through require("pb").load)
//   p:parse(text [, name]) -> table          the FileDescriptorProto, decoded by pb
//   p:compilefile(name), p:loadfile(name), p:parsefile(name): the same for a file read
//       through the include paths
//   p:addpath(dir), p:delpath(dir), p.paths  the include paths ("." when there are none)
//   p.loaded                                 name -> parsed FileDescriptorProto of each file
//   p.include_imports                        the compiled set holds the imported files too
//   p.proto3_optional                        proto3 "optional" fields allowed (default true)
//   p.unknown_import                         true, a Lua pattern, or function(p, name) giving
//                                            the text or a FileDescriptorProto table
//   p.unknown_type                           true, a Lua pattern, or function(p, name) giving
//                                            the type's full name and "message" | "enum"
//
// Imports resolve to the texts compiled earlier by the same compiler, then to files in the
// include paths. Files are only read inside the include paths (no ".." or absolute names, no
// link leading out) and up to kProtocMaxFileBytes; schema nesting is limited.

#include <cstddef>
#include <lua.hpp>

namespace rook::lua {

inline constexpr std::size_t kProtocMaxFileBytes = std::size_t{16} << 20;

int OpenProtoc(lua_State* L);

}  // namespace rook::lua
