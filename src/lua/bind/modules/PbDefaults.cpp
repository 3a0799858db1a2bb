// Default values of "pb" fields and tables, and the integer forms every routine reads.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lua/bind/modules/PbCodec.h"

namespace rook::lua {

namespace {

bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

int Digit(char c, int base) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    return d < base ? d : -1;
}

// "[sign][#][sign](0x hex | decimal)", surrounded by spaces; every 64-bit pattern fits.
bool ParseIntegerText(const char* s, std::size_t n, std::uint64_t& bits, bool& hash) {
    std::size_t i = 0;
    while (i < n && Space(s[i])) ++i;
    bool negative = false;
    bool sawSign = false;
    auto sign = [&] {
        if (!sawSign && i < n && (s[i] == '-' || s[i] == '+')) {
            negative = s[i] == '-';
            sawSign = true;
            ++i;
        }
    };
    sign();
    hash = i < n && s[i] == '#';
    if (hash) ++i;
    sign();
    int base = 10;
    if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) base = 16, i += 2;
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; i < n && Digit(s[i], base) >= 0; ++i, ++digits) {
        const auto d = static_cast<std::uint64_t>(Digit(s[i], base));
        if (value > (UINT64_MAX - d) / static_cast<std::uint64_t>(base)) return false;
        value = value * static_cast<std::uint64_t>(base) + d;
    }
    while (i < n && Space(s[i])) ++i;
    if (digits == 0 || i != n) return false;
    bits = negative ? 0 - value : value;
    return true;
}

bool FloatToBits(lua_Number d, std::uint64_t& bits) {
    if (!(d == std::floor(d))) return false;
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
        bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(d));
        return true;
    }
    if (d >= 0 && d < 18446744073709551616.0) {
        bits = static_cast<std::uint64_t>(d);
        return true;
    }
    return false;
}

// Descriptors write a bytes default C-escaped.
std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        switch (c) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'v': out += '\v'; break;
            case 'x': {
                int v = 0;
                for (int k = 0; k < 2 && i + 1 < text.size() && Digit(text[i + 1], 16) >= 0; ++k) {
                    v = v * 16 + Digit(text[++i], 16);
                }
                out += static_cast<char>(v);
                break;
            }
            default:
                if (c >= '0' && c <= '7') {
                    int v = c - '0';
                    for (int k = 1; k < 3 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7'; ++k) {
                        v = v * 8 + (text[++i] - '0');
                    }
                    out += static_cast<char>(v);
                } else {
                    out += c;
                }
        }
    }
    return out;
}

bool Signed(PbScalar t) { return t == PbScalar::Int64 || t == PbScalar::SInt64 || t == PbScalar::SFixed64; }

bool SixtyFour(PbScalar t) { return Signed(t) || t == PbScalar::UInt64 || t == PbScalar::Fixed64; }

// An enum field's value by name (null: its first value), as the enum option wants it.
void PushEnumValue(lua_State* L, const PbField& field, const char* name, bool enumAsName) {
    const PbType* e = field.resolved && field.resolved->isEnum ? field.resolved : nullptr;
    const PbEnumValue* v = nullptr;
    if (e) v = name ? e->FindValue(std::string_view(name)) : (e->values.empty() ? nullptr : &e->values.front());
    if (!v) {
        lua_pushinteger(L, 0);
    } else if (enumAsName) {
        lua_pushlstring(L, v->name.data(), v->name.size());
    } else {
        lua_pushinteger(L, v->number);
    }
}

void PushParsed(lua_State* L, const PbField& field, const std::string& text, bool enumAsName, PbOptions::Int64 mode) {
    switch (field.type) {
        case PbScalar::Double:
        case PbScalar::Float: lua_pushnumber(L, std::strtod(text.c_str(), nullptr)); return;
        case PbScalar::Bool: lua_pushboolean(L, text == "true"); return;
        case PbScalar::String: lua_pushlstring(L, text.data(), text.size()); return;
        case PbScalar::Bytes: {
            const std::string raw = Unescape(text);
            lua_pushlstring(L, raw.data(), raw.size());
            return;
        }
        case PbScalar::Enum: PushEnumValue(L, field, text.c_str(), enumAsName); return;
        default: {
            std::uint64_t bits = 0;
            bool hash = false;
            if (!ParseIntegerText(text.data(), text.size(), bits, hash)) bits = 0;
            if (SixtyFour(field.type)) {
                PbPushInt64(L, mode, bits, Signed(field.type));
            } else if (field.type == PbScalar::UInt32 || field.type == PbScalar::Fixed32) {
                lua_pushinteger(L, static_cast<lua_Integer>(static_cast<std::uint32_t>(bits)));
            } else {
                lua_pushinteger(L, static_cast<lua_Integer>(static_cast<std::int32_t>(bits)));
            }
        }
    }
}

}  // namespace

bool PbToInteger(lua_State* L, int index, std::uint64_t& bits) {
    const int kind = lua_type(L, index);
    if (kind == LUA_TNUMBER) {
        if (lua_isinteger(L, index)) {
            bits = static_cast<std::uint64_t>(lua_tointeger(L, index));
            return true;
        }
        return FloatToBits(lua_tonumber(L, index), bits);
    }
    if (kind != LUA_TSTRING) return false;
    std::size_t n = 0;
    const char* s = lua_tolstring(L, index, &n);
    bool hash = false;
    if (ParseIntegerText(s, n, bits, hash)) return true;
    if (hash || std::memchr(s, '#', n)) return false;
    // What Lua itself reads as a number ("1e3", "12.0") stands when its value is integral.
    if (lua_stringtonumber(L, s) != n + 1) return false;
    bool ok = false;
    if (lua_isinteger(L, -1)) {
        bits = static_cast<std::uint64_t>(lua_tointeger(L, -1));
        ok = true;
    } else {
        ok = FloatToBits(lua_tonumber(L, -1), bits);
    }
    lua_pop(L, 1);
    return ok;
}

void PbPushInt64(lua_State* L, PbOptions::Int64 mode, std::uint64_t bits, bool isSigned) {
    const auto value = static_cast<std::int64_t>(bits);
    const bool small = isSigned ? (value >= -0xFFFFFFFFLL && value <= 0xFFFFFFFFLL) : bits <= 0xFFFFFFFFULL;
    if (mode == PbOptions::Int64::Number || small) {
        lua_pushinteger(L, static_cast<lua_Integer>(bits));
        return;
    }
    char text[32];
    const bool negative = isSigned && value < 0;
    const std::uint64_t magnitude = negative ? 0 - bits : bits;
    std::snprintf(text, sizeof text, mode == PbOptions::Int64::Hex ? "#%s0x%llx" : "#%s%llu", negative ? "-" : "",
                  static_cast<unsigned long long>(magnitude));
    lua_pushstring(L, text);
}

void PbPushDeclaredDefault(lua_State* L, const PbField& field, bool enumAsName) {
    if (!field.hasDefault) {
        lua_pushnil(L);
        return;
    }
    PushParsed(L, field, field.defaultText, enumAsName, PbOptions::Int64::Number);
}

void PbPushFieldDefault(const PbCodec& codec, const PbField& field) {
    lua_State* L = codec.L;
    if (field.hasDefault) {
        PushParsed(L, field, field.defaultText, codec.options.enumAsName, codec.options.int64);
        return;
    }
    switch (field.type) {
        case PbScalar::Double:
        case PbScalar::Float: lua_pushnumber(L, 0); return;
        case PbScalar::Bool: lua_pushboolean(L, 0); return;
        case PbScalar::String:
        case PbScalar::Bytes: lua_pushliteral(L, ""); return;
        case PbScalar::Enum: PushEnumValue(L, field, nullptr, codec.options.enumAsName); return;
        default: lua_pushinteger(L, 0); return;
    }
}

void PbPushDefaults(const PbCodec& codec, const PbType& type) {
    lua_State* L = codec.L;
    if (codec.anyUserDefaults) {
        codec.PushName(type.nameSlot);
        if (lua_rawget(L, codec.userDefaults) == LUA_TTABLE) return;
        lua_pop(L, 1);
    }
    codec.PushName(type.nameSlot);
    if (lua_rawget(L, codec.defaultsCache) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_createtable(L, 0, static_cast<int>(type.own.size()));
    for (const PbField& f : type.own) {
        const bool message = f.type == PbScalar::Message || f.type == PbScalar::Group;
        // Fields whose presence is written down have no default to show: they are absent.
        if (f.repeated || message || f.oneof >= 0 || (type.proto3 && f.presence)) continue;
        codec.PushName(f.nameSlot);
        PbPushFieldDefault(codec, f);
        lua_rawset(L, -3);
    }
    codec.PushName(type.nameSlot);
    lua_pushvalue(L, -2);
    lua_rawset(L, codec.defaultsCache);
}

}  // namespace rook::lua
