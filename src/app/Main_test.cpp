// The launcher in a real world: its start, the screen matching, the data cache, and the
// restart that tears the script world down and builds it again.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Main.h"
#include "app/VIRiro.h"
#include "lua/LuaBehaviour.h"
#include "sdk/OrvelmontSDKEventHandler.h"
#include "testing/LuaTest.h"
#include "lua/ZeluaEvent.h"
#include "lua/ui/EmojiMgr.h"
#include "net/NetworkManager.h"
#include "platform/engine/device/Application.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/device/Screen.h"
#include "platform/engine/time/Time.h"
#include "testing/WebRequestTestServer.h"
#include "platform/tween/Tweening.h"
#include "platform/ui/EmojiTable.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/Stage.h"
#include "platform/ui/TweenManager.h"
#include "platform/ui/UIObjectFactory.h"
#include "util/Log.h"

namespace rook {
namespace {

using engine::GameObject;
using engine::WebRequestTestServer;

// The number is written without padding: 1 gives "_1" and not "_000001".
TEST(LaunchId, SecondsUnderscoreNumber) {
    struct {
        int64_t seconds;
        int32_t random;
        const char* id;
    } cases[] = {
        {1700000000, 42, "1700000000_42"},
        {1700000000, 1, "1700000000_1"},
        {4102444800, 999999, "4102444800_999999"},
    };
    for (const auto& c : cases) EXPECT_EQ(Main::LaunchId(c.seconds, c.random), c.id);
}

TEST(DataCache, RepeatedKeysWarnOnceAndKeepTheLastValue) {
    // The cache lives as long as the process: this test finds it empty and leaves it as it was.
    const auto saved = std::exchange(Main::_dataCache, {});
    std::vector<std::string> warnings;
    // The writer refers to the local vector, so it has to be taken out before the test returns.
    engine::Console::SetWriter([&](engine::LogType type, std::string_view text) {
        if (type == engine::LogType::Warning) warnings.emplace_back(text);
    });
    Main::SetData("hero", "knight");
    Main::SetData("hero", "archer");
    // The first use of a key brings no warning, and "{0}" must come through as plain text.
    Main::SetData("{0}", "braces are no format");
    EXPECT_EQ(Main::GetData("hero"), "archer");
    EXPECT_EQ(Main::GetData("{0}"), "braces are no format");
    EXPECT_EQ(Main::GetData("absent"), "");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], ::testing::HasSubstr("SetDataCache repeat key: hero"));
    Main::DelData("hero");
    Main::DelData("never there");
    EXPECT_EQ(Main::GetData("hero"), "");
    // Only "{0}" is left: asking for "absent" added nothing, and deleting a key that is not there
    // did no harm.
    EXPECT_EQ(Main::_dataCache.size(), 1u);
    engine::Console::SetWriter({});
    Main::_dataCache = saved;
}

// A launcher on the persistent object "Main" with the network manager, in the editor's
// direct-read mode on a project whose scripts the tests write; a gate on loopback.
class Launcher : public testing::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        // Answers each version check and counts it. The target equals the 1.0.0 in version.txt, so
        // the check goes on into the game. The counter is atomic because the handler may run
        // beside the test's own thread.
        gate.Handle("POST", "/auth/checkupdate", [this](const auto&, engine::TestHttpResponse& response) {
            ++checks;
            response.body = R"({"isWhiteDevice":"false","updateType":"0","target":"1.0.0"})";
        });
        gate.Start();
        Put(content / "Product" / "stage", "Develop");
        Put(content / "Product" / "version.txt", "1.0.0");
        // Written after the gate has started, with the gate's own address as the Develop server.
        Put(content / "Product" / "configServer.json", R"({"Develop":{"Gate":")" + gate.Url("") + R"("}})");
        // Each line of the entry script leaves a trace a test can look for: a log line, an event,
        // a probe behaviour and a global. RestartMarker lives in the Lua environment, so it is
        // absent from a new one until this script runs there.
        Script("init.lua", R"(
            Log.Info("Init runs")
            ZeluaEvent.AddEvent("evt", function() end)
            LuaBehaviour.AddLuaComponent(GameObject("Probe"), "Probe")
            RestartMarker = true
            return {})");
        // The count of Update calls is a Lua global too and therefore starts from 0 after a
        // restart.
        Script("probe.lua", R"(
            local M = {}
            function M.New(target) return setmetatable({}, {__index = M}) end
            function M:Update() ProbeUpdates = (ProbeUpdates or 0) + 1 end
            return M)");
        // Goes through the virtual OnLine, which lets the restart tests look at the world at the
        // very moment a line is written.
        engine::Console::SetWriter([this](engine::LogType, std::string_view text) { OnLine(std::string(text)); });
        savedDataCache_ = Main::_dataCache;
    }
    void TearDown() override {
        // Requests still under way end with the world, before their server goes.
        engine::Engine::Shutdown();
        gate.Stop();
        // The data cache outlives restarts, and so the test: it goes back to what it was.
        Main::_dataCache = savedDataCache_;
        LuaTest::TearDown();
    }

    // The launcher's object as the first scene holds it; Start runs in the first frame.
    std::shared_ptr<Main> Boot() {
        auto object = GameObject::Create("Main");
        object->DontDestroyOnLoad();
        object->AddComponent<NetworkManager>();
        auto main = object->AddComponent<Main>();
        // One frame is enough for Start, which sets Instance and the launch id.
        RunFrames(1);
        return main;
    }

    static void RunFrames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Frame();
    }
    virtual void OnLine(const std::string& text) { lines.push_back(text); }
    // Counts lines that contain the text, so a line holding it twice counts once.
    int Count(std::string_view fragment) const {
        int n = 0;
        for (const auto& l : lines) n += l.find(fragment) != std::string::npos;
        return n;
    }
    // The comparison is done in Lua so that a missing global comes back as false and not as nil.
    static bool OldEnvironment() { return Env().DoString("return RestartMarker == true")[0].As<bool>(); }
    static int ProbeUpdates() { return Env().DoString("return ProbeUpdates or 0")[0].As<int>(); }

    WebRequestTestServer gate;
    std::atomic<int> checks{0};
    std::vector<std::string> lines;

private:
    std::map<std::string, std::string> savedDataCache_;
};

// The clock and the random source are replaced, so the launch id is known in advance. The random
// source records the range it was asked for and answers its upper end.
TEST_F(Launcher, StartFixesFrameRateSleepAndLaunchId) {
    std::pair<int32_t, int32_t> asked;
    Main::launchClock = [] { return int64_t{1700000000}; };
    Main::launchRandom = [&asked](int32_t lo, int32_t hi) {
        asked = {lo, hi};
        return hi;
    };
    auto main = Boot();
    EXPECT_EQ(Main::Instance, main);
    EXPECT_EQ(Main::playerId_Login, "1700000000_999999");
    EXPECT_EQ(asked, std::make_pair(1, 999999)) << "the random part is never 0 and never 1000000";
    EXPECT_EQ(engine::Application::targetFrameRate(), 35);
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::NeverSleep);
    // The opening routine ends five seconds in.
    engine::Engine::Run({.gameSeconds = 5.1});
    EXPECT_EQ(Count("-------------------------------Main.PlayTips"), 1);
    // Both are process-wide, and launchRandom refers to a local of this test, so they are emptied
    // before it returns.
    Main::launchClock = {};
    Main::launchRandom = {};
}

// Walks through screens on both sides of the design ratio and one exactly on it.
TEST_F(Launcher, ScreenMatchComparesWithTheDesignRatio) {
    struct {
        int width, height;
        bool matchHeight;
    } cases[] = {
        {1080, 1920, true},   // 0.5625, wider than 750 / 1334
        {750, 1334, false},   // exactly the design: match the width
        {1080, 2400, false},  // a tall phone
        {1536, 2048, true},   // a tablet
    };
    auto main = Boot();
    for (const auto& c : cases) {
        // Names the screen size in each failure, since all rows share the same checks.
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        engine::Screen::SetResolution(c.width, c.height);
        engine::Screen::SetSafeArea({0, 40, float(c.width), float(c.height - 80)});
        ui::GRoot::inst()->Dispose();  // a root of the new screen's size
        main->setScreenMatch();
        EXPECT_EQ(main->sArea, (engine::Rect{0, 40, float(c.width), float(c.height - 80)}));
        // Which axis was matched shows once the screen changes.
        engine::Screen::SetResolution(c.width * 2, c.height);
        ui::GRoot::inst()->ApplyContentScaleFactor();
        const float expected = c.matchHeight ? float(c.height) / 1334 : float(c.width * 2) / 750;
        EXPECT_FLOAT_EQ(ui::GRoot::inst()->contentScaleFactor(), expected);
    }
}

TEST_F(Launcher, GotoGameRunsInitOnceAndClosesTheScreen) {
    auto main = Boot();
    main->GotoGame();
    // The second call finds VIRiro on the object and must not run the entry script again.
    main->GotoGame();
    EXPECT_EQ(Count("Init runs"), 1);
    EXPECT_TRUE(engine::IsAlive(VIRiro::Instance));
    EXPECT_EQ(VIRiro::Instance->gameObject(), main->gameObject());
    EXPECT_TRUE(ui::UIObjectFactory::HasLoaderExtension());
    // No font is built in here: each one is named and skipped.
    EXPECT_EQ(Count("no built-in font resource fonts/ARVO-REGULAR"), 1);
}

TEST_F(Launcher, TheFirstCheckOfTheBootRoadEntersTheGame) {
    auto main = Boot();
    // Started by hand, since the launcher's own Start only plays the opening routine.
    main->StartCoroutine(main->OnInitSuccess());
    ASSERT_TRUE(WebRequestTestServer::RunFramesUntil([&] { return Count("Init runs") == 1; }));
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(Count("========InitMain==========="), 1);
    EXPECT_GE(engine::Time::timeAsDouble(), 2.0) << "the boot preparation waits two seconds";
}

// What the pieces the restart tears down looked like when each stand-in was called.
struct Moment {
    // Filled by position both in OnLine and in the table of expected values, so a new or moved
    // field must be changed in all three places.
    std::string step;
    float timeScale;
    bool stageRestarting, isRestart, networkBound, framework, launcherScript, probe, loaderClass, event, oldEnv;
    int uiTweens, tweens;
};

// Takes a snapshot of the world at each teardown step. The steps announce themselves in the log,
// and OnLine is called while the line is being written, so the snapshot shows the state in the
// middle of executeRestart.
class Restart : public Launcher {
protected:
    void OnLine(const std::string& text) override {
        Launcher::OnLine(text);
        // AudioManager.CleanAudios is logged only after a hot update, so a plain restart must not
        // produce it.
        for (const char* step : {"EmojiMgr.ClearAll", "ObjectManager.DestroyAll", "CustomGLoader.DisposeLuaTable",
                                 "SonaraManager.StopAll", "OrvelmontSDKEventHandler.Dispose", "TactileListener.Destroy",
                                 "AudioManager.CleanAudios"}) {
            // `main` is still null while Boot runs, so lines from the start-up are kept but give
            // no snapshot.
            if (text.find(step) == std::string::npos || !main) continue;
            moments.push_back({step, engine::Time::timeScale(), ui::Stage::isRestart(), main->isRestart,
                               NetworkManager::Instance()->bound(), engine::IsAlive(VIRiro::Instance),
                               engine::IsAlive(launcherScript), engine::IsAlive(probe),
                               ui::UIObjectFactory::HasLoaderExtension(), ZeluaEvent::Has("evt"), OldEnvironment(),
                               ui::TweenManager::activeTweenCount(), tween::Tweening::totalPlayingTweens()});
        }
    }

    // In the game, with a behaviour on the launcher's object, one in `luaBehaviour`, the probe
    // the entry script made, a bound socket module and running tweens.
    void EnterGame() {
        // Some of the step lines are written at debug level and would be missing otherwise.
        Log::LogLevel = LogLevel::Debug;
        main = Boot();
        ui::Stage::Instantiate();
        main->GotoGame();
        // The three behaviours are reached by different parts of the teardown: this one as a
        // component of the launcher's object, the next through luaBehaviour, and the probe on an
        // object of its own.
        launcherScript = LuaBehaviour::AddLuaComponent(main->gameObject(), "Probe");
        main->luaBehaviour = LuaBehaviour::AddLuaComponent(GameObject::Create("Holder"), "Probe");
        probe = GameObject::Find("Probe")->GetComponent<LuaBehaviour>();
        NetworkManager::Instance()->Bind(std::make_shared<NetworkManager::SocketHandler>());
        // Ten seconds is far longer than the few frames until the restart, so both tweens are
        // still running when the teardown begins.
        ui::TweenManager::CreateTween(0, 1, 10);
        tween::Tweening::To([](float) {}, 0, 1, 10);
        Main::SetData("carried", "across");
        // Gives the probe time for its first Update, which the last check here needs.
        RunFrames(2);
        // A failed ASSERT leaves only this helper; the calling test goes on after it.
        ASSERT_TRUE(engine::IsAlive(probe));
        ASSERT_GT(ProbeUpdates(), 0);
    }

    std::shared_ptr<Main> main;
    std::shared_ptr<LuaBehaviour> launcherScript, probe;
    std::vector<Moment> moments;
};

// Compares snapshots with a table that shows when each piece goes. Everything is alive at the
// first step. The network, VIRiro and the launcher's script are gone by the second, and the tweens
// by the third. The probe, the loader class and the event follow: the loader class is missing from
// the second row on, the other two from the fourth. The old environment outlasts all six steps.
TEST_F(Restart, TearsDownInOrder) {
    EnterGame();
    main->Restart();
    EXPECT_TRUE(moments.empty()) << "the restart runs in the next frame";
    // Teardown and rebuild both happen within this one frame, so looking at the world afterwards
    // could not show the order.
    RunFrames(1);

    // step, time scale, stage restarting, isRestart, network bound, VIRiro, launcher script,
    // probe, loader class, event, old environment, UI tweens, tweens
    const Moment expected[] = {
        {"EmojiMgr.ClearAll", 0, true, true, true, true, true, true, true, true, true, 1, 1},
        {"ObjectManager.DestroyAll", 0, true, true, false, false, false, true, false, true, true, 1, 1},
        {"CustomGLoader.DisposeLuaTable", 0, true, true, false, false, false, true, false, true, true, 0, 0},
        {"SonaraManager.StopAll", 0, true, true, false, false, false, false, false, false, true, 0, 0},
        {"OrvelmontSDKEventHandler.Dispose", 0, true, true, false, false, false, false, false, false, true, 0, 0},
        {"TactileListener.Destroy", 0, true, true, false, false, false, false, false, false, true, 0, 0},
    };
    // Must be fatal: with more snapshots than expected rows, the loop would read past the end of
    // the table.
    ASSERT_EQ(moments.size(), std::size(expected));
    for (size_t i = 0; i < moments.size(); ++i) {
        const Moment& m = moments[i];
        const Moment& e = expected[i];
        SCOPED_TRACE(e.step);
        EXPECT_EQ(m.step, e.step);
        EXPECT_EQ(m.timeScale, e.timeScale);
        EXPECT_EQ(m.stageRestarting, e.stageRestarting);
        EXPECT_EQ(m.isRestart, e.isRestart);
        EXPECT_EQ(m.networkBound, e.networkBound);
        EXPECT_EQ(m.framework, e.framework);
        EXPECT_EQ(m.launcherScript, e.launcherScript);
        EXPECT_EQ(m.probe, e.probe);
        EXPECT_EQ(m.loaderClass, e.loaderClass);
        EXPECT_EQ(m.event, e.event);
        EXPECT_EQ(m.oldEnv, e.oldEnv);
        EXPECT_EQ(m.uiTweens, e.uiTweens);
        EXPECT_EQ(m.tweens, e.tweens);
    }
    EXPECT_FALSE(engine::IsAlive(main->luaBehaviour));
    EXPECT_TRUE(LuaBehaviour::BehaviourList.empty());
    EXPECT_EQ(Count("完成热更"), 0) << "no hot update came before this restart";
    // Rebuilt: a fresh environment, the loader class again, the stage back and running.
    EXPECT_FALSE(OldEnvironment());
    EXPECT_TRUE(ui::UIObjectFactory::HasLoaderExtension());
    EXPECT_TRUE(ui::Stage::isInstantiated());
    EXPECT_FALSE(ui::Stage::isRestart());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(Main::Restarted());
}

TEST_F(Restart, EmptiesTheEmojiTable) {
    EnterGame();
    // Puts in one entry by hand, so that the empty table below is the work of the restart.
    EmojiMgr::getInstance()._emoji[0x1F600] = {"ui://em01s1"};
    main->Restart();
    RunFrames(1);
    EXPECT_TRUE(EmojiMgr::getInstance().GetEmoji().empty());
    EXPECT_TRUE(ui::EmojiTable::Shared().empty()) << "the text rendering's map is the same";
}

TEST_F(Restart, EntersTheGameAgainInAFreshEnvironment) {
    EnterGame();
    main->Restart();
    RunFrames(1);
    // The flag outlasts the frame of the teardown, since only the check scheduled one second later
    // clears it.
    ASSERT_TRUE(main->isRestart);
    // A behaviour made while the launcher restarts gets no frame calls until the check runs.
    auto early = LuaBehaviour::AddLuaComponent(GameObject::Create("Early"), "Probe");
    // These frames stay short of that second, as the next line confirms.
    RunFrames(20);
    EXPECT_TRUE(main->isRestart);
    // Without the guard, the early behaviour's Update would have raised this count in the new
    // environment.
    EXPECT_EQ(ProbeUpdates(), 0);
    // The first "Init runs" came from EnterGame, the second must come from the check after the
    // restart.
    ASSERT_TRUE(WebRequestTestServer::RunFramesUntil([&] { return Count("Init runs") == 2; }));
    EXPECT_FALSE(main->isRestart);
    EXPECT_TRUE(OldEnvironment()) << "the new environment's Init set the marker again";
    RunFrames(1);
    EXPECT_GT(ProbeUpdates(), 0);
    // The data cache is a static C++ map, so replacing the Lua environment does not touch it.
    EXPECT_EQ(Main::GetData("carried"), "across");
    // EnterGame calls GotoGame directly and asks the gate nothing, so the single request belongs
    // to the restart.
    EXPECT_EQ(checks, 1) << "the restart's own check";
}

TEST_F(Restart, TheSdkEventHandlerComesBackWithoutTheOldScriptsSubscribers) {
    EnterGame();
    Env().DoString("OrvelmontSDKEventHandler.Instance.RcsdkLoginSuccess:Add(function() end)");
    // This pointer keeps the old handler readable after the restart has destroyed it.
    auto handler = OrvelmontSDKEventHandler::Instance();
    // Makes sure that there is a subscriber to lose, since the later check for an empty list would
    // otherwise prove nothing.
    ASSERT_FALSE(handler->RcsdkLoginSuccess.empty());
    main->Restart();
    RunFrames(1);
    EXPECT_TRUE(handler->destroyed());
    EXPECT_TRUE(handler->RcsdkLoginSuccess.empty()) << "no function of the old environment is kept";
    auto fresh = OrvelmontSDKEventHandler::Instance();
    EXPECT_NE(fresh, handler);
    EXPECT_TRUE(fresh->RcsdkLoginSuccess.empty());
}

TEST_F(Restart, ScriptsCanAskForIt) {
    EnterGame();
    // The call returns to the script at once; the environment it runs in is replaced only in the
    // next frame.
    Env().DoString("Main.Instance:Restart()");
    RunFrames(1);
    EXPECT_FALSE(OldEnvironment());
    // The line comes from doStartGame, so a single call from a script leads to a single restart.
    EXPECT_EQ(Count("doStartGame    ==========================="), 1);
}

}  // namespace
}  // namespace rook
