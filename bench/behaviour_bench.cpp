// Per-frame dispatch of Update to 10,000 script behaviours through the engine's frame loop,
// against a loop of raw Lua C API calls doing the same work (one protected call per object of
// a function held in the registry). Prints the median frame time of each and their ratio.
//
//   behaviour_bench [frames]

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lua/LuaBehaviour.h"
#include "lua/LuaModule.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace {

constexpr int kObjects = 10000;

constexpr const char* kModule = R"(
    package.preload["bench/behaviour"] = function()
        local Behaviour = {}
        Behaviour.__index = Behaviour
        function Behaviour.New(target) return setmetatable({ ticks = 0 }, Behaviour) end
        function Behaviour:Update() self.ticks = self.ticks + 1 end
        return Behaviour
    end
)";

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The same objects and the same Update, called from a plain loop over registry references.
double RawFrames(int frames) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    const char* make = R"(
        local B = {} B.__index = B
        function B:Update() self.ticks = self.ticks + 1 end
        local all = {}
        for i = 1, ... do all[i] = setmetatable({ ticks = 0 }, B) end
        return all, B.Update
    )";
    if (luaL_loadstring(L, make) != LUA_OK) std::exit(1);
    lua_pushinteger(L, kObjects);
    if (lua_pcall(L, 1, 2, 0) != LUA_OK) std::exit(1);
    const int fn = luaL_ref(L, LUA_REGISTRYINDEX);
    std::vector<int> selves(kObjects);
    for (int i = 0; i < kObjects; ++i) {
        lua_rawgeti(L, -1, i + 1);
        selves[static_cast<size_t>(i)] = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_pop(L, 1);
    std::vector<double> times;
    for (int f = 0; f < frames; ++f) {
        auto t0 = Clock::now();
        for (int self : selves) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
            lua_rawgeti(L, LUA_REGISTRYINDEX, self);
            if (lua_pcall(L, 1, 0, 0) != LUA_OK) std::exit(1);
        }
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    lua_close(L);
    return Median(times);
}

double BehaviourFrames(int frames) {
    using namespace rook;
    engine::Engine::SetClockMode(engine::ClockMode::Virtual);
    LuaModule::Instance().luaEnv().DoString(kModule, "bench");
    for (int i = 0; i < kObjects; ++i) LuaBehaviour::AddLuaComponent(engine::GameObject::Create("b"), "bench/behaviour");
    engine::Engine::Frame();  // Start runs before the first Update
    std::vector<double> times;
    for (int f = 0; f < frames; ++f) {
        auto t0 = Clock::now();
        engine::Engine::Frame();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    engine::Engine::Shutdown();
    return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    rook::engine::Console::SetWriter([](rook::engine::LogType, std::string_view) {});
    const double raw = RawFrames(frames);
    const double behaviours = BehaviourFrames(frames);
    std::printf("Update to %d objects, median of %d frames\n", kObjects, frames);
    std::printf("raw C API     %8.3f ms\n", raw);
    std::printf("behaviours    %8.3f ms   (a whole engine frame)\n", behaviours);
    std::printf("ratio         %8.2f\n", behaviours / raw);
    return 0;
}
