// The example game packed by the content build: its scripts load from the script bundles
// through require, and "Init" runs from them.

#include <gtest/gtest.h>

#include "testing/PackedGameTest.h"
#include "lua/LuaModule.h"
#include "lua/bind/LuaError.h"
#include "resources/ResMgr/ResMgr.h"

namespace rook::pack {
namespace {

using PackedScripts = PackedGameTest;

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
