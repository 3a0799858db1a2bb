/*
 * Checks events shared between C++ handlers and script functions: call order, removal, changes
 * during a raise, errors and lifetime. The fixture exposes Button with one event per object and
 * one for the class, and gives scripts a Note function that appends to log. Tests subscribe from
 * either side, raise from C++ and compare log with the expected calls. Button::Ready is static, so
 * a test that subscribes to it has to clear it.
 */
#include "lua/bind/Event.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/LuaEnv.h"

namespace rook::lua {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct Button {
    Event<int, std::string> Clicked;
    static inline Event<> Ready;
};

class LuaEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClassBuilder<Button>(env, "Button").Constructor<>().Event("Clicked", &Button::Clicked).StaticEvent("Ready", &Button::Ready);
        env.SetGlobal("Note", std::function<void(std::string)>([this](std::string s) { log.push_back(std::move(s)); }));
        env.SetGlobal("button", button);
    }

    // Members are destroyed in reverse order, so env goes first, while the log that Note writes to
    // and the button still exist.
    std::shared_ptr<Button> button = std::make_shared<Button>();
    std::vector<std::string> log;
    LuaEnv env;
};

TEST_F(LuaEventTest, SubscribersRunInTheOrderAdded) {
    button->Clicked.Add([this](int n, const std::string& s) { log.push_back("native " + std::to_string(n) + s); });
    env.DoString("button.Clicked:Add(function(n, s) Note('script ' .. n .. s) end)");
    button->Clicked.Add([this](int, const std::string&) { log.push_back("native again"); });
    button->Clicked.Raise(3, "x");
    // Native and script handlers share one list, so the script one runs between the two native
    // ones.
    EXPECT_THAT(log, ElementsAre("native 3x", "script 3x", "native again"));
    EXPECT_EQ(button->Clicked.size(), 3u);
}

TEST_F(LuaEventTest, RaisingWithoutSubscribersDoesNothing) {
    Event<int> idle;
    idle.Raise(1);
    EXPECT_TRUE(idle.empty());
    button->Clicked.Add([](int, const std::string&) {});
    button->Clicked.Clear();
    button->Clicked.Raise(1, "");
    EXPECT_TRUE(log.empty());
}

// The list a, b, a loses its last a and becomes a, b. Removing a function that was never added
// changes nothing.
TEST_F(LuaEventTest, RemoveTakesTheLatestSubscriptionOfThatFunction) {
    env.DoString(R"(
        function a() Note('a') end
        function b() Note('b') end
        button.Clicked:Add(a) button.Clicked:Add(b) button.Clicked:Add(a)
        button.Clicked:Remove(a)
        button.Clicked:Remove(function() end)
    )");
    const auto token = button->Clicked.Add([this](int, const std::string&) { log.push_back("native"); });
    button->Clicked.Raise(0, "");
    EXPECT_THAT(log, ElementsAre("a", "b", "native"));
    log.clear();
    EXPECT_TRUE(button->Clicked.Remove(token));
    // A token works once; tokens are not reused, so a stale one cannot remove a later subscriber.
    EXPECT_FALSE(button->Clicked.Remove(token));
    env.DoString("button.Clicked:Remove(a) button.Clicked:Remove(b)");
    button->Clicked.Raise(0, "");
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(button->Clicked.empty());
}

TEST_F(LuaEventTest, ChangesDuringARaiseTakeEffectNextTime) {
    env.DoString(R"(
        function late() Note('late') end
        function second() Note('second') end
        function first()
            Note('first')
            button.Clicked:Remove(second)
            button.Clicked:Add(late)
        end
        button.Clicked:Add(first) button.Clicked:Add(second)
    )");
    // The raise walks the list as it was at the start, so second still runs after first has
    // removed it.
    button->Clicked.Raise(0, "");
    EXPECT_THAT(log, ElementsAre("first", "second"));
    log.clear();
    // The list is now first, late. During this raise first adds late once more, but that copy is
    // not called yet.
    button->Clicked.Raise(0, "");
    EXPECT_THAT(log, ElementsAre("first", "late"));  // the late one added now runs next time
}

TEST_F(LuaEventTest, ALuaErrorStopsTheRaiseAndReachesTheRaiser) {
    // The second subscriber shows that the raise stops at the error: its note must be missing from
    // log.
    env.DoString("button.Clicked:Add(function(n) error('handler failed on ' .. n) end) button.Clicked:Add(function() Note('after') end)");
    try {
        button->Clicked.Raise(9, "");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_THAT(e.message(), HasSubstr("handler failed on 9"));
        EXPECT_THAT(e.traceback(), HasSubstr("stack traceback:"));
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(LuaEventTest, SubscribersOfADisposedEnvironmentAreSkipped) {
    env.DoString("button.Clicked:Add(function() Note('script') end)");
    button->Clicked.Add([this](int, const std::string&) { log.push_back("native"); });
    env.Dispose();
    button->Clicked.Raise(1, "");
    EXPECT_THAT(log, ElementsAre("native"));
    button->Clicked.Add([](int, const std::string&) {});
    // Two subscribers were present before this Add. The dead script one is left out when the list
    // is rebuilt, so one goes and one comes.
    EXPECT_EQ(button->Clicked.size(), 2u);  // the orphan was dropped
}

TEST_F(LuaEventTest, ClassLevelEventsAndBadSubscribers) {
    env.DoString("Button.Ready:Add(function() Note('ready') end)");
    Button::Ready.Raise();
    EXPECT_THAT(log, ElementsAre("ready"));
    try {
        env.DoString("button.Clicked:Add(42)");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_THAT(e.message(), HasSubstr("Add needs a function, got number"));
    }
    // With a dot, print lands in the place of the event object, so the call fails on its self.
    EXPECT_THROW(env.DoString("button.Clicked.Add(print)"), LuaError);
    // The static event would otherwise carry its subscriber into later tests.
    Button::Ready.Clear();
}

TEST_F(LuaEventTest, AnEventObjectKeepsItsOwnerAlive) {
    // The local b and the returned value are gone after this statement, so the event object in ev
    // is what still holds the button.
    std::weak_ptr<Button> owner = env.DoString("local b = Button() ev = b.Clicked return b")[0].As<std::shared_ptr<Button>>();
    env.CollectGarbage();
    ASSERT_FALSE(owner.expired());
    env.DoString("ev:Add(function(n) Note('kept ' .. n) end)");
    owner.lock()->Clicked.Raise(2, "");
    EXPECT_THAT(log, ElementsAre("kept 2"));
    // Dropping ev must free the button even though its event still has a script subscriber.
    env.DoString("ev = nil");
    env.CollectGarbage();
    EXPECT_TRUE(owner.expired());
}

}  // namespace
}  // namespace rook::lua
