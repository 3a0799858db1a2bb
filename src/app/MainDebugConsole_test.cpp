// The debug console placed with the first scene: shown on development stages of a device,
// destroyed on production stages; its window hooks reach the scripts only while it exists.

#include <gtest/gtest.h>

#include <string>

#include "app/Main.h"
#include "lua/LuaModule.h"
#include "platform/engine/time/Engine.h"
#include "platform/engine/scene/GameObject.h"
#include "testing/ContentTest.h"
#include "resources/KResourceModule.h"

namespace rook {
namespace {

// The parameter is the stage name written into the package's "stage" file.
class DebugConsole : public testing::ContentTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        // The clock mode and the package files must be in place before the launcher's first frame
        // reads the stage.
        engine::Engine::SetClockMode(engine::ClockMode::Virtual);
        InApp("stage", GetParam());
        InApp("version.txt", "1.0.0");
        InApp("configServer.json", "{}");
        UseRoot(testing::RootKind::AndroidBare);
        KResourceModule::Instance(false);
    }
    void TearDown() override {
        // The world ends before the package fixture under it is taken down, the reverse of SetUp.
        engine::Engine::Shutdown();
        ContentTest::TearDown();
    }
};

TEST_P(DebugConsole, ShownOnlyOffProduction) {
    // Matches part of the name, so "ChinaProduction" counts as production and "ChinaQA" does not.
    const bool production = std::string(GetParam()).find("Production") != std::string::npos;
    auto console = engine::GameObject::Create("DebugConsole");
    // Starts hidden, so finding it active later proves that the launcher showed it.
    console->SetActive(false);
    auto main = engine::GameObject::Create("Main")->AddComponent<Main>();
    main->_DebugConsole = console;
    // The launcher's Start runs in this frame, after _DebugConsole has been set.
    engine::Engine::Frame();
    EXPECT_EQ(engine::IsAlive(console), !production);
    EXPECT_EQ(main->_DebugConsole != nullptr, !production);
    if (!production) {
        EXPECT_TRUE(console->activeSelf());
    }

    auto& env = LuaModule::Instance().luaEnv();
    env.DoString(R"(
        Shown, Hidden = 0, 0
        function OnShowDebugLogWindowListen() Shown = Shown + 1 end
        function OnHideDebugLogWindowListen() Hidden = Hidden + 1 end)");
    // One show and two hides give the counts 1 and 2, so swapped hooks would be noticed. On
    // production both stay 0.
    main->OnShowDebugLogWindow();
    main->OnHideDebugLogWindow();
    main->OnHideDebugLogWindow();
    const auto counts = env.DoString("return Shown, Hidden");
    EXPECT_EQ(counts[0].As<int>(), production ? 0 : 1);
    EXPECT_EQ(counts[1].As<int>(), production ? 0 : 2);
}

INSTANTIATE_TEST_SUITE_P(Stages, DebugConsole, ::testing::Values("Develop", "ChinaQA", "Production", "ChinaProduction"));

}  // namespace
}  // namespace rook
