#pragma once
// The "pb.io" module: lua-protobuf's binary reads and writes of whole files and of the
// standard streams.
//
//   io.read([file]) -> bytes         (stdin without a file name)
//   io.write(...) -> true            (to stdout)
//   io.dump(file, ...) -> true       (replaces the file)
//
// Failures answer nil and a message naming the file. Values are strings, numbers (as Lua
// writes them), slices or buffers. A read stops at kMaxReadBytes with an error rather than
// take all memory.

#include <cstddef>
#include <lua.hpp>

namespace rook::lua {

inline constexpr std::size_t kPbIoMaxReadBytes = std::size_t{256} << 20;

int OpenPbIo(lua_State* L);

}  // namespace rook::lua
