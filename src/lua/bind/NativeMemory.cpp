#include "lua/bind/NativeMemory.h"

#include <algorithm>
#include <climits>

#include "lua/bind/LuaEnvState.h"

namespace rook::lua {

NativeMemory& NativeMemory::Of(lua_State* L) noexcept { return LuaEnvState::Of(L)->native; }

void NativeMemory::Charge(lua_State* L, std::size_t bytes) {
    live_ += bytes;
    pending_ += bytes;
    if (pending_ < kStepBytes) return;
    // An explicit step runs even a collector the script stopped; inside a finalizer or while
    // the state closes, lua_gc answers -1 and does nothing.
    if (lua_gc(L, LUA_GCISRUNNING) != 1) return;
    const std::size_t kbytes = std::min<std::size_t>(pending_ / 1024, INT_MAX);
    pending_ -= kbytes * 1024;
    sinceCycle_ += kbytes * 1024;
    // It adds to the collector's own debt: a collector resting between cycles uses up its
    // pause first. The answer is 1 when the step finished a cycle.
    if (lua_gc(L, LUA_GCSTEP, static_cast<int>(kbytes)) == 1) {
        sinceCycle_ = 0;
        return;
    }
    const auto heap = static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNT)) * 1024;
    if (sinceCycle_ > kFullCollectionBytes + 2 * heap && live_ > kFullCollectionBytes) {
        lua_gc(L, LUA_GCCOLLECT);
        sinceCycle_ = 0;
    }
}

void NativeMemory::Release(std::size_t bytes) noexcept {
    live_ -= std::min(bytes, live_);
    // Bytes gone before the collector heard of them are no debt any more.
    pending_ -= std::min(bytes, pending_);
}

}  // namespace rook::lua
