#include "lua/bind/modules/PbConv.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "lua/bind/Callable.h"
#include "lua/bind/modules/PbWireFormat.h"

namespace rook::lua {

namespace {

using Convert = lua_Integer (*)(lua_Integer);

// These functions exist to reinterpret bits, so wider values are cut to 32 bits on purpose.
lua_Integer Int32(lua_Integer v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
lua_Integer Uint32(lua_Integer v) { return static_cast<std::uint32_t>(v); }
lua_Integer EncodeSint32(lua_Integer v) {
    return wire::EncodeZigZag32(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
}
lua_Integer DecodeSint32(lua_Integer v) { return wire::DecodeZigZag32(static_cast<std::uint32_t>(v)); }
lua_Integer EncodeSint64(lua_Integer v) { return static_cast<lua_Integer>(wire::EncodeZigZag64(v)); }
lua_Integer DecodeSint64(lua_Integer v) { return wire::DecodeZigZag64(static_cast<std::uint64_t>(v)); }

// Upvalue 1: the function's name for messages.
template <Convert convert>
int Integer(lua_State* L) {
    return Protect(L, [L] {
        lua_pushinteger(L, convert(wire::CheckInteger(L, 1, lua_tostring(L, lua_upvalueindex(1)))));
        return 1;
    });
}

lua_Number CheckNumber(lua_State* L, const char* function) {
    int ok = 0;
    const lua_Number n = lua_tonumberx(L, 1, &ok);
    if (!ok) {
        throw PbWireError(std::string("bad argument #1 to '") + function + "' (number expected, got " +
                          (lua_type(L, 1) == LUA_TNONE ? "no value" : luaL_typename(L, 1)) + ")");
    }
    return n;
}

int EncodeFloat(lua_State* L) {
    return Protect(L, [L] {
        const auto f = static_cast<float>(CheckNumber(L, "conv.encode_float"));
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        lua_pushinteger(L, bits);
        return 1;
    });
}

int DecodeFloat(lua_State* L) {
    return Protect(L, [L] {
        const auto bits = static_cast<std::uint32_t>(wire::CheckInteger(L, 1, "conv.decode_float"));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        lua_pushnumber(L, static_cast<lua_Number>(f));
        return 1;
    });
}

int EncodeDouble(lua_State* L) {
    return Protect(L, [L] {
        const auto d = static_cast<double>(CheckNumber(L, "conv.encode_double"));
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        lua_pushinteger(L, static_cast<lua_Integer>(bits));
        return 1;
    });
}

int DecodeDouble(lua_State* L) {
    return Protect(L, [L] {
        const auto bits = static_cast<std::uint64_t>(wire::CheckInteger(L, 1, "conv.decode_double"));
        double d;
        std::memcpy(&d, &bits, sizeof d);
        lua_pushnumber(L, static_cast<lua_Number>(d));
        return 1;
    });
}

}  // namespace

int OpenPbConv(lua_State* L) {
    const luaL_Reg integers[] = {{"encode_int32", Integer<Int32>},         {"decode_int32", Integer<Int32>},
                                 {"encode_uint32", Integer<Uint32>},       {"decode_uint32", Integer<Uint32>},
                                 {"encode_sint32", Integer<EncodeSint32>}, {"decode_sint32", Integer<DecodeSint32>},
                                 {"encode_sint64", Integer<EncodeSint64>}, {"decode_sint64", Integer<DecodeSint64>}};
    const luaL_Reg numbers[] = {{"encode_float", EncodeFloat},
                                {"decode_float", DecodeFloat},
                                {"encode_double", EncodeDouble},
                                {"decode_double", DecodeDouble},
                                {nullptr, nullptr}};
    luaL_newlib(L, numbers);
    for (const luaL_Reg& f : integers) {
        lua_pushfstring(L, "conv.%s", f.name);
        lua_pushcclosure(L, f.func, 1);
        lua_setfield(L, -2, f.name);
    }
    return 1;
}

}  // namespace rook::lua
