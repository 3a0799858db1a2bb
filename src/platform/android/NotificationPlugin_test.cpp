/*
 * Drives the plugin the way the shell does, through static calls on its Java class, and checks
 * what reaches the console and the scene. The fixture installs a fresh plugin and a receiving
 * object for each test, and Frames moves the engine clock and the plugin on together. Tests
 * compare the waiting and shown maps, the logged lines and the actions the receiver collected;
 * parsing of timed clicks is tested without the fixture.
 */
#include "platform/android/NotificationPlugin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/android/AndroidJavaClass.h"
#include "platform/android/JavaBridge.h"
#include "platform/engine/scene/Behaviour.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Time.h"
#include "testing/EngineTest.h"

namespace rook::android {
namespace {

// The object a notification's action points at.
class ClickInbox : public engine::Behaviour {
    ROOK_COMPONENT(ClickInbox)

public:
    ClickInbox() {
        // The name must match the action method that the fixture's Set passes, or the click's
        // message finds no receiver.
        RegisterMethod("OnAction", [this](const std::string& info) { clicks.push_back(info); });
    }
    std::vector<std::string> clicks;
};

class NotificationPluginTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        JavaBridge::Reset();
        inbox = engine::GameObject::Create("Notify")->AddComponent<ClickInbox>();
        plugin = std::make_unique<NotificationPlugin>();
        plugin->Install();
    }
    void TearDown() override {
        // The plugin goes first, since its destructor still calls the bridge.
        plugin.reset();
        JavaBridge::Reset();
        EngineTest::TearDown();
    }

    // Built anew for each call, so it meets whatever class is registered at that moment.
    static AndroidJavaClass Manager() { return AndroidJavaClass(std::string(NotificationPlugin::ManagerClass)); }

    // "SetNotification" as the shell's client calls it.
    static void Set(std::int32_t id, std::int64_t delayMs, const std::string& title, const std::string& info,
                    const std::string& message = "message") {
        // The order is that of the 21 Java parameters. The two JavaValue{} are null for picture
        // and actionIcon; info becomes the action identifier, and title serves as the action title
        // too.
        Manager().CallStatic("SetNotification", id, delayMs, title, message, "sub", JavaValue{},
                             std::int32_t{-16776961}, true, false, false, "big", "small", "bell", "default",
                             "com.rook.client", info, title, JavaValue{}, false, "Notify", "OnAction");
    }

    // Frames as a host runs them: the plugin ticks once a frame.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The engine frame comes first, so the tick sees the clock already moved on.
            engine::Engine::Frame();
            plugin->Tick();
        }
    }

    std::shared_ptr<ClickInbox> inbox;
    std::unique_ptr<NotificationPlugin> plugin;
};

TEST_F(NotificationPluginTest, ANotificationShowsAtItsTimeAndAClickSendsItsAction) {
    Set(7, 1000, "Daily reward", "reward-7", "Your reward is ready");
    ASSERT_EQ(plugin->waiting().count(7), 1u);
    // Refers into the waiting map, so it may be used only until the tick that shows the
    // notification.
    const PluginNotification& n = plugin->waiting().at(7);
    EXPECT_EQ(n.bgColor, -16776961);  // 0xFF0000FF: opaque blue
    EXPECT_TRUE(n.sound);
    EXPECT_EQ(n.picture, "");  // null
    EXPECT_EQ(n.bundle, "com.rook.client");
    EXPECT_EQ(n.actionIdentifier, "reward-7");

    Frames(29);  // not quite a virtual second
    EXPECT_TRUE(plugin->shown().empty());
    // The refused click leaves the notification waiting, so it still shows two frames later.
    EXPECT_FALSE(plugin->Click(7));
    EXPECT_EQ(CountLogged(engine::LogType::Warning, "Notification 7 click: it is not shown yet"), 1);
    Frames(2);
    ASSERT_EQ(plugin->shown().count(7), 1u);
    EXPECT_EQ(CountLogged(engine::LogType::Log, "Notification 7 shown: Daily reward | Your reward is ready"), 1);

    EXPECT_TRUE(plugin->Click(7));
    EXPECT_TRUE(inbox->clicks.empty()) << "the action arrives in the next frame";
    Frames(1);
    EXPECT_EQ(inbox->clicks, std::vector<std::string>{"reward-7"});
    EXPECT_TRUE(plugin->shown().empty()) << "a click takes the notification away";
    EXPECT_FALSE(plugin->Click(7));
    EXPECT_EQ(CountLogged(engine::LogType::Warning, "Notification 7 click: no such notification is shown"), 1);
}

TEST_F(NotificationPluginTest, TheSameIdReplacesAndCancelWithdrawsWaitingOrShown) {
    Set(1, 0, "first", "a");
    // A delay of 0 still needs one tick before the notification shows.
    Frames(1);
    ASSERT_EQ(plugin->shown().count(1), 1u);
    Set(1, 5000, "second", "b");  // replaces the shown one
    EXPECT_EQ(plugin->shown().count(1), 0u);
    EXPECT_EQ(plugin->waiting().at(1).title, "second");
    Set(2, 0, "other", "c");
    // Now id 2 is shown while id 1 still waits for its 5 seconds, so the cancels below cover both
    // maps.
    Frames(1);
    Manager().CallStatic("CancelNotification", 1);
    Manager().CallStatic("CancelNotification", 2);
    Manager().CallStatic("CancelNotification", 99);  // nothing to cancel is no error
    EXPECT_TRUE(plugin->waiting().empty());
    EXPECT_TRUE(plugin->shown().empty());
    // Long enough to pass the 5 seconds, so the cancelled one would have shown by now.
    Frames(200);
    EXPECT_EQ(CountLogged(engine::LogType::Log, "Notification 1 shown: second"), 0);
}

TEST_F(NotificationPluginTest, ScheduledClicksComeDueOnTheEngineClock) {
    Set(3, 0, "t", "info-3");
    plugin->ScheduleClick({3, 1.0});
    plugin->ScheduleClick({4, 1.0});  // never shown
    // 29 frames stay just short of the one second both clicks wait for; the 3 after them pass it.
    Frames(29);
    EXPECT_TRUE(inbox->clicks.empty());
    Frames(3);
    EXPECT_EQ(inbox->clicks, std::vector<std::string>{"info-3"});
    // The click without a notification ends in a warning and does not hold up the other.
    EXPECT_EQ(CountLogged(engine::LogType::Warning, "Notification 4 click: no such notification is shown"), 1);
}

TEST_F(NotificationPluginTest, ImageIdsAreStableForANameAndDistinctBetweenNames) {
    auto id = [](const std::string& name) { return Manager().CallStatic<std::int32_t>("GetImgId", name); };
    const std::int32_t bell = id("icon_bell");
    EXPECT_GE(bell, NotificationPlugin::kFirstImageId);
    EXPECT_EQ(id("icon_bell"), bell);
    EXPECT_NE(id("icon_gift"), bell);
    EXPECT_EQ(id(""), 0);
    // Null is accepted and treated like the empty name.
    EXPECT_EQ(Manager().CallStatic<std::int32_t>("GetImgId", JavaValue{}), 0);
    // The same in another run: a fresh plugin gives the name the same id.
    plugin = std::make_unique<NotificationPlugin>();
    // The assignment above has destroyed the old plugin, which unregistered the class; installing
    // the new one before that would have lost its registration.
    plugin->Install();
    EXPECT_EQ(id("icon_bell"), bell);
}

TEST_F(NotificationPluginTest, RequestsOffTheSignatureOrPastTheBoundsAreRefused) {
    // The four calls miss the signature in turn by too few arguments, a String for an int, an int
    // for a String, and one argument too many.
    EXPECT_THROW(Manager().CallStatic("SetNotification", 1, "not enough"), JavaException);
    EXPECT_THROW(Manager().CallStatic("CancelNotification", "1"), JavaException);
    EXPECT_THROW(Manager().CallStatic("GetImgId", 5), JavaException);
    EXPECT_THROW(Manager().CallStatic("CallLuaFun", "x"), JavaException);
    try {
        // 4097 bytes, the shortest title that is refused.
        Set(1, 0, std::string(NotificationPlugin::kMaxText + 1, 't'), "x");
        ADD_FAILURE() << "a title past the bound was taken";
    } catch (const JavaException& e) {
        EXPECT_NE(std::string(e.what()).find("IllegalArgumentException"), std::string::npos) << e.what();
    }
    // Fills the plugin with ids 0 to 511; the delay of a minute and the absence of ticks keep them
    // all waiting.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(NotificationPlugin::kMaxNotifications); ++i) Set(i, 60000, "t", "x");
    // Id -1 is not among them, so it would be the 513th, while id 5 below takes the place of an
    // entry and leaves the count at 512.
    EXPECT_THROW(Set(-1, 0, "one too many", "x"), JavaException);
    EXPECT_NO_THROW(Set(5, 0, "a replacement is not one more", "x"));
    EXPECT_EQ(plugin->waiting().size(), NotificationPlugin::kMaxNotifications);
}

TEST_F(NotificationPluginTest, LongTextsAreCutInTheShownLine) {
    // Both texts are within the 4096 bytes the plugin accepts but beyond the 120 a console line
    // gives each.
    Set(9, 0, std::string(300, 'T'), "x", std::string(4000, 'M'));
    Frames(1);
    const auto lines = Logged(engine::LogType::Log);
    ASSERT_FALSE(lines.empty());
    EXPECT_LT(lines.back().size(), 400u);
    // The clipped text states its full length, so the reader can tell that it was cut.
    EXPECT_NE(lines.back().find("(4000 bytes)"), std::string::npos) << lines.back();
}

TEST_F(NotificationPluginTest, CallLuaFunSaysTheAppWasNotOpenedFromANotification) {
    Manager().CallStatic("CallLuaFun");
    EXPECT_EQ(CountLogged(engine::LogType::Log, "CallLuaFun: the app was not opened from a notification"), 1);
}

TEST(NotificationPluginClicks, ParsesIdAndTime) {
    const TimedClick c = NotificationPlugin::ParseTimedClick("-12@2.5");
    EXPECT_EQ(c.id, -12);
    EXPECT_DOUBLE_EQ(c.seconds, 2.5);
    // In order: no separator, no time, no id, an id that is no number, a negative time, text after
    // the time, an id beyond 32 bits, and a fractional id.
    for (const char* bad : {"7", "7@", "@1", "x@1", "7@-1", "7@1s", "99999999999@1", "7.5@1"}) {
        EXPECT_THROW(NotificationPlugin::ParseTimedClick(bad), std::invalid_argument) << bad;
    }
}

TEST_F(NotificationPluginTest, RemovingThePluginUnregistersIt) {
    EXPECT_EQ(NotificationPlugin::Installed(), plugin.get());
    plugin.reset();
    EXPECT_EQ(NotificationPlugin::Installed(), nullptr);
    // With the class gone from the bridge, even constructing the Java class handle throws.
    EXPECT_THROW(Manager(), JavaException);
}

}  // namespace
}  // namespace rook::android
