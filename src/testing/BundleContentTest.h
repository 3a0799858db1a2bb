#pragma once
// Shared by the resource manager's bundle tests: an Android build whose package is a plain
// folder, bundle files written into it (or into the document root) behind their name-offset
// prefix, the manifest and config bundles, and a fresh resource manager per test.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "testing/BundleTest.h"
#include "platform/engine/time/Engine.h"
#include "testing/ContentTest.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr/ResMgr.h"
#include "util/Log.h"
#include "util/Util/Util.h"

namespace rook::testing {

// The pack settings of the tests: readable bundle names below ui/, atlas/ and dynamicres/hero.
inline constexpr std::string_view kPacks = R"([
    {"Dir": "Assets/BundleResources/ui", "Strategy": 1, "MD5": false},
    {"Dir": "Assets/BundleResources/atlas", "Strategy": 1, "MD5": false},
    {"Dir": "Assets/BundleResources/i18n", "Strategy": 1, "MD5": false},
    {"Dir": "Assets/BundleResources/dynamicres/hero", "Strategy": 1, "MD5": false}
])";

class BundleContentTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        // Other tests' resource books too: a launcher test may have read its own pack settings.
        ResMgr::DisposeAll();
        engine::Engine::SetClockMode(engine::ClockMode::Virtual);
        Log::LogLevel = LogLevel::All;  // the release books write debug lines
        InApp("version.txt", "1.0.0\n");
        InApp("stage", "ChinaQA\n");
    }
    void TearDown() override {
        ResMgr::DisposeAll();
        engine::Engine::Shutdown();
        ContentTest::TearDown();
    }

    static std::string BundleFile(std::string_view relPath) { return "Bundles/Android/" + std::string(relPath); }
    // The bundle file as the content build writes it: prefix, then the archive named `relPath`.
    static std::string BundleBytes(std::string_view relPath, engine::ZipWriter zip) {
        return zip.Comment(std::string(relPath)).Bundle(Util::NameBytes(relPath));
    }
    void Bundle(std::string_view relPath, engine::ZipWriter zip) {
        InApp(BundleFile(relPath), BundleBytes(relPath, std::move(zip)));
    }
    void DocBundle(std::string_view relPath, engine::ZipWriter zip) {
        Doc(BundleFile(relPath), BundleBytes(relPath, std::move(zip)));
    }
    // The manifest bundle: bundle path -> its direct dependencies.
    void Manifest(const nlohmann::json& direct) {
        Bundle("Android", engine::ZipWriter().Add("AssetBundleManifest.manifest", direct.dump()));
    }
    void Packs(std::string_view json) { Bundle("confs", engine::ZipWriter().Add("bundle.txt", std::string(json))); }

    // The package folder becomes the in-app root; the resource layer comes up as at boot.
    void Boot() {
        UseRoot(RootKind::AndroidBare);
        KResourceModule::Instance(false);
        ResMgr::SetFileSearchStrategy();
        ResMgr::PreloadManifest();
    }

    static uint32_t Refs(std::string_view bundlePath) {
        const auto& refs = ResMgr::GetBundleRefs();
        auto it = refs.find(bundlePath);
        return it == refs.end() ? 0 : it->second.RefCount;
    }
    static bool HasRecord(std::string_view bundlePath) { return ResMgr::GetBundleRefs().contains(bundlePath); }
    static bool Open(std::string_view bundlePath) { return ResMgr::GetRelPathBundleLoaded(bundlePath); }

    ResMgr& res = ResMgr::Instance();
};

}  // namespace rook::testing
