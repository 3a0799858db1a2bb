// The resource manager's two hot roads: GetAsset of an asset the registry holds already, and a
// first GetAsset that opens a bundle with its dependencies (the release that closes them again
// is not timed). The bundles are written once into a temporary in-app folder.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/engine/device/Platform.h"
#include "platform/engine/assets/TextAsset.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr/ResMgr.h"
#include "util/Log.h"
#include "util/Util/Util.h"
#include "BenchBundles.h"

namespace {

namespace fs = std::filesystem;
using rook::ResMgr;
using rook::Util;

using rook::bench::Put;
using rook::bench::ReadAll;
using rook::bench::WriteBundle;

// ui/main needs ui/dep0 .. ui/dep7, each of which needs ui/base.
struct Content {
    Content() {
        root = fs::temp_directory_path() / ("rook-resmgr-bench-" + std::to_string(::getpid()));
        fs::remove_all(root);
        Put(root / "content" / "version.txt", "1.0.0");
        Put(root / "content" / "stage", "ChinaQA");
        std::string manifest = R"({"ui/base": [], "ui/main": [)";
        WriteBundle(root, "ui/base", {{"base.txt", "base"}});
        for (int i = 0; i < 8; ++i) {
            const std::string dep = "ui/dep" + std::to_string(i);
            WriteBundle(root, dep, {{"d.txt", std::string(4096, 'd')}});
            manifest += (i ? ", \"" : "\"") + dep + "\"";
            manifest.insert(1, "\"" + dep + "\": [\"ui/base\"], ");
        }
        manifest += "]}";
        WriteBundle(root, "ui/main", {{"main.txt", std::string(4096, 'm')}});
        WriteBundle(root, "Android", {{"AssetBundleManifest.manifest", manifest}});
        WriteBundle(root, "confs",
                    {{"bundle.txt", R"([{"Dir": "Assets/BundleResources/ui", "Strategy": 1, "MD5": false}])"}});

        rook::Log::LogLevel = rook::LogLevel::Error;
        rook::engine::Platform::Set(rook::engine::RuntimePlatform::Android);
        rook::engine::Platform::SetInAppPath((root / "content").string());
        rook::engine::Platform::SetPersistentDataPath((root / "doc").string());
        rook::KResourceModule::Instance(false);
        ResMgr::SetFileSearchStrategy();
        ResMgr::PreloadManifest();
    }
    ~Content() {
        ResMgr::DisposeAll();
        fs::remove_all(root);
    }
    fs::path root;
};

Content& Shared() {
    static Content content;
    return content;
}

void BM_GetAssetRegistered(benchmark::State& state) {
    Shared();
    auto& res = ResMgr::Instance();
    auto first = res.GetAsset<rook::engine::TextAsset>("ui/main/main.txt");
    if (!first) state.SkipWithError("the bench content did not load");
    for (auto _ : state) benchmark::DoNotOptimize(res.GetAsset<rook::engine::TextAsset>("ui/main/main.txt"));
    // Every hit counted once more: give the counts back so the bundle closes.
    ResMgr::UnloadBundle("ui/main");
}
BENCHMARK(BM_GetAssetRegistered);

void BM_FirstOpenWithDependencies(benchmark::State& state) {
    Shared();
    auto& res = ResMgr::Instance();
    for (auto _ : state) {
        auto asset = res.GetAsset<rook::engine::TextAsset>("ui/main/main.txt");
        if (!asset) {
            state.SkipWithError("the bench content did not load");
            break;
        }
        state.PauseTiming();
        if (ResMgr::GetHeldDependencies().at("ui/main").size() != 9) state.SkipWithError("dependencies not held");
        res.Release(asset);  // closes ui/main and its nine dependencies
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstOpenWithDependencies);

}  // namespace

BENCHMARK_MAIN();
