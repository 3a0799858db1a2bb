#include "lua/bind/modules/PbWire.h"

#include <string>

#include "lua/bind/Callable.h"
#include "lua/bind/modules/PbWireFormat.h"

namespace rook::lua {

namespace {

std::string_view Format(lua_State* L, int index, const char* function) {
    if (lua_type(L, index) != LUA_TSTRING) {
        throw PbWireError("bad argument #" + std::to_string(index) + " to '" + function + "' (string expected, got " +
                          (lua_type(L, index) == LUA_TNONE ? "no value" : luaL_typename(L, index)) + ")");
    }
    std::size_t size = 0;
    const char* text = lua_tolstring(L, index, &size);
    return {text, size};
}

int Pack(lua_State* L) {
    return Protect(L, [L] {
        std::string out;
        wire::Pack(L, out, Format(L, 1, "pb.pack"), 2, "pb.pack");
        lua_pushlstring(L, out.data(), out.size());
        return 1;
    });
}

int Unpack(lua_State* L) {
    return Protect(L, [L] {
        const std::string_view data = wire::CheckData(L, 1, "pb.unpack");
        wire::Reader reader{data.data(), 0, data.size(), 0};
        return wire::Unpack(L, reader, Format(L, 2, "pb.unpack"), 3, "pb.unpack");
    });
}

int ToHex(lua_State* L) {
    return Protect(L, [L] {
        const std::string_view data = wire::CheckData(L, 1, "pb.tohex");
        std::size_t first = 0;
        std::size_t last = 0;
        wire::Range(L, 2, 3, data.size(), first, last, "pb.tohex");
        const std::string hex = wire::ToHex(data.substr(first, last - first));
        lua_pushlstring(L, hex.data(), hex.size());
        return 1;
    });
}

int FromHex(lua_State* L) {
    return Protect(L, [L] {
        const std::string_view text = wire::CheckData(L, 1, "pb.fromhex");
        std::string bytes;
        try {
            bytes = wire::FromHex(text);
        } catch (const PbWireError& e) {
            throw PbWireError(std::string("pb.fromhex: ") + e.what());
        }
        lua_pushlstring(L, bytes.data(), bytes.size());
        return 1;
    });
}

}  // namespace

int PbWirePack(lua_State* L) { return Pack(L); }
int PbWireUnpack(lua_State* L) { return Unpack(L); }

void AddPbWireFunctions(lua_State* L) {
    const luaL_Reg functions[] = {
        {"pack", Pack}, {"unpack", Unpack}, {"tohex", ToHex}, {"fromhex", FromHex}, {nullptr, nullptr}};
    luaL_setfuncs(L, functions, 0);
}

bool PbWireData(lua_State* L, int index, std::string_view& bytes) { return wire::DataArgument(L, index, bytes); }

}  // namespace rook::lua
