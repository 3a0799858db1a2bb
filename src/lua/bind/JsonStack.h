#pragma once
// JSON values for scripts: a parsed document reaches Lua as plain tables (objects keyed by
// name, arrays as 1-based sequences, JSON null as nil), and a table comes back as JSON. A
// table whose keys are exactly 1..n (n > 0) is an array; any other table is an object, so an
// empty table reads as {}.

#include <nlohmann/json.hpp>

#include "lua/bind/LuaStack.h"

namespace rook::lua {

template <>
struct Stack<nlohmann::json> {
    // Deeper than this is refused both ways: it guards the C stack against a table that
    // contains itself.
    static constexpr int kMaxDepth = 100;

    static bool Is(lua_State* L, int index) noexcept;
    static nlohmann::json Get(lua_State* L, int index);
    static void Push(lua_State* L, const nlohmann::json& value);
};

}  // namespace rook::lua
