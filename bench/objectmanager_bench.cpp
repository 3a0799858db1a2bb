// The object manager on 100,000 objects of one template: CreateOrGetObj / RecycleObj cycles
// through the idle list (the cost per operation), and one destroy pass over 100,000 idle
// objects whose destroy time has come (its time, and that it destroys no more than its
// budget of 60). Prints one line per figure.
//
//   objectmanager_bench [objects]

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "objects/ObjectManager.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/device/Platform.h"
#include "platform/engine/time/Engine.h"
#include "platform/engine/time/Time.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr/ResMgr.h"
#include "util/Log.h"
#include "util/Util/Util.h"
#include "BenchBundles.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using rook::ObjectManager;

using rook::bench::Put;
using rook::bench::ReadAll;
using rook::bench::WriteBundle;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    const fs::path root = fs::temp_directory_path() / ("rook-objects-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    Put(root / "content" / "version.txt", "1.0.0");
    Put(root / "content" / "stage", "ChinaQA");
    WriteBundle(root, "ui/units", {{"marker.prefab", R"({"name": "Marker", "children": [{"name": "Flag"}]})"}});
    WriteBundle(root, "Android", {{"AssetBundleManifest.manifest", R"({"ui/units": []})"}});
    WriteBundle(root, "confs", {{"bundle.txt", R"([{"Dir": "Assets/BundleResources/ui", "Strategy": 1, "MD5": false}])"}});
    rook::Log::LogLevel = rook::LogLevel::Error;
    rook::engine::Console::SetWriter([](rook::engine::LogType, std::string_view) {});
    rook::engine::Engine::SetClockMode(rook::engine::ClockMode::Virtual);
    rook::engine::Platform::Set(rook::engine::RuntimePlatform::Android);
    rook::engine::Platform::SetInAppPath((root / "content").string());
    rook::engine::Platform::SetPersistentDataPath((root / "doc").string());
    rook::KResourceModule::Instance(false);
    rook::ResMgr::SetFileSearchStrategy();
    rook::ResMgr::PreloadManifest();

    auto& m = ObjectManager::Instance();
    m.Init();
    const std::string prefab = "ui/units/marker.prefab";
    std::vector<int> ids(static_cast<std::size_t>(n));
    auto t0 = Clock::now();
    for (auto& id : ids) id = m.CreateOrGetObj(prefab);
    auto t1 = Clock::now();
    for (int id : ids) m.RecycleObj(id, 0, true);
    auto t2 = Clock::now();
    // Cycles through the idle list: every id comes back and goes again.
    const int rounds = 3;
    for (int r = 0; r < rounds; ++r) {
        for (auto& id : ids) id = m.CreateOrGetObj(prefab);
        for (int id : ids) m.RecycleObj(id, 0, true);
    }
    auto t3 = Clock::now();
    std::printf("instantiate     %10.0f ns per object (%d new objects)\n", Seconds(t0, t1) * 1e9 / n, n);
    std::printf("recycle         %10.0f ns per call\n", Seconds(t1, t2) * 1e9 / n);
    std::printf("reuse cycle     %10.0f ns per call (CreateOrGetObj + RecycleObj, %d rounds)\n",
                Seconds(t2, t3) * 1e9 / (2.0 * rounds * n), rounds);

    // The destroy time is the last recycle second + 8: run the clock past it.
    while (rook::engine::Time::timeAsDouble() < 9.5) rook::engine::Engine::Frame();
    int before = 0;
    for (int id : ids) before += m.GetObjData(id) != nullptr;
    auto t4 = Clock::now();
    m.CheckWaitDestroy();
    auto t5 = Clock::now();
    int after = 0;
    for (int id : ids) after += m.GetObjData(id) != nullptr;
    std::printf("destroy pass    %10.1f us, destroyed %d of %d idle objects (budget %d)\n", Seconds(t4, t5) * 1e6,
                before - after, before, ObjectManager::DestoryCount);
    auto t6 = Clock::now();
    m.CheckWaitDestroy();
    auto t7 = Clock::now();
    int overflow = 0;
    for (int id : ids) overflow += m.GetObjData(id) != nullptr;
    std::printf("overflow pass   %10.1f us, destroyed %d\n", Seconds(t6, t7) * 1e6, after - overflow);

    m.DestroyAll();
    rook::ResMgr::DisposeAll();
    rook::engine::Engine::Shutdown();
    fs::remove_all(root);
    return before - after <= ObjectManager::DestoryCount ? 0 : 1;
}
