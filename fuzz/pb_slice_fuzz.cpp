// pb.slice reads driven by the input: the first byte is how many operation bytes follow, each
// picking an operation (low three bits: enter, enter a range, leave, unpack, level, result,
// the length, a position move) and its argument (the high bits); the rest is the data. Any
// sequence gives values or Lua errors, never a crash, and the slice keeps its own rules: its
// length never goes below zero or past the data, and a failed unpack leaves the position.

#include <lua.hpp>

#include <cstdlib>

#include "fuzz/FuzzLua.h"
#include "fuzz/FuzzTarget.h"
#include "lua/bind/modules/PbModule.h"
#include "lua/bind/modules/PbSlice.h"

namespace {

lua_State* Environment() {
    static lua_State* L = [] {
        lua_State* state =
            rook::fuzz::ModuleState({{"pb", &rook::lua::OpenPb}, {"pb.slice", &rook::lua::OpenPbSlice}});
        const char* setup = R"(
            local slice = require("pb.slice")
            local letters = "vdqscbfFijuxyIJUXY@"
            local function check(s, bytes)
                local n = #s
                if n < 0 or n > #bytes then error("slice length " .. n .. " outside the data") end
            end
            function Read(ops, bytes)
                local s = slice.new(bytes)
                for i = 1, #ops do
                    local op = ops:byte(i)
                    local kind, arg = op % 8, op // 8
                    if kind == 0 then
                        pcall(s.enter, s)
                    elseif kind == 1 then
                        pcall(s.enter, s, arg % 8 - 2, arg // 8 - 2)
                    elseif kind == 2 then
                        pcall(s.leave, s, arg % 4)
                    elseif kind == 3 then
                        local fmt = letters:sub(arg % #letters + 1, arg % #letters + 1)
                        local before = #s
                        if not pcall(s.unpack, s, fmt, 3) and #s ~= before then
                            error("a failed unpack of '" .. fmt .. "' moved the slice")
                        end
                    elseif kind == 4 then
                        pcall(s.level, s, arg - 16)
                    elseif kind == 5 then
                        local ok, r = pcall(s.result, s, arg % 8 - 4, arg // 8 - 2)
                        if ok and #r > #bytes then error("a result longer than the data") end
                    elseif kind == 6 then
                        pcall(s.unpack, s, "*", arg - 4)
                    else
                        pcall(s.unpack, s, "+", arg - 16)
                    end
                    check(s, bytes)
                end
                s:reset()
                if #s ~= 0 then error("a reset slice is not empty") end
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
    const std::size_t count = size == 0 ? 0 : data[0];
    const std::string_view ops = input.substr(size == 0 ? 0 : 1, count);
    const std::string_view bytes = input.substr(size == 0 ? 0 : 1 + ops.size());
    lua_State* L = Environment();
    lua_getglobal(L, "Read");
    lua_pushlstring(L, ops.data(), ops.size());
    lua_pushlstring(L, bytes.data(), bytes.size());
    if (lua_pcall(L, 2, 0, 0) != LUA_OK) std::abort();
    lua_settop(L, 0);
    return 0;
}
