// The example game packed by the content build: its scripts load from the script bundles
// through require, and "Init" runs from them.

#include <gtest/gtest.h>

#include "cli/pack/ContentPacker.h"
#include "cli/pack/PackOutput.h"
#include "lua/LuaModule.h"
#include "lua/bind/LuaError.h"
#include "platform/engine/Engine.h"
#include "resources/ContentTest.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"

namespace rook::pack {
namespace {

class PackedScripts : public testing::ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        const auto project = ContentProject::Read(std::filesystem::path(ROOK_SOURCE_DIR) / "examples" / "game");
        const auto apk = root / "game.apk";
        PackOutput::WritePackage(ContentPacker(project, "Android").Run(), apk);
        engine::Engine::SetClockMode(engine::ClockMode::Virtual);
        engine::Platform::Set(engine::RuntimePlatform::Android);
        engine::Platform::SetInAppPath(apk.string());
        KResourceModule::Instance(false);
        ResMgr::SetFileSearchStrategy();
        ResMgr::PreloadManifest();
    }
    void TearDown() override {
        ResMgr::DisposeAll();
        engine::Engine::Shutdown();
        ContentTest::TearDown();
    }
};

TEST_F(PackedScripts, InitRunsFromTheScriptBundlesAndRequiresTheNetworkModule) {
    auto& m = LuaModule::Instance();
    lua::LuaRef init = m.Import("Init");
    ASSERT_TRUE(init.isTable());
    EXPECT_TRUE(Logged("Init: the demo game starts"));
    lua::LuaRef network = init.Get("network");
    EXPECT_TRUE(network.Get("OnSocket").isFunction());
    // Script bundles are never counted.
    auto ref = ResMgr::GetBundleRefs().find("ldt/main");
    EXPECT_TRUE(ref == ResMgr::GetBundleRefs().end() || ref->second.RefCount == 0);
}

TEST_F(PackedScripts, AScriptTheMapLacksIsNotFoundAndTheEnvironmentGoesOn) {
    auto& m = LuaModule::Instance();
    EXPECT_THROW(m.Import("Nowhere/Script"), lua::LuaError);
    EXPECT_TRUE(Logged("Lua not found: nowhere/script.lua"));
    EXPECT_TRUE(m.Import("Net/Network").isTable());
}

}  // namespace
}  // namespace rook::pack
