#pragma once
// The protobuf wire format at the level of single values, shared by pb.slice, pb.buffer,
// pb.conv and the pb.pack/pb.unpack shortcuts: varints, zig-zag, fixed 32/64-bit values, and
// the one-letter formats of lua-protobuf's pack and unpack.
//
//   v varint           d fixed32 (unsigned)   q fixed64         s length-delimited bytes
//   c raw bytes        b bool                 f float           F double
//   i int32  j sint32  u uint32  x fixed32  y sfixed32
//   I int64  J sint64  U uint64  X fixed64  Y sfixed64
//   unpack only: @ position, * set position, + move position (c takes a count there)
//   pack only:   ( ) a nested length-delimited value, # length-prefix from an offset on
//
// Everything here throws PbWireError on bad formats, bad arguments or bytes that end too
// early; the Lua entry points turn that into a Lua error (Protect).

#include <cstddef>
#include <cstdint>
#include <lua.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rook::lua {

class PbWireError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes do not hold the value asked for (they end early, or a varint or length is bad).
class PbWireReadError : public PbWireError {
public:
    using PbWireError::PbWireError;
};

namespace wire {

// 64-bit unsigned values appear in Lua as integers with the same bits.
inline std::uint64_t EncodeZigZag64(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
inline std::int64_t DecodeZigZag64(std::uint64_t v) {
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}
inline std::uint32_t EncodeZigZag32(std::int32_t v) {
    return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}
inline std::int32_t DecodeZigZag32(std::uint32_t v) {
    return static_cast<std::int32_t>(v >> 1) ^ -static_cast<std::int32_t>(v & 1);
}

void AppendVarint(std::string& out, std::uint64_t v);
std::string Varint(std::uint64_t v);
void AppendFixed32(std::string& out, std::uint32_t v);
void AppendFixed64(std::string& out, std::uint64_t v);

// A read position inside [start, end) of `base`. Positions the scripts see are 1-based
// and relative to `start`.
struct Reader {
    const char* base = nullptr;
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t pos = 0;

    std::size_t remaining() const { return end - pos; }
    // Throw PbWireReadError when the bytes end before the value does.
    std::uint64_t ReadVarint();
    std::uint32_t ReadFixed32();
    std::uint64_t ReadFixed64();
    std::string_view ReadBytes(std::size_t count);
    // A varint length, then that many bytes; the length cannot claim more than is there.
    std::string_view ReadLengthDelimited();
};

// The bytes of a Lua data value: a string, a pb.Slice (the unread part of its current view)
// or a pb.Buffer. Empty when the value is none of these. Valid while the value lives and,
// for a buffer, until it changes.
bool DataArgument(lua_State* L, int index, std::string_view& bytes);
// As DataArgument, or throws "bad argument #index to 'function' (string expected, got ...)".
std::string_view CheckData(lua_State* L, int index, const char* function);
// The arguments from `first` on joined, as io.write takes them: numbers as their text, the
// rest as data (CheckData). Every one is checked before the joined bytes are answered, so a
// caller that writes them leaves nothing half-written on a bad argument.
std::string JoinData(lua_State* L, int first, const char* function);

// An integer argument: a Lua integer, a float with an integer value, a numeric string, or a
// "#"-prefixed decimal ("#-12") or hexadecimal ("#0x1F") string, as lua-protobuf's 64-bit
// text forms are. Throws naming the argument otherwise.
lua_Integer CheckInteger(lua_State* L, int index, const char* function);

// Turns Lua's 1-based inclusive range [i, j] (negative counts from the end, as string.sub)
// into [first, last) over `size` bytes.
void Range(lua_State* L, int iIndex, int jIndex, std::size_t size, std::size_t& first, std::size_t& last,
           const char* function);

// Reads values by `format` from `reader`, pushing them; extra arguments (counts, positions)
// are taken from stack index `argument` on. Answers the number of values pushed.
int Unpack(lua_State* L, Reader& reader, std::string_view format, int argument, const char* function);
// Appends the values at stack index `argument` on, encoded by `format`, to `out`.
void Pack(lua_State* L, std::string& out, std::string_view format, int argument, const char* function);

std::string ToHex(std::string_view bytes);
// Hexadecimal digits (either case, whitespace between them ignored) back to bytes.
std::string FromHex(std::string_view text);

}  // namespace wire
}  // namespace rook::lua
