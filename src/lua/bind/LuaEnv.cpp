#include "lua/bind/LuaEnv.h"

#include <new>
#include <stdexcept>
#include <utility>

#include "lua/bind/Callable.h"
#include "lua/bind/ObjectBox.h"
#include "lua/bind/ScriptFace.h"

namespace rook::lua {

namespace {

struct LoaderBox {
    LuaEnv::Loader loader;
};

int CollectLoader(lua_State* L) {
    static_cast<LoaderBox*>(lua_touserdata(L, 1))->~LoaderBox();
    return 0;
}

// The searcher protocol of package.searchers: the compiled chunk and its name, or a line
// for require's "module not found" message.
int RunLoader(lua_State* L, const LuaEnv::Loader& loader, std::string name) {
    std::optional<std::string> chunk;
    try {
        chunk = loader(name);
    } catch (const std::exception& e) {
        throw std::runtime_error("the loader failed on module '" + name + "': " + e.what());
    }
    if (!chunk) {
        lua_pushfstring(L, "no module '%s' in the script loader", lua_tostring(L, 1));
        return 1;
    }
    const std::string chunkName = "@" + name;
    if (luaL_loadbufferx(L, chunk->data(), chunk->size(), chunkName.c_str(), "t") != LUA_OK) {
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        throw LuaError("error loading module '" + name + "': " + message);
    }
    lua_pushlstring(L, name.data(), name.size());
    return 2;
}

int Searcher(lua_State* L) {
    const auto* box = static_cast<const LoaderBox*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (lua_type(L, 1) != LUA_TSTRING) return 0;
    return Protect(L, [L, box] { return RunLoader(L, box->loader, lua_tostring(L, 1)); });
}

// Keeps the environment's shared state alive as long as the Lua state is: the finalizers of
// its objects give their native memory back to the account kept there, even when the
// environment had to leave the state open to the code running in it. Made first, it is
// finalized last when the state closes.
struct StateKeeper {
    std::shared_ptr<LuaEnvState> state;
};

const char kKeeperKey = 0;

int CollectKeeper(lua_State* L) {
    static_cast<StateKeeper*>(lua_touserdata(L, 1))->~StateKeeper();
    return 0;
}

void Keep(lua_State* L, const std::shared_ptr<LuaEnvState>& state) {
    new (lua_newuserdatauv(L, sizeof(StateKeeper), 0)) StateKeeper{state};
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &CollectKeeper);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kKeeperKey);
}

int IsNullFunction(lua_State* L) {
    lua_pushboolean(L, box::IsNull(L, 1));
    return 1;
}

// Whether a function is active on the main thread: a call from native code, a coroutine
// it resumed, a finalizer.
bool Running(lua_State* L) {
    lua_Debug ar;
    return lua_getstack(L, 0, &ar) != 0;
}

// Pushes package[field]; a state without the package library is a std::logic_error.
void PushPackageField(lua_State* L, const char* field) {
    lua_pushglobaltable(L);
    lua_pushliteral(L, "package");
    if (lua_rawget(L, -2) != LUA_TTABLE || lua_getfield(L, -1, field) != LUA_TTABLE) {
        lua_pop(L, 3);
        throw std::logic_error(std::string("the Lua environment has no package.") + field);
    }
    lua_replace(L, -3);
    lua_pop(L, 1);
}

}  // namespace

LuaEnv::LuaEnv() : state_(std::make_shared<LuaEnvState>()) {
    lua_State* L = luaL_newstate();
    if (!L) throw std::bad_alloc();
    state_->L = L;
    LuaEnvState::Attach(L, state_.get());
    try {
        Keep(L, state_);
        luaL_openlibs(L);
        lua_pushcfunction(L, &IsNullFunction);
        lua_setglobal(L, "IsNull");
        ScriptFace::InstallAll(*this);
    } catch (...) {
        state_->L = nullptr;
        lua_close(L);
        throw;
    }
}

LuaEnv::~LuaEnv() {
    if (state_->L && Running(state_->L)) {
        state_->L = nullptr;
        return;
    }
    Dispose();
}

void LuaEnv::Dispose() {
    lua_State* L = state_->L;
    if (!L) return;
    if (Running(L)) throw std::logic_error("the Lua environment cannot be disposed while Lua code runs in it");
    // Handles see the environment gone before any finalizer can release one of them.
    state_->L = nullptr;
    lua_close(L);
}

lua_State* LuaEnv::state() const {
    if (!state_->L) throw LuaError("the Lua environment has been disposed");
    return state_->L;
}

void LuaEnv::AddLoader(Loader loader) {
    lua_State* L = state();
    lua_checkstack(L, 6);
    StackGuard guard(L);
    PushPackageField(L, "searchers");
    const int searchers = lua_gettop(L);
    void* memory = lua_newuserdatauv(L, sizeof(LoaderBox), 0);
    new (memory) LoaderBox{std::move(loader)};
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &CollectLoader);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, &Searcher, 1);
    // After the preload searcher and the loaders added before.
    const auto position = static_cast<lua_Integer>(2 + loaders_);
    for (auto i = static_cast<lua_Integer>(lua_rawlen(L, searchers)); i >= position; --i) {
        lua_rawgeti(L, searchers, i);
        lua_rawseti(L, searchers, i + 1);
    }
    lua_rawseti(L, searchers, position);
    ++loaders_;
}

void LuaEnv::RegisterModule(std::string_view name, lua_CFunction open) {
    lua_State* L = state();
    lua_checkstack(L, 4);
    StackGuard guard(L);
    PushPackageField(L, "preload");
    lua_pushlstring(L, name.data(), name.size());
    lua_pushcfunction(L, open);
    lua_rawset(L, -3);
}

std::vector<LuaRef> LuaEnv::DoString(std::string_view chunk, std::string_view chunkName) {
    lua_State* L = state();
    lua_checkstack(L, 4);
    StackGuard guard(L);
    lua_pushcfunction(L, &detail::Traceback);
    const std::string name(chunkName);
    if (luaL_loadbufferx(L, chunk.data(), chunk.size(), name.c_str(), "t") != LUA_OK) {
        throw LuaError(lua_tostring(L, -1));
    }
    detail::PCall(L, 0, LUA_MULTRET, guard.top() + 1);
    return detail::Results<std::vector<LuaRef>>::Take(L, guard.top() + 2);
}

LuaRef LuaEnv::Require(std::string_view name) {
    lua_State* L = state();
    lua_checkstack(L, 4);
    StackGuard guard(L);
    lua_pushcfunction(L, &detail::Traceback);
    lua_pushglobaltable(L);
    lua_pushliteral(L, "require");
    lua_rawget(L, -2);
    lua_remove(L, -2);
    lua_pushlstring(L, name.data(), name.size());
    detail::PCall(L, 1, 1, guard.top() + 1);
    return LuaRef(L, -1);
}

LuaRef LuaEnv::Global(std::string_view name) const {
    lua_State* L = state();
    lua_checkstack(L, 8);
    StackGuard guard(L);
    lua_pushglobaltable(L);
    lua_pushlstring(L, name.data(), name.size());
    detail::GetField(L);
    return LuaRef(L, -1);
}

LuaRef LuaEnv::NewTable() {
    lua_State* L = state();
    lua_checkstack(L, 1);
    StackGuard guard(L);
    lua_newtable(L);
    return LuaRef(L, -1);
}

void LuaEnv::CollectGarbage() { lua_gc(state(), LUA_GCCOLLECT); }

std::size_t LuaEnv::MemoryInUse() const {
    lua_State* L = state();
    return static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNT)) * 1024 + static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNTB));
}

std::size_t LuaEnv::NativeMemoryInUse() const {
    state();  // throws once disposed, as MemoryInUse does
    return state_->native.live();
}

}  // namespace rook::lua
