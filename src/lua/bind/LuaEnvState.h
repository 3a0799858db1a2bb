#pragma once
// What an environment shares with every handle into it, and with the Lua state itself, which
// keeps it until closed (its objects' finalizers use the native memory account). The
// environment clears `L` before it closes the Lua state, so a handle that outlives it finds it
// gone and lets go without touching Lua.

#include <lua.hpp>

#include <memory>

#include "lua/bind/NativeMemory.h"

namespace rook::lua {

struct LuaEnvState : std::enable_shared_from_this<LuaEnvState> {
    lua_State* L = nullptr;  // the main thread; null once the environment is disposed
    NativeMemory native;     // bytes its script objects keep alive natively

    // The state of the environment that `L` (any of its threads) belongs to. Kept in Lua's
    // per-thread extra space, which new threads copy from the main thread.
    static LuaEnvState* Of(lua_State* L) noexcept { return *static_cast<LuaEnvState**>(lua_getextraspace(L)); }
    static void Attach(lua_State* L, LuaEnvState* state) noexcept {
        *static_cast<LuaEnvState**>(lua_getextraspace(L)) = state;
    }
};

}  // namespace rook::lua
