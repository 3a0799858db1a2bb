#pragma once
// Native bytes that script objects keep alive, made debt of Lua's collector. Lua only counts
// its own blocks, so a userdata of 60 bytes holding a 32 MB buffer looks small and a script
// that drops many of them holds gigabytes until a collection comes by chance. Each
// environment keeps one account: the bytes its objects hold are added to the collector's
// debt (LUA_GCSTEP), which makes it work as if Lua had allocated them, and collecting an
// object's userdata frees them. docs/lua-binding.md says why it is done this way.

#include <lua.hpp>

#include <cstddef>

namespace rook::lua {

class NativeMemory {
public:
    // Amounts below this wait for more, so small objects only add to a counter.
    static constexpr std::size_t kStepBytes = 16 * 1024;
    // A generational collector takes the debt as minor collections only, which never free an
    // object that grew old before it was dropped. So when this much (plus twice Lua's own
    // heap) has been charged without the collector finishing a cycle, a full collection runs.
    static constexpr std::size_t kFullCollectionBytes = 64 * 1024 * 1024;

    // The account of the environment that L belongs to.
    static NativeMemory& Of(lua_State* L) noexcept;

    // Objects of the environment hold `bytes` more. May run the collector, as an allocation
    // may; only while it runs (not when a script stopped it, nor inside a finalizer or while
    // the state closes: then the debt waits for the next charge).
    void Charge(lua_State* L, std::size_t bytes);
    // Objects hold `bytes` fewer (shrunk, or their userdata collected). Never runs anything.
    void Release(std::size_t bytes) noexcept;

    // Bytes charged by objects whose userdata is not collected yet.
    std::size_t live() const noexcept { return live_; }

private:
    std::size_t live_ = 0;
    std::size_t pending_ = 0;     // charged, not yet given to the collector
    std::size_t sinceCycle_ = 0;  // given to the collector since it last finished a cycle
};

}  // namespace rook::lua
