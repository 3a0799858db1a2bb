#pragma once
// One Lua environment: a Lua 5.4 state with the standard libraries, the global IsNull, and
// every registered script face (ScriptFace.h). It adds script loaders that `require`
// consults, registers built-in modules by name, runs chunks and hands out LuaRef handles.
// Disposing it (or destroying it) closes the state; handles still held are orphaned and can
// be dropped safely afterwards. Main thread only.

#include <lua.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lua/bind/Callable.h"
#include "lua/bind/LuaEnvState.h"
#include "lua/bind/LuaRef.h"
#include "lua/bind/LuaStack.h"

namespace rook::lua {

class LuaEnv {
public:
    // Answers the chunk for a module name, or nothing when it has none. The name may be
    // rewritten; the result is that chunk's name in messages ("@" + name).
    using Loader = std::function<std::optional<std::string>(std::string& name)>;

    LuaEnv();
    // Disposes. Should Lua code still be running in it, the state is left to that code and
    // never closed (a leak, not a crash); its handles are orphaned all the same.
    ~LuaEnv();
    LuaEnv(const LuaEnv&) = delete;
    LuaEnv& operator=(const LuaEnv&) = delete;

    // Closes the Lua state; idempotent. Refused (std::logic_error) while Lua code runs in it,
    // from a bound call for example: the caller must let that code return first.
    void Dispose();
    bool disposed() const noexcept { return !state_->L; }
    // The main thread; throws LuaError once disposed.
    lua_State* state() const;

    // Loaders run in the order added, after the built-in modules and before Lua's own
    // searchers of package.path and package.cpath. A loader that throws fails the require.
    void AddLoader(Loader loader);
    // `require(name)` answers what `open` returns, as for Lua's own C modules.
    void RegisterModule(std::string_view name, lua_CFunction open);

    // Runs a chunk of Lua text (binary chunks are refused: Lua does not verify them) and
    // answers its return values. `chunkName` appears in messages; "@file.lua" reads as a file.
    // A chunk that does not compile or raises an error throws LuaError.
    std::vector<LuaRef> DoString(std::string_view chunk, std::string_view chunkName = "chunk");
    // require(name).
    LuaRef Require(std::string_view name);

    LuaRef Global(std::string_view name) const;
    template <class T>
    void SetGlobal(std::string_view name, const T& value);
    LuaRef NewTable();
    // A handle to a C++ value turned into a Lua value.
    template <class T>
    LuaRef MakeRef(const T& value);

    void CollectGarbage();
    std::size_t MemoryInUse() const;
    // Native bytes held by the objects whose userdata the collector has not freed yet, as far
    // as their classes report them (ClassBuilder::NativeBytes).
    std::size_t NativeMemoryInUse() const;

private:
    std::shared_ptr<LuaEnvState> state_;
    int loaders_ = 0;
};

template <class T>
void LuaEnv::SetGlobal(std::string_view name, const T& value) {
    lua_State* L = state();
    lua_checkstack(L, 8);
    StackGuard guard(L);
    lua_pushglobaltable(L);
    lua_pushlstring(L, name.data(), name.size());
    lua::Push(L, value);
    detail::SetField(L);
}

template <class T>
LuaRef LuaEnv::MakeRef(const T& value) {
    lua_State* L = state();
    lua_checkstack(L, 2);
    StackGuard guard(L);
    lua::Push(L, value);
    return LuaRef(L, -1);
}

}  // namespace rook::lua
