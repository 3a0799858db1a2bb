// Per-frame dispatch of Update to 10,000 script behaviours through the engine's frame loop,
// against a loop of raw Lua C API calls doing the same work (one protected call per object of
// a function held in the registry). Frames of the two alternate; prints the median frame time
// of each and their ratio.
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
#include "platform/engine/device/Console.h"
#include "platform/engine/time/Engine.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Lifecycle.h"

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
class RawLoop {
public:
    RawLoop() : L(luaL_newstate()) {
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
        fn = luaL_ref(L, LUA_REGISTRYINDEX);
        selves.resize(kObjects);
        for (int i = 0; i < kObjects; ++i) {
            lua_rawgeti(L, -1, i + 1);
            selves[static_cast<size_t>(i)] = luaL_ref(L, LUA_REGISTRYINDEX);
        }
        lua_pop(L, 1);
    }
    ~RawLoop() { lua_close(L); }
    void Frame() {
        for (int self : selves) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
            lua_rawgeti(L, LUA_REGISTRYINDEX, self);
            if (lua_pcall(L, 1, 0, 0) != LUA_OK) std::exit(1);
        }
    }

private:
    lua_State* L;
    int fn = LUA_NOREF;
    std::vector<int> selves;
};

void SetUpBehaviours() {
    using namespace rook;
    engine::Engine::SetClockMode(engine::ClockMode::Virtual);
    LuaModule::Instance().luaEnv().DoString(kModule, "bench");
    for (int i = 0; i < kObjects; ++i) LuaBehaviour::AddLuaComponent(engine::GameObject::Create("b"), "bench/behaviour");
    engine::Engine::Frame();  // Start runs before the first Update
}

template <class F>
double Time(F&& frame) {
    auto t0 = Clock::now();
    frame();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    rook::engine::Console::SetWriter([](rook::engine::LogType, std::string_view) {});
    RawLoop rawLoop;
    SetUpBehaviours();
    // Alternating frames, so both see the same machine load.
    using rook::engine::Lifecycle;
    std::vector<double> rawTimes, updateTimes, frameTimes;
    for (int f = 0; f < frames; ++f) {
        rawTimes.push_back(Time([&] { rawLoop.Frame(); }));
        updateTimes.push_back(Time([] { Lifecycle::Broadcast(Lifecycle::Step::Update); }));
        frameTimes.push_back(Time([] { rook::engine::Engine::Frame(); }));
    }
    const double raw = Median(rawTimes);
    const double update = Median(updateTimes);
    const double frame = Median(frameTimes);
    std::printf("Update to %d objects, median of %d frames\n", kObjects, frames);
    std::printf("raw C API     %8.3f ms\n", raw);
    std::printf("Update        %8.3f ms   (the engine's Update step to every behaviour)\n", update);
    std::printf("whole frame   %8.3f ms   (also LateUpdate with the release clock, routines, timers)\n", frame);
    std::printf("ratio         %8.2f   (Update step / raw)\n", update / raw);
    std::printf("frame ratio   %8.2f\n", frame / raw);
    std::fflush(stdout);
    // The process ends here: tearing down 10,000 scene roots is not what is measured.
    std::_Exit(0);
}
