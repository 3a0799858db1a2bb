// pb.unpack with a format and bytes from the input: the first byte is the format's length,
// then the format, then three bytes for the extra arguments ('c' counts, '*' and '+'
// positions, as signed numbers), then the bytes to read. Anything gives values or a Lua
// error, never a crash; and a fixed-width value read packs back to the bytes it came from.

#include <lua.hpp>

#include <cstdlib>
#include <string>

#include "fuzz/FuzzLua.h"
#include "fuzz/FuzzTarget.h"
#include "lua/bind/modules/PbModule.h"

namespace {

lua_State* Environment() {
    static lua_State* L = [] {
        lua_State* state = rook::fuzz::ModuleState({{"pb", &rook::lua::OpenPb}});
        const char* setup = R"(
            local pb = require("pb")
            -- Fixed-width letters: their value packs back to exactly the bytes read (a varint
            -- may have been written longer than it needs, a float may be any NaN).
            local exact = { d = true, q = true, x = true, y = true, X = true, Y = true }
            function Unpack(fmt, a, b, c, bytes)
                local values = table.pack(pcall(pb.unpack, bytes, fmt, a, b, c))
                if not values[1] then return end
                if #fmt == 1 and exact[fmt] and values.n == 2 then
                    local again = pb.pack(fmt, values[2])
                    if again ~= bytes:sub(1, #again) then error("'" .. fmt .. "' does not pack back") end
                end
            end
        )";
        rook::fuzz::RunSetup(state, setup);
        return state;
    }();
    return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto input = rook::fuzz::Text(data, size);
    const std::size_t formatSize = size == 0 ? 0 : data[0] % 32;
    std::size_t at = size == 0 ? 0 : 1;
    const std::string_view format = input.substr(at, formatSize);
    at += format.size();
    lua_Integer extra[3] = {};
    for (auto& e : extra) e = at < size ? static_cast<signed char>(data[at++]) : 0;
    lua_State* L = Environment();
    lua_getglobal(L, "Unpack");
    lua_pushlstring(L, format.data(), format.size());
    for (const auto e : extra) lua_pushinteger(L, e);
    const std::string_view bytes = input.substr(at < size ? at : size);
    lua_pushlstring(L, bytes.data(), bytes.size());
    if (lua_pcall(L, 5, 0, 0) != LUA_OK) std::abort();
    lua_settop(L, 0);
    return 0;
}
