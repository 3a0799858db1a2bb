#include "lua/bind/modules/PbUnsafe.h"

#include <string>

#include "lua/bind/Callable.h"
#include "lua/bind/modules/PbWireFormat.h"

namespace rook::lua {

namespace {

[[noreturn]] void RefuseAddress(const char* function) {
    throw PbWireError(
        std::string(function) +
        ": raw memory addresses are refused (they cannot be checked); pass a string, pb.Slice or pb.Buffer");
}

int Decode(lua_State* L) {
    return Protect(L, [L] {
        if (lua_type(L, 2) == LUA_TLIGHTUSERDATA) RefuseAddress("unsafe.decode");
        const std::string_view data = wire::CheckData(L, 2, "unsafe.decode");
        const lua_Integer length = wire::CheckInteger(L, 3, "unsafe.decode");
        if (length < 0 || static_cast<lua_Unsigned>(length) > data.size()) {
            throw PbWireError("bad argument #3 to 'unsafe.decode' (length " + std::to_string(length) + " outside the " +
                              std::to_string(data.size()) + " bytes of the data)");
        }
        // Through require("pb").decode, so the codec decides everything about the message.
        lua_settop(L, 3);
        lua_getglobal(L, "require");
        lua_pushliteral(L, "pb");
        if (lua_pcall(L, 1, 1, 0) != LUA_OK)
            throw LuaError(lua_tostring(L, -1) ? lua_tostring(L, -1) : "require 'pb' failed");
        lua_getfield(L, -1, "decode");
        lua_pushvalue(L, 1);
        lua_pushlstring(L, data.data(), static_cast<std::size_t>(length));
        if (lua_pcall(L, 2, 1, 0) != LUA_OK)
            throw LuaError(lua_tostring(L, -1) ? lua_tostring(L, -1) : "pb.decode failed");
        return 1;
    });
}

int ToUserdata(lua_State* L) {
    return Protect(L, [L] {
        const std::string_view data = wire::CheckData(L, 1, "unsafe.touserdata");
        lua_pushlightuserdata(L, const_cast<char*>(data.data()));
        lua_pushinteger(L, static_cast<lua_Integer>(data.size()));
        return 2;
    });
}

}  // namespace

int OpenPbUnsafe(lua_State* L) {
    const luaL_Reg functions[] = {{"decode", Decode}, {"touserdata", ToUserdata}, {nullptr, nullptr}};
    luaL_newlib(L, functions);
    return 1;
}

}  // namespace rook::lua
