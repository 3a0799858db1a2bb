// The boot road on the packed example game: `rook run` from the first frame into the game's
// "Init" against a gate on loopback, and the restart that follows a hot update, which must
// release the bundles and reload the manifest before the Lua environment is made again.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Main.h"
#include "testing/RookProcess.h"
#include "testing/ExampleGame.h"
#include "testing/PackedGameTest.h"
#include "lua/LuaModule.h"
#include "net/NetworkManager.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/assets/SpriteAtlas.h"
#include "platform/engine/assets/SpriteAtlasManager.h"
#include "testing/WebRequestTestServer.h"
#include "resources/ResMgr/ResMgr.h"
#include "util/Log.h"

namespace rook {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class BootRoad : public testing::ContentTest {};

TEST_F(BootRoad, RookRunEntersTheGameWhenTheGateSaysNoUpdate) {
    std::atomic<int> checks{0};
    engine::WebRequestTestServer gate;
    gate.Handle("POST", "/auth/checkupdate", [&](const auto&, engine::TestHttpResponse& response) {
        ++checks;
        response.body = R"({"isWhiteDevice":"false","updateType":"0","target":"1.0.0"})";
    });
    gate.Start();
    const auto apk = testing::PackExampleGame(root / "game.apk", gate.Url(""));

    // Virtual frames run on while the post is under way, so the run is given time to spare.
    const auto r = cli::testing::Rook("run --fast --seconds 600 --app " + apk.string() + " --doc " + (root / "doc").string());
    gate.Stop();
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(checks, 1);
    for (const char* step : {"-------------------------------Main.OnInitSuccess", "========InitMain===========",
                             "GateUrl: " , "不需要更新", "gotoGame!!!!!!", "Init: the demo game starts",
                             "重新初始化 init"}) {
        EXPECT_THAT(r.output, HasSubstr(step));
    }
    EXPECT_LT(r.output.find("gotoGame!!!!!!"), r.output.find("Init: the demo game starts"));
}

// A fast run's outcome does not depend on the latency of its servers: while the gate's answer
// is under way, game time runs no faster than real time. The road asks the gate some 2.5 s of
// game time into the run; a gate that answers 1.5 s later is heard well before the run's 5 s
// are over, as in a real-time run. (Before, a virtual second passed in some 30 ms of polling,
// and the slow gate's run ended without reaching the game.)
TEST_F(BootRoad, AFastRunReachesTheGameWhateverTheGatesLatency) {
    for (int delayMs : {0, 1500}) {
        SCOPED_TRACE("gate delay " + std::to_string(delayMs) + " ms");
        engine::WebRequestTestServer gate;
        gate.Handle("POST", "/auth/checkupdate", [delayMs](const auto&, engine::TestHttpResponse& response) {
            response.delayMs = delayMs;
            response.body = R"({"isWhiteDevice":"false","updateType":"0","target":"1.0.0"})";
        });
        gate.Start();
        const auto apk = testing::PackExampleGame(root / "game.apk", gate.Url(""));
        const auto r = cli::testing::Rook("run --fast --seconds 5 --app " + apk.string() + " --doc " +
                                          (root / ("doc" + std::to_string(delayMs))).string());
        gate.Stop();
        ASSERT_EQ(r.code, 0) << r.output;
        EXPECT_THAT(r.output, HasSubstr("Init: the demo game starts"));
    }
}

TEST_F(BootRoad, RookRunStaysOnTheOpeningScreenWhileTheSdkNeverStarts) {
    const auto apk = testing::PackExampleGame(root / "game.apk");
    const auto r = cli::testing::Rook("run --fast --seconds 30 --sdk never --app " + apk.string() + " --doc " +
                                      (root / "doc").string());
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("-------------------------------Main.PlayTips"));
    EXPECT_THAT(r.output, ::testing::Not(HasSubstr("Main.OnInitSuccess")));
}

// In the game on the packed example, launched natively; the console's lines, and what the
// resource layer looked like when the restart cleaned the audio cache.
class InPackedGame : public pack::PackedGameTest {
protected:
    void SetUp() override {
        PackedGameTest::SetUp();
        engine::Console::SetWriter([this](engine::LogType, std::string_view text) {
            lines.emplace_back(text);
            if (text.find("AudioManager.CleanAudios") == std::string::npos) return;
            bundlesAtClean = ResMgr::GetLoadedBundlesDic().size();
            manifestAtClean = ResMgr::GetManifest();
            oldEnvAtClean = Marked();
        });
        Log::LogLevel = LogLevel::Debug;
        auto object = engine::GameObject::Create("Main");
        object->AddComponent<NetworkManager>();
        main = object->AddComponent<Main>();
        engine::Engine::Frame();
        main->GotoGame();
        LuaModule::Instance().luaEnv().DoString("RestartMarker = true");
        manifest = ResMgr::GetManifest();
    }
    void TearDown() override {
        engine::Console::SetWriter({});
        PackedGameTest::TearDown();
    }
    static bool Marked() { return LuaModule::Instance().luaEnv().DoString("return RestartMarker == true")[0].As<bool>(); }
    void RunUntilRestarted() {
        for (int i = 0; i < 20 && Marked(); ++i) engine::Engine::Frame();
        ASSERT_FALSE(Marked()) << "no restart";
    }
    int Count(std::string_view fragment) const {
        int n = 0;
        for (const auto& l : lines) n += l.find(fragment) != std::string::npos;
        return n;
    }

    std::shared_ptr<Main> main;
    std::shared_ptr<engine::AssetBundleManifest> manifest, manifestAtClean;
    size_t bundlesAtClean = 0;
    bool oldEnvAtClean = false;
    std::vector<std::string> lines;
};

TEST_F(InPackedGame, AfterAHotUpdateReleasesBundlesAndReloadsTheManifestFirst) {
    ASSERT_FALSE(ResMgr::GetLoadedBundlesDic().empty()) << "Init came from a script bundle";
    main->FinishHotUpdate();
    RunUntilRestarted();
    EXPECT_EQ(Count("完成热更"), 1);
    EXPECT_EQ(bundlesAtClean, 0u);
    ASSERT_TRUE(manifestAtClean);
    EXPECT_NE(manifestAtClean, manifest) << "the manifest was opened again";
    EXPECT_TRUE(oldEnvAtClean) << "before the environment was made again";
    EXPECT_FALSE(main->isFinishHotUpdate);
}

TEST_F(InPackedGame, AScriptsRestartKeepsTheBundles) {
    const size_t bundles = ResMgr::GetLoadedBundlesDic().size();
    LuaModule::Instance().luaEnv().DoString("Main.Instance:Restart()");
    RunUntilRestarted();
    EXPECT_EQ(Count("完成热更"), 0);
    EXPECT_EQ(Count("AudioManager.CleanAudios"), 0);
    EXPECT_EQ(ResMgr::GetLoadedBundlesDic().size(), bundles);
    EXPECT_EQ(ResMgr::GetManifest(), manifest);
}

TEST_F(InPackedGame, SpriteAtlasRequestsGoToTheResourceManager) {
    auto atlas = engine::SpriteAtlasManager::RequestAtlas("ui_common/ui_common");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas, ResMgr::Instance().GetAsset<engine::SpriteAtlas>("atlas/ui_common/ui_common"));
    EXPECT_EQ(engine::SpriteAtlasManager::RequestAtlas("no_such_atlas"), nullptr);
}

}  // namespace
}  // namespace rook
