// Per-frame dispatch of Update to 10,000 script objects (the shape of the shell's per-object
// script behaviours): through the binding's LuaRef handles, against the same work done with
// raw Lua C API calls. One benchmark iteration is one frame. bench/luacall.sh prints the
// ratios; close to 1 means the handles add nothing that matters.
//
//   by name:   obj:Update() looked up on every call (LuaRef::CallMethod)
//   held:      Update looked up once per object, then called every frame (LuaRef::Call), as
//              the behaviours keep their function handles

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lua/bind/LuaEnv.h"

namespace {

using rook::lua::LuaEnv;
using rook::lua::LuaRef;

constexpr int kObjects = 10000;

constexpr const char* kScript = R"(
    local Behaviour = {}
    Behaviour.__index = Behaviour
    function Behaviour.New(id) return setmetatable({ id = id, ticks = 0 }, Behaviour) end
    function Behaviour:Update() self.ticks = self.ticks + 1 end
    local all = {}
    for i = 1, ... do all[i] = Behaviour.New(i) end
    return all
)";

// The message handler a careful raw caller installs too: the traceback on error.
int Traceback(lua_State* L) {
    luaL_traceback(L, L, lua_tostring(L, 1), 1);
    return 1;
}

[[noreturn]] void Fail(lua_State* L) {
    std::fprintf(stderr, "luacall_bench: %s\n", lua_tostring(L, -1));
    std::exit(1);
}

struct Scene {
    Scene() {
        LuaRef make = env.DoString(std::string("return function(...) ") + kScript + " end")[0];
        LuaRef all = make.Call<LuaRef>(kObjects);
        lua_State* L = env.state();
        for (int i = 1; i <= kObjects; ++i) {
            objects.push_back(all.Get<LuaRef>(i));
            updates.push_back(objects.back().Get<LuaRef>("Update"));
            objects.back().Push(L);
            rawObjects.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
            updates.back().Push(L);
            rawUpdates.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
        }
    }

    // What every object counted, so that no variant can skip its work unseen.
    long Ticks() {
        long sum = 0;
        for (const LuaRef& o : objects) sum += o.Get<long>("ticks");
        return sum;
    }

    LuaEnv env;
    std::vector<LuaRef> objects;
    std::vector<LuaRef> updates;
    std::vector<int> rawObjects;
    std::vector<int> rawUpdates;
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void RawByName(benchmark::State& state) {
    Scene& scene = TheScene();
    lua_State* L = scene.env.state();
    lua_pushcfunction(L, &Traceback);
    const int handler = lua_gettop(L);
    for (auto _ : state) {
        for (int ref : scene.rawObjects) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            lua_getfield(L, -1, "Update");
            lua_insert(L, -2);
            if (lua_pcall(L, 1, 0, handler) != LUA_OK) Fail(L);
        }
    }
    lua_settop(L, handler - 1);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void HandleByName(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        for (const LuaRef& object : scene.objects) object.CallMethod("Update");
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void RawHeld(benchmark::State& state) {
    Scene& scene = TheScene();
    lua_State* L = scene.env.state();
    lua_pushcfunction(L, &Traceback);
    const int handler = lua_gettop(L);
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, scene.rawUpdates[static_cast<std::size_t>(i)]);
            lua_rawgeti(L, LUA_REGISTRYINDEX, scene.rawObjects[static_cast<std::size_t>(i)]);
            if (lua_pcall(L, 1, 0, handler) != LUA_OK) Fail(L);
        }
    }
    lua_settop(L, handler - 1);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void HandleHeld(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            scene.updates[static_cast<std::size_t>(i)].Call(scene.objects[static_cast<std::size_t>(i)]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(RawByName)->Unit(benchmark::kMicrosecond);
BENCHMARK(HandleByName)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawHeld)->Unit(benchmark::kMicrosecond);
BENCHMARK(HandleHeld)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const long ticks = TheScene().Ticks();
    std::fprintf(stderr, "luacall_bench: %ld Update calls ran\n", ticks);
    return ticks > 0 ? 0 : 1;
}
