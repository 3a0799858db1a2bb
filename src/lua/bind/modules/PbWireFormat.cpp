#include "lua/bind/modules/PbWireFormat.h"

#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "lua/bind/modules/PbBuffer.h"
#include "lua/bind/modules/PbSlice.h"

namespace rook::lua::wire {

namespace {

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kUint32Max = std::numeric_limits<std::uint32_t>::max();

[[noreturn]] void BadArgument(lua_State* L, int index, const char* function, const char* expected) {
    const char* got = lua_type(L, index) == LUA_TNONE ? "no value" : luaL_typename(L, index);
    throw PbWireError("bad argument #" + std::to_string(index) + " to '" + function + "' (" + expected +
                      " expected, got " + got + ")");
}

bool ParseHashInteger(std::string_view text, lua_Integer& out) {
    // "#" [-] digits | "#" [-] 0x hexdigits; the value wraps to 64 bits as uint64 text does.
    if (text.size() < 2 || text.front() != '#') return false;
    text.remove_prefix(1);
    bool negative = false;
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    unsigned base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return false;
        }
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / base) return false;
        value = value * base + digit;
    }
    if (negative) value = ~value + 1;
    out = static_cast<lua_Integer>(value);
    return true;
}

// A 32-bit argument may be given signed or unsigned; anything wider is a mistake, not a
// value to cut silently.
std::uint32_t Check32(lua_State* L, int index, const char* function, char format) {
    const lua_Integer v = CheckInteger(L, index, function);
    if (v < kInt32Min || v > kUint32Max) {
        throw PbWireError("bad argument #" + std::to_string(index) + " to '" + function + "' (value " +
                          std::to_string(v) + " out of 32-bit range for '" + format + "')");
    }
    return static_cast<std::uint32_t>(v);
}

lua_Number CheckNumber(lua_State* L, int index, const char* function) {
    int ok = 0;
    const lua_Number n = lua_tonumberx(L, index, &ok);
    if (!ok) BadArgument(L, index, function, "number");
    return n;
}

bool CheckBool(lua_State* L, int index, const char* function) {
    if (lua_isboolean(L, index)) return lua_toboolean(L, index) != 0;
    if (lua_type(L, index) == LUA_TNUMBER) return CheckInteger(L, index, function) != 0;
    BadArgument(L, index, function, "boolean");
}

std::uint32_t FloatBits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
std::uint64_t DoubleBits(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

}  // namespace

void AppendVarint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

std::string Varint(std::uint64_t v) {
    std::string out;
    AppendVarint(out, v);
    return out;
}

void AppendFixed32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void AppendFixed64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint64_t Reader::ReadVarint() {
    std::uint64_t v = 0;
    const std::size_t at = pos;
    for (int shift = 0; shift < 70; shift += 7) {
        if (pos >= end)
            throw PbWireReadError("the bytes end inside a varint (offset " + std::to_string(at - start + 1) + ")");
        const auto byte = static_cast<unsigned char>(base[pos++]);
        v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return v;
    }
    pos = at;
    throw PbWireReadError("invalid varint longer than 10 bytes (offset " + std::to_string(at - start + 1) + ")");
}

std::uint32_t Reader::ReadFixed32() {
    const std::string_view b = ReadBytes(4);
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[static_cast<std::size_t>(i)]);
    return v;
}

std::uint64_t Reader::ReadFixed64() {
    const std::string_view b = ReadBytes(8);
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[static_cast<std::size_t>(i)]);
    return v;
}

std::string_view Reader::ReadBytes(std::size_t count) {
    if (count > remaining()) {
        throw PbWireReadError(std::to_string(count) + " bytes wanted, " + std::to_string(remaining()) +
                              " left (offset " + std::to_string(pos - start + 1) + ")");
    }
    std::string_view bytes(base + pos, count);
    pos += count;
    return bytes;
}

std::string_view Reader::ReadLengthDelimited() {
    const std::size_t at = pos;
    const std::uint64_t length = ReadVarint();
    if (length > remaining()) {
        const std::size_t left = remaining();
        pos = at;
        throw PbWireReadError("a length of " + std::to_string(length) + " claims more than the " +
                              std::to_string(left) + " bytes left (offset " + std::to_string(at - start + 1) + ")");
    }
    return ReadBytes(static_cast<std::size_t>(length));
}

bool DataArgument(lua_State* L, int index, std::string_view& bytes) {
    if (lua_type(L, index) == LUA_TSTRING) {
        std::size_t size = 0;
        const char* data = lua_tolstring(L, index, &size);
        bytes = std::string_view(data, size);
        return true;
    }
    return SliceBytes(L, index, bytes) || BufferBytes(L, index, bytes);
}

std::string_view CheckData(lua_State* L, int index, const char* function) {
    std::string_view bytes;
    if (!DataArgument(L, index, bytes)) BadArgument(L, index, function, "string");
    return bytes;
}

lua_Integer CheckInteger(lua_State* L, int index, const char* function) {
    if (lua_type(L, index) == LUA_TSTRING) {
        std::size_t size = 0;
        const char* text = lua_tolstring(L, index, &size);
        lua_Integer v = 0;
        if (size > 0 && text[0] == '#') {
            if (ParseHashInteger(std::string_view(text, size), v)) return v;
            BadArgument(L, index, function, "integer");
        }
    }
    int ok = 0;
    const lua_Integer v = lua_tointegerx(L, index, &ok);
    if (!ok) {
        if (lua_type(L, index) == LUA_TNUMBER) {
            throw PbWireError("bad argument #" + std::to_string(index) + " to '" + function +
                              "' (number has no integer representation)");
        }
        BadArgument(L, index, function, "integer");
    }
    return v;
}

void Range(lua_State* L, int iIndex, int jIndex, std::size_t size, std::size_t& first, std::size_t& last,
           const char* function) {
    const auto length = static_cast<lua_Integer>(size);
    lua_Integer i = lua_isnoneornil(L, iIndex) ? 1 : CheckInteger(L, iIndex, function);
    lua_Integer j = lua_isnoneornil(L, jIndex) ? -1 : CheckInteger(L, jIndex, function);
    if (i < 0) i = i < -length ? 1 : length + i + 1;
    if (i == 0) i = 1;
    if (j < 0) j = j < -length ? 0 : length + j + 1;
    if (j > length) j = length;
    if (i > j) {
        first = last = 0;
        return;
    }
    first = static_cast<std::size_t>(i - 1);
    last = static_cast<std::size_t>(j);
}

int Unpack(lua_State* L, Reader& reader, std::string_view format, int argument, const char* function) {
    int pushed = 0;
    for (char f : format) {
        if (!lua_checkstack(L, 2)) throw PbWireError(std::string(function) + ": too many results");
        const std::size_t at = reader.pos - reader.start;
        try {
            switch (f) {
                case 'v': lua_pushinteger(L, static_cast<lua_Integer>(reader.ReadVarint())); break;
                case 'd': lua_pushinteger(L, static_cast<lua_Integer>(reader.ReadFixed32())); break;
                case 'q': lua_pushinteger(L, static_cast<lua_Integer>(reader.ReadFixed64())); break;
                case 's': {
                    const std::string_view s = reader.ReadLengthDelimited();
                    lua_pushlstring(L, s.data(), s.size());
                    break;
                }
                case 'c': {
                    const lua_Integer count = CheckInteger(L, argument, function);
                    if (count < 0)
                        throw PbWireError("bad argument #" + std::to_string(argument) + " to '" + function +
                                          "' (negative count)");
                    ++argument;
                    const std::string_view s = reader.ReadBytes(static_cast<std::size_t>(count));
                    lua_pushlstring(L, s.data(), s.size());
                    break;
                }
                case 'b': lua_pushboolean(L, reader.ReadVarint() != 0); break;
                case 'f': {
                    const std::uint32_t u = reader.ReadFixed32();
                    float v;
                    std::memcpy(&v, &u, sizeof v);
                    lua_pushnumber(L, static_cast<lua_Number>(v));
                    break;
                }
                case 'F': {
                    const std::uint64_t u = reader.ReadFixed64();
                    double v;
                    std::memcpy(&v, &u, sizeof v);
                    lua_pushnumber(L, static_cast<lua_Number>(v));
                    break;
                }
                case 'i':
                    lua_pushinteger(L, static_cast<std::int32_t>(static_cast<std::uint32_t>(reader.ReadVarint())));
                    break;
                case 'j': lua_pushinteger(L, DecodeZigZag32(static_cast<std::uint32_t>(reader.ReadVarint()))); break;
                case 'u': lua_pushinteger(L, static_cast<std::uint32_t>(reader.ReadVarint())); break;
                case 'x': lua_pushinteger(L, reader.ReadFixed32()); break;
                case 'y': lua_pushinteger(L, static_cast<std::int32_t>(reader.ReadFixed32())); break;
                case 'I':
                case 'U': lua_pushinteger(L, static_cast<lua_Integer>(reader.ReadVarint())); break;
                case 'J': lua_pushinteger(L, DecodeZigZag64(reader.ReadVarint())); break;
                case 'X':
                case 'Y': lua_pushinteger(L, static_cast<lua_Integer>(reader.ReadFixed64())); break;
                case '@': lua_pushinteger(L, static_cast<lua_Integer>(at + 1)); break;
                case '*':
                case '+': {
                    const lua_Integer v = CheckInteger(L, argument, function);
                    const auto length = static_cast<lua_Integer>(reader.end - reader.start);
                    const auto here = static_cast<lua_Integer>(at);
                    // Compared before any arithmetic: a script's integer may be near the limits.
                    const bool inside = f == '*' ? v >= 1 && v <= length + 1 : v >= -here && v <= length - here;
                    if (!inside) {
                        throw PbWireError(
                            "bad argument #" + std::to_string(argument) + " to '" + function + "' (" +
                            (f == '*' ? "position " + std::to_string(v)
                                      : "move by " + std::to_string(v) + " from position " + std::to_string(here + 1)) +
                            " outside the view of " + std::to_string(length) + " bytes)");
                    }
                    const lua_Integer target = f == '*' ? v - 1 : here + v;
                    ++argument;
                    reader.pos = reader.start + static_cast<std::size_t>(target);
                    continue;
                }
                default:
                    throw PbWireError(std::string(function) + ": invalid format character '" + std::string(1, f) + "'");
            }
        } catch (const PbWireReadError& e) {
            // Argument and format faults say what they are already; a read fault is told
            // with the format it was reading.
            throw PbWireReadError(std::string(function) + ": cannot read '" + std::string(1, f) + "': " + e.what());
        }
        ++pushed;
    }
    return pushed;
}

void Pack(lua_State* L, std::string& out, std::string_view format, int argument, const char* function) {
    std::vector<std::size_t> open;
    for (char f : format) {
        const int index = argument;
        switch (f) {
            case 'v':
            case 'I':
            case 'U': AppendVarint(out, static_cast<std::uint64_t>(CheckInteger(L, index, function))); break;
            case 'q':
            case 'X':
            case 'Y': AppendFixed64(out, static_cast<std::uint64_t>(CheckInteger(L, index, function))); break;
            case 'J': AppendVarint(out, EncodeZigZag64(CheckInteger(L, index, function))); break;
            case 'd':
            case 'x':
            case 'y': AppendFixed32(out, Check32(L, index, function, f)); break;
            case 'i':
                // Negative int32 values take ten bytes on the wire: sign-extended to 64 bits.
                AppendVarint(out, static_cast<std::uint64_t>(static_cast<std::int64_t>(
                                      static_cast<std::int32_t>(Check32(L, index, function, f)))));
                break;
            case 'j':
                AppendVarint(out, EncodeZigZag32(static_cast<std::int32_t>(Check32(L, index, function, f))));
                break;
            case 'u': AppendVarint(out, Check32(L, index, function, f)); break;
            case 'b': AppendVarint(out, CheckBool(L, index, function) ? 1 : 0); break;
            case 'f': AppendFixed32(out, FloatBits(static_cast<float>(CheckNumber(L, index, function)))); break;
            case 'F': AppendFixed64(out, DoubleBits(static_cast<double>(CheckNumber(L, index, function)))); break;
            case 's':
            case 'c': {
                std::string_view s = CheckData(L, index, function);
                // A buffer packed into itself: its bytes move as `out` grows.
                std::string copy;
                if (std::less_equal<>{}(out.data(), s.data()) && std::less<>{}(s.data(), out.data() + out.capacity())) {
                    copy.assign(s);
                    s = copy;
                }
                if (f == 's') AppendVarint(out, s.size());
                out.append(s);
                break;
            }
            case '(': open.push_back(out.size()); continue;
            case ')': {
                if (open.empty()) throw PbWireError(std::string(function) + ": unmatched ')' in format");
                const std::size_t from = open.back();
                open.pop_back();
                out.insert(from, Varint(out.size() - from));
                continue;
            }
            case '#': {
                const lua_Integer offset = CheckInteger(L, index, function);
                if (offset < 1 || offset > static_cast<lua_Integer>(out.size()) + 1) {
                    throw PbWireError("bad argument #" + std::to_string(index) + " to '" + function + "' (offset " +
                                      std::to_string(offset) + " outside the " + std::to_string(out.size()) +
                                      " bytes)");
                }
                const auto from = static_cast<std::size_t>(offset - 1);
                out.insert(from, Varint(out.size() - from));
                break;
            }
            default:
                throw PbWireError(std::string(function) + ": invalid format character '" + std::string(1, f) + "'");
        }
        ++argument;
    }
    if (!open.empty()) throw PbWireError(std::string(function) + ": unmatched '(' in format");
}

std::string ToHex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) out.push_back(' ');
        const auto b = static_cast<unsigned char>(bytes[i]);
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xF]);
    }
    return out;
}

std::string FromHex(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 2);
    int high = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (high >= 0)
                throw PbWireError("a hexadecimal byte is split by white space at character " + std::to_string(i + 1));
            continue;
        } else {
            throw PbWireError("invalid hexadecimal character at " + std::to_string(i + 1));
        }
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(static_cast<char>(high * 16 + digit));
            high = -1;
        }
    }
    if (high >= 0) throw PbWireError("odd number of hexadecimal digits");
    return out;
}

std::string JoinData(lua_State* L, int first, const char* function) {
    std::string out;
    for (int i = first, top = lua_gettop(L); i <= top; ++i) {
        if (lua_type(L, i) == LUA_TNUMBER) {
            std::size_t size = 0;
            lua_pushvalue(L, i);
            const char* text = lua_tolstring(L, -1, &size);
            out.append(text, size);
            lua_pop(L, 1);
        } else {
            out.append(CheckData(L, i, function));
        }
    }
    return out;
}

}  // namespace rook::lua::wire
