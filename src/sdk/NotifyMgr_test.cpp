// The notification manager on the simulated Android plugin: scheduling goes through the
// plugin's "SetNotification" with the values the manager fixes, and a click on a shown
// notification comes back through the engine's messaging as "ClickNotify" on the event bus.

#include "sdk/NotifyMgr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "lua/ZeluaEvent.h"
#include "lua/bind/LuaEnv.h"
#include "platform/android/JavaBridge.h"
#include "platform/android/JavaJournal.h"
#include "platform/android/NotificationPlugin.h"
#include "platform/engine/device/Platform.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Time.h"
#include "sdk/LocalNotificationIOS.h"
#include "testing/InitSdkTest.h"

namespace rook {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the manager against a simulated plugin, with a Lua environment that records the clicks it
// hears about.
class Notifications : public testing::InitSdkTest {
protected:
    void SetUp() override {
        InitSdkTest::SetUp();
        InstallLayer("ChinaQA");
        plugin = std::make_unique<android::NotificationPlugin>();
        plugin->Install();
        mgr = engine::GameObject::Create("Notify")->AddComponent<NotifyMgr>();
        // Without this frame Instance() would still be null, and the scripts below that go through
        // NotifyMgr.Instance would fail.
        Frames(1);  // the manager starts
        env.DoString(R"(
            clicks = {}
            ZeluaEvent.AddEvent("ClickNotify", function(info) clicks[#clicks + 1] = info end)
        )");
    }
    void TearDown() override {
        // The handlers are Lua functions, so they are dropped while the environment, a member
        // destroyed after TearDown, still exists. The message map is static and would otherwise
        // carry its entries into the next test.
        ZeluaEvent::Clear();
        LocalNotificationIOS::ClearNotifications();
        plugin.reset();
        InitSdkTest::TearDown();
    }
    // Frames as the host runs them: layer and plugin tick once a frame.
    void Frames(int n) {
        // Advancing one frame at a time keeps layer and plugin in step; running n layer frames
        // first would let the plugin see just the final time. The null check serves the test that
        // removes the plugin.
        for (int i = 0; i < n; ++i) {
            InitSdkTest::Frames(1);
            if (plugin) plugin->Tick();
        }
    }
    // Joins the recorded infos with commas, so "" means that no click with a text has arrived.
    std::string Clicks() { return env.DoString("return table.concat(clicks, ',')")[0].As<std::string>(); }

    lua::LuaEnv env;
    std::unique_ptr<android::NotificationPlugin> plugin;
    std::shared_ptr<NotifyMgr> mgr;
};

TEST_F(Notifications, TheManagerIsTheInstanceOnceItStarts) {
    EXPECT_EQ(NotifyMgr::Instance(), mgr);
    auto second = engine::GameObject::Create("Later")->AddComponent<NotifyMgr>();
    // Adding the component does not run Start, so the earlier manager stays published until the
    // next frame.
    EXPECT_EQ(NotifyMgr::Instance(), mgr) << "not before it starts";
    Frames(1);
    EXPECT_EQ(NotifyMgr::Instance(), second);
    engine::Object::DestroyImmediate(second->gameObject());
    // The first manager is still alive here, yet it does not take over again: Start published the
    // second in its place, and destroying that one leaves the slot empty.
    EXPECT_EQ(NotifyMgr::Instance(), nullptr);
}

TEST_F(Notifications, AClickOnANotificationScheduledWithInfoRaisesClickNotifyWithIt) {
    env.DoString(R"(NotifyMgr.Instance:SendNotify(4, 500, "Title", "Body", "Sub", Color(1, 0, 0, 1), "big", "small",
                                                  "bell", "x"))");
    Frames(16);  // half a virtual second and a bit
    ASSERT_THAT(plugin->shown(), ::testing::SizeIs(1));
    EXPECT_TRUE(android::NotificationPlugin::Installed()->Click(4));
    // Click() accepts the click at once, but the message to the scene object is delivered with the
    // next frame, hence "" first and "x" after it.
    EXPECT_EQ(Clicks(), "");
    Frames(1);
    EXPECT_EQ(Clicks(), "x");
}

TEST_F(Notifications, SendNotifyHandsThePluginItsValuesAndTheAction) {
    mgr->SendNotify(11, 60000, "Castle", "Your castle is built", "Level 3", engine::Color{0.0f, 0.5f, 1.0f, 1.0f},
                    "icon_big", "icon_small", "horn", "castle-11");
    // The delay of 60000 ms keeps the request in the waiting set, where its fields can be read
    // without running frames.
    ASSERT_EQ(plugin->waiting().count(11), 1u);
    const android::PluginNotification& n = plugin->waiting().at(11);
    EXPECT_EQ(n.title, "Castle");
    EXPECT_EQ(n.message, "Your castle is built");
    EXPECT_EQ(n.subMessage, "Level 3");
    // The client sends null for the empty picture, and the plugin holds it as an empty string; the
    // action icon below goes the same way.
    EXPECT_EQ(n.picture, "");
    // The cast brings the signed Java int back to a readable hex value. Green 0.5 is 127.5 of 255
    // and is expected as 0x80, so the conversion rounds up here.
    EXPECT_EQ(static_cast<std::uint32_t>(n.bgColor), 0xFF0080FFu);  // 8-bit channels, ARGB
    EXPECT_TRUE(n.sound);
    EXPECT_FALSE(n.vibrate);
    EXPECT_FALSE(n.lights);
    EXPECT_EQ(n.bigIcon, "icon_big");
    EXPECT_EQ(n.smallIcon, "icon_small");
    EXPECT_EQ(n.soundName, "horn");
    EXPECT_EQ(n.channel, "default");
    EXPECT_EQ(n.bundle, "com.rook.client");
    EXPECT_EQ(n.actionIdentifier, "castle-11");
    EXPECT_EQ(n.actionTitle, "Castle");
    EXPECT_EQ(n.actionIcon, "");
    EXPECT_FALSE(n.actionForeground);
    EXPECT_EQ(n.actionObject, "Notify");
    EXPECT_EQ(n.actionMethod, "OnAction");
    // The plugin keeps its due time in seconds on the engine's clock, so 60000 ms must come out as
    // 60.0.
    EXPECT_NEAR(n.due - engine::Time::realtimeSinceStartupAsDouble(), 60.0, 1e-6);

    mgr->StopNotify(11);
    EXPECT_TRUE(plugin->waiting().empty());
    const std::int32_t id = mgr->GetImgId("icon_big");
    // The number itself is left open; what counts is that it is not zero and that the same name
    // gives it again.
    EXPECT_NE(id, 0);
    EXPECT_EQ(mgr->GetImgId("icon_big"), id);
    // Marks the journal just before the call, so that the earlier plugin calls of this test stay
    // out of the exact match.
    const std::size_t journal = JournalSize();
    mgr->StartCall();
    EXPECT_THAT(JavaCalls(journal), ElementsAre("com.rook.notification.NotificationManager::CallLuaFun()"));
}

TEST_F(Notifications, SendIOSNotifyOnAndroidSchedulesNothing) {
    engine::Platform::Set(engine::RuntimePlatform::Android);
    const std::size_t journal = JournalSize();
    env.DoString(R"(NotifyMgr.Instance:SendIOSNotify("content", "title", 60, false))");
    EXPECT_THAT(JavaCalls(journal), IsEmpty());
    EXPECT_TRUE(plugin->waiting().empty());
    EXPECT_TRUE(LocalNotificationIOS::Notifications().empty());
    // In Lua, next() on an empty table returns nil, so this checks that scripts see the same empty
    // map.
    EXPECT_EQ(env.DoString("return next(LocalNotificationIOS.Notifications)")[0].isNil(), true);
}

TEST_F(Notifications, OnIOSTheMessageIsKeptForItsMomentUntilStopped) {
    engine::Platform::Set(engine::RuntimePlatform::IPhonePlayer);
    // Read before the manager reads the clock, so now + 3600 is a firm lower bound; the upper
    // bound leaves two seconds for the clock to move on between the reads.
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    mgr->SendIOSNotify("first", "t", 3600, false);
    mgr->SendIOSNotify("far", "t", std::numeric_limits<std::int64_t>::max(), true);  // no wrap into the past
    ASSERT_EQ(LocalNotificationIOS::Notifications().size(), 2u);
    // The map is ordered by moment, so begin() is the message due in an hour and rbegin() the one
    // whose moment stopped at the end of the range.
    const auto& [at, texts] = *LocalNotificationIOS::Notifications().begin();
    EXPECT_GE(at, now + 3600);
    EXPECT_LE(at, now + 3602);
    EXPECT_THAT(texts, ElementsAre("first"));
    EXPECT_EQ(LocalNotificationIOS::Notifications().rbegin()->first, std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(plugin->waiting().empty()) << "the Android plugin is not involved";
    mgr->StopIOSNotify();
    EXPECT_TRUE(LocalNotificationIOS::Notifications().empty());
}

TEST_F(Notifications, ThePushTokenCallReachesTheScriptsByName) {
    env.DoString(R"(ZeluaEvent.AddEvent("SetToken", function(token) pushed = token end))");
    // Sent by object and method name, as a native caller would do it; the frame that follows
    // delivers it.
    engine::Engine::PostMessage("Notify", "SetToken", "hex-token");
    Frames(1);
    EXPECT_EQ(env.DoString("return pushed")[0].As<std::string>(), "hex-token");
    // SetToken raises the event and writes nothing to the static field.
    EXPECT_EQ(NotifyMgr::hexToken, "") << "the slot is the scripts' to fill";
}

TEST_F(Notifications, WithoutThePluginCallsAreLoggedAndAnswerNeutrally) {
    // Takes the plugin away while the manager lives on, so the calls below run into the client's
    // fallback path.
    plugin.reset();
    mgr->SendNotify(1, 0, "t", "c", "", engine::Color{}, "", "", "", "i");
    mgr->StopNotify(1);
    EXPECT_EQ(mgr->GetImgId("icon"), 0);
    mgr->StartCall();
    // These are the operation names the client logs, not the Java method names: scheduling is
    // logged as SendNotification although it calls SetNotification.
    for (const char* op : {"SendNotification", "CancelNotification", "GetImgId", "CallLuaFun"}) {
        EXPECT_TRUE(Logged(std::string("LocalNotification.") + op + ": ")) << op;
    }
}

TEST_F(Notifications, ARefusedRequestIsLoggedAndTheManagerGoesOn) {
    // One character over the plugin's text limit, the shortest title it refuses.
    mgr->SendNotify(1, 0, std::string(android::NotificationPlugin::kMaxText + 1, 't'), "c", "", engine::Color{}, "",
                    "", "", "i");
    EXPECT_TRUE(Logged("IllegalArgumentException"));
    EXPECT_TRUE(plugin->waiting().empty());
    // A valid request straight afterwards shows that the refusal left nothing behind that blocks
    // later ones.
    mgr->SendNotify(2, 0, "ok", "c", "", engine::Color{}, "", "", "", "i");
    EXPECT_EQ(plugin->waiting().count(2), 1u);
}

}  // namespace
}  // namespace rook
