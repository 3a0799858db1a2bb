// The SDK event handler, driven as on a phone: the simulated native layer makes its named
// calls, and the engine delivers them to the handler's object at the next frame.

#include "sdk/OrvelmontSDKEventHandler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lua/bind/LuaEnv.h"
#include "platform/engine/scene/GameObject.h"
#include "sdk/InitSdk.h"
#include "testing/InitSdkTest.h"

namespace rook {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Adds three helpers to the base fixture: one sends a native call and lets it arrive, one records
// raised events as text, and one counts console lines.
class SdkEventHandler : public testing::InitSdkTest {
protected:
    void SetUp() override {
        InitSdkTest::SetUp();
        // A stage whose layer waits for "onInit": no start-up report of its own interferes.
        InstallLayer("ChinaQA");
        AddFacade();
        Frames(1);
    }

    // The native layer's call, as the next frame delivers it.
    void Native(const std::string& name, std::optional<std::string> arg) {
        // A failed ASSERT leaves only this helper, not the test that called it, and then no frame
        // runs. Tests that expect a refusal therefore use layer->SendEvent directly.
        ASSERT_TRUE(layer->SendEvent(name, arg)) << name;
        // Sending only queues the call; without this frame the expectations would run before the
        // handler is reached.
        Frames(1);
    }

    // Native subscribers on every event of `handler`, writing "Event(arg)".
    void Record(OrvelmontSDKEventHandler& handler) {
        // The rows hold references, so the subscribers are added to the handler's own events and
        // not to copies.
        const struct {
            const char* name;
            OrvelmontSDKEventHandler::SdkEvent& event;
        } events[] = {
            {"RcsdkInitSuccess", handler.RcsdkInitSuccess},
            {"RcsdkLoginSuccess", handler.RcsdkLoginSuccess},
            {"RcsdkPurchaseSuccess", handler.RcsdkPurchaseSuccess},
            {"RcsdkRightAgeSuccess", handler.RcsdkRightAgeSuccess},
            {"RcsdkOfflineSuccess", handler.RcsdkOfflineSuccess},
            {"RcsdkSwitchAccountSuccess", handler.RcsdkSwitchAccountSuccess},
            {"RadioPlayingStatusReceive", handler.RadioPlayingStatusReceive},
            {"LivePlayingStatusReceive", handler.LivePlayingStatusReceive},
            {"OnFireBaseMsgTokenReceive", handler.OnFireBaseMsgTokenReceive},
            {"OnCheckPermission", handler.OnCheckPermission},
            {"OnRequestPermissionSuccess", handler.OnRequestPermissionSuccess},
            {"OnRequestPermissionFail", handler.OnRequestPermissionFail},
            {"OnSimpleHeadReceive", handler.OnSimpleHeadReceive},
        };
        for (const auto& e : events) {
            // The lambda owns its copy of the name but refers to the fixture through `this`, so
            // the fixture must still exist whenever the event is raised. A login with "late" is
            // recorded as "RcsdkLoginSuccess(late)".
            e.event.Add([this, name = std::string(e.name)](const std::string& arg) { raised.push_back(name + "(" + arg + ")"); });
        }
    }

    // Counts lines, not occurrences: a line that contains the fragment twice adds one.
    int Count(std::string_view fragment) const {
        // The mutex is not recursive, so Count must not be called by a test that already holds
        // linesLock.
        std::lock_guard<std::mutex> hold(linesLock);
        int n = 0;
        for (const auto& [type, line] : lines) n += line.find(fragment) != std::string::npos;
        return n;
    }

    // Filled in the order of the calls, so ElementsAre checks order and number together.
    std::vector<std::string> raised;
};

// Runs one row per named call, covering the listener's slots, its forwarding entry points and the
// handler's own calls. Each row must raise exactly one event and write exactly one marker line.
TEST_F(SdkEventHandler, EachNamedCallRaisesItsEventWithItsArgument) {
    auto handler = OrvelmontSDKEventHandler::Instance();
    Record(*handler);
    const struct {
        const char* call;
        const char* arg;
        const char* raised;
        const char* marker;  // the console line that names the call
    } cases[] = {
        {"OnRcsdkInitSuccess", "{}", "RcsdkInitSuccess(Active Succeess!)", "OrvelmontSDKEventHandler.OnRcsdkInitSuccess"},
        {"OnRcsdkLoginSuccess", "login-json", "RcsdkLoginSuccess(login-json)", "OrvelmontSDKEventHandler.OnRcsdkLoginSuccess"},
        {"OnRcsdkPurchaseSuccess", "pay-json", "RcsdkPurchaseSuccess(pay-json)", "OrvelmontSDKEventHandler.OnRcsdkPurchaseSuccess"},
        {"OnRcsdkRightAgeSuccess", "18", "RcsdkRightAgeSuccess(18)", "OrvelmontSDKEventHandler.OnRcsdkRightAgeSuccess"},
        {"OnRcsdkOfflineSuccess", "ignored", "RcsdkOfflineSuccess(offline success)", "OrvelmontSDKEventHandler.OnRcsdkOfflineSuccess"},
        {"OnRcsdkSwitchAccountSuccess", "ignored", "RcsdkSwitchAccountSuccess(switchAccount success)",
         "OrvelmontSDKEventHandler.OnRcsdkSwitchAccountSuccess"},
        {"OnRadioPlayingStatus", "playing", "RadioPlayingStatusReceive(playing)", "OnRadioPlayingStatus: playing"},
        {"OnLivePlayingStatus", "paused", "LivePlayingStatusReceive(paused)", "OnLivePlayingStatus: paused"},
        {"OnFireBaseTokenReceived", "tok-9", "OnFireBaseMsgTokenReceive(tok-9)", "OnFireBaseTokenReceived: tok-9"},
        {"CheckPermission", "true", "OnCheckPermission(true)", "CheckPermission: true"},
        {"PermissionRequestSuccess", "CAMERA", "OnRequestPermissionSuccess(CAMERA)", "PermissionRequestSuccess: CAMERA"},
        {"PermissionRequestFail", "STORAGE", "OnRequestPermissionFail(STORAGE)", "PermissionRequestFail: STORAGE"},
        {"simpleHead", "head-1", "OnSimpleHeadReceive(head-1)", "simpleHead: head-1"},
        // The listener's lower-case entry points lead to the same rows.
        {"customHead", "head-2", "OnSimpleHeadReceive(head-2)", "simpleHead: head-2"},
        {"rcsdkInitSuccess", "{}", "RcsdkInitSuccess(Active Succeess!)", "OrvelmontSDKEventHandler.OnRcsdkInitSuccess"},
        {"rcsdkLoginSuccess", "l2", "RcsdkLoginSuccess(l2)", "OrvelmontSDKEventHandler.OnRcsdkLoginSuccess"},
        {"rcsdkPurchaseSuccess", "p2", "RcsdkPurchaseSuccess(p2)", "OrvelmontSDKEventHandler.OnRcsdkPurchaseSuccess"},
        {"rcsdkRightAgeSuccess", "12", "RcsdkRightAgeSuccess(12)", "OrvelmontSDKEventHandler.OnRcsdkRightAgeSuccess"},
        {"rcsdkOfflineSuccess", "", "RcsdkOfflineSuccess(offline success)", "OrvelmontSDKEventHandler.OnRcsdkOfflineSuccess"},
        {"rcsdkSwitchAccountSuccess", "", "RcsdkSwitchAccountSuccess(switchAccount success)",
         "OrvelmontSDKEventHandler.OnRcsdkSwitchAccountSuccess"},
        {"RadioPlayingStatus", "stopped", "RadioPlayingStatusReceive(stopped)", "OnRadioPlayingStatus: stopped"},
        {"LivePlayingStatus", "live", "LivePlayingStatusReceive(live)", "OnLivePlayingStatus: live"},
    };
    for (const auto& c : cases) {
        // Emptied for each row, so that the ElementsAre below also proves that no other event was
        // raised.
        raised.clear();
        // Two rows can share a marker, so the growth is checked and not the total. For
        // "rcsdkLoginSuccess" the count goes from 1 to 2, because "OnRcsdkLoginSuccess" came
        // earlier.
        const int markers = Count(c.marker);
        Native(c.call, std::string(c.arg));
        EXPECT_THAT(raised, ElementsAre(c.raised)) << c.call;
        EXPECT_EQ(Count(c.marker), markers + 1) << c.call;
    }
    // Record subscribed to every event, so no row may have found an empty one.
    EXPECT_EQ(Count("no subscriber"), 0);

    // The keyboard height is kept, not raised.
    raised.clear();
    Native("SetKeyboardHeight", std::string("612"));
    EXPECT_THAT(raised, IsEmpty());
    EXPECT_EQ(handler->keyboardHeight, "612");
    EXPECT_EQ(handler->GetKeyboardHeight(), "612");
    // Reading the field directly writes nothing; the single line comes from the one
    // GetKeyboardHeight call.
    EXPECT_EQ(Count("OrvelmontSDKEventHandler.GetKeyboardHeight: 612"), 1);
}

TEST_F(SdkEventHandler, ALoginSuccessWithNoSubscriberOnlyNotesIt) {
    // The result is dropped on purpose: mInstance is weak, so this also relies on the scene object
    // keeping the handler alive.
    OrvelmontSDKEventHandler::Instance();
    // Remembers where the journal ends now, so that later only calls made after this point are
    // compared.
    const std::size_t journal = JournalSize();
    Native("OnRcsdkLoginSuccess", std::string(R"({"uid":"1"})"));
    EXPECT_EQ(Count("OrvelmontSDKEventHandler: no subscriber for RcsdkLoginSuccess"), 1);
    // Nothing else: no Java call, no facade state touched.
    EXPECT_THAT(JavaCalls(journal), IsEmpty());
    EXPECT_EQ(InitSdk::chinaInitStatus, 0);
    EXPECT_EQ(InitSdk::firebaseToken, "");
}

// Shows that the facade's work does not depend on subscribers: the status moves from 2 to 1 and
// the waiting login is sent, though the event itself finds nobody.
TEST_F(SdkEventHandler, AnInitSuccessRunsTheFacadesStartUpSuccessWithNoSubscriber) {
    OrvelmontSDKEventHandler::Instance();
    InitSdk::chinaInitStatus = 2;  // scripts asked to log in before the SDK was ready
    const std::size_t journal = JournalSize();
    // This call is accepted without an argument, unlike OnFireBaseTokenReceived, which the layer
    // refuses without one.
    Native("OnRcsdkInitSuccess", std::nullopt);
    EXPECT_EQ(InitSdk::chinaInitStatus, 1);
    // The order counts: the start-up success is tracked before the login goes out, and no other
    // Java call is allowed.
    EXPECT_THAT(JavaCalls(journal), ElementsAre(Call(R"(track("SdkInitSuccess", "", ""))"), Call("onLogin()")));
    EXPECT_EQ(Count("no subscriber for RcsdkInitSuccess"), 1);
}

// The script joins the token it is given and the one it reads from the facade at that moment. If
// the handler stored the token after raising the event, the second half would still be the old
// value.
TEST_F(SdkEventHandler, TheTokenIsStoredBeforeTheSubscribersRun) {
    lua::LuaEnv env;
    env.DoString(R"(
        seen = {}
        OrvelmontSDKEventHandler.Instance.OnFireBaseMsgTokenReceive:Add(function(token)
            seen[#seen + 1] = token .. "/" .. InitSdk.firebaseToken
        end)
    )");
    Native("OnFireBaseTokenReceived", std::string("push-token-1"));
    EXPECT_EQ(InitSdk::firebaseToken, "push-token-1");
    // Lua counts from 1, so seen[1] is the first entry, while index 0 on the C++ side is the first
    // returned value.
    EXPECT_EQ(env.DoString("return seen[1]")[0].As<std::string>(), "push-token-1/push-token-1");
}

TEST_F(SdkEventHandler, InstanceIsMadeOnceOnItsOwnObject) {
    auto handler = OrvelmontSDKEventHandler::Instance();
    // The second read must return the same handler; the single console line below confirms that no
    // other was made and dropped.
    EXPECT_EQ(OrvelmontSDKEventHandler::Instance(), handler);
    EXPECT_EQ(Count("OrvelmontSDKEventHandle 实例化"), 1);
    // The name is spelled out because the native layer addresses the object by this text; a
    // changed ObjectName would fail here.
    auto object = engine::GameObject::Find("OrvelmontSDKEventHandler");
    ASSERT_TRUE(object);
    EXPECT_EQ(object, handler->gameObject());
    EXPECT_TRUE(object->isDontDestroyOnLoad());
    EXPECT_EQ(handler->keyboardHeight, "0");
}

// Follows a handler through Dispose: its object goes at once, a call in the gap is lost, and the
// next read starts over with neither the old height nor the old subscriber.
TEST_F(SdkEventHandler, AfterDisposeTheNextReadMakesAFreshHandler) {
    lua::LuaEnv env;
    env.DoString(R"(
        old = OrvelmontSDKEventHandler.Instance
        heard = 0
        old.RcsdkLoginSuccess:Add(function() heard = heard + 1 end)
    )");
    // This shared pointer outlives Dispose, so destroyed() can still be asked. It also keeps the
    // old address occupied, so the later inequality cannot fail through reuse of memory.
    auto old = OrvelmontSDKEventHandler::Instance();
    // Moves the height away from its default, so that "0" further down proves a new handler.
    Native("SetKeyboardHeight", std::string("300"));
    Native("OnRcsdkLoginSuccess", std::string("{}"));
    // Sets the baseline: the subscriber does work before Dispose, so a count that stays at 1 later
    // means it was dropped.
    ASSERT_EQ(env.DoString("return heard")[0].As<int>(), 1);

    env.DoString("old:Dispose()");
    EXPECT_TRUE(old->destroyed());
    // No frame has run since Dispose, so a destruction put off to the end of the frame would fail
    // here.
    EXPECT_FALSE(engine::GameObject::Find("OrvelmontSDKEventHandler")) << "the object went at once";
    // A call while there is no handler is lost.
    Native("OnRcsdkLoginSuccess", std::string("{}"));
    EXPECT_EQ(Count("object OrvelmontSDKEventHandler not found"), 1);

    auto fresh = OrvelmontSDKEventHandler::Instance();
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->keyboardHeight, "0");
    EXPECT_TRUE(fresh->RcsdkLoginSuccess.empty());
    EXPECT_EQ(Count("OrvelmontSDKEventHandle 实例化"), 2);
    Native("OnRcsdkLoginSuccess", std::string("{}"));
    EXPECT_EQ(env.DoString("return heard")[0].As<int>(), 1) << "the old subscriber went with the old handler";
    // Only the last login call writes this note. The one sent in the gap reached no handler, and
    // the first one had a subscriber.
    EXPECT_EQ(Count("no subscriber for RcsdkLoginSuccess"), 1);
}

TEST_F(SdkEventHandler, ANamedCallSentBeforeTheHandlerExistsIsLost) {
    Native("OnRcsdkLoginSuccess", std::string("early"));
    EXPECT_EQ(Count("object OrvelmontSDKEventHandler not found; message OnRcsdkLoginSuccess dropped"), 1);
    auto handler = OrvelmontSDKEventHandler::Instance();
    Record(*handler);
    // Several frames pass to show that the early call is not held back and delivered once the
    // handler exists.
    Frames(3);
    EXPECT_THAT(raised, IsEmpty());
    Native("OnRcsdkLoginSuccess", std::string("late"));
    EXPECT_THAT(raised, ElementsAre("RcsdkLoginSuccess(late)"));
}

// The first call runs all three subscribers although the middle one removes itself, giving "a 1,
// once 1, c 1"; the second gives "a 2, c 2". Walking the live list instead could let "c" slip into
// the freed place and be skipped.
TEST_F(SdkEventHandler, ASubscriberThatUnsubscribesItselfWhileCalledDisturbsNoOther) {
    lua::LuaEnv env;
    env.DoString(R"(
        calls = {}
        local event = OrvelmontSDKEventHandler.Instance.RcsdkPurchaseSuccess
        event:Add(function(s) calls[#calls + 1] = "a " .. s end)
        local function once(s)
            calls[#calls + 1] = "once " .. s
            event:Remove(once)
        end
        event:Add(once)
        event:Add(function(s) calls[#calls + 1] = "c " .. s end)
    )");
    Native("OnRcsdkPurchaseSuccess", std::string("1"));
    Native("OnRcsdkPurchaseSuccess", std::string("2"));
    EXPECT_EQ(env.DoString("return table.concat(calls, ', ')")[0].As<std::string>(), "a 1, once 1, c 1, a 2, c 2");
}

// An error in a script subscriber must end as one console report. The "good" call then shows that
// the same subscriber is still attached and still runs.
TEST_F(SdkEventHandler, AFailingSubscriberIsReportedAndTheNextCallIsHandled) {
    lua::LuaEnv env;
    env.DoString(R"(
        OrvelmontSDKEventHandler.Instance.RcsdkLoginSuccess:Add(function(s)
            if s == "bad" then error("subscriber broke") end
            last = s
        end)
    )");
    Native("OnRcsdkLoginSuccess", std::string("bad"));
    EXPECT_EQ(Count("subscriber broke"), 1);
    Native("OnRcsdkLoginSuccess", std::string("good"));
    EXPECT_EQ(env.DoString("return last")[0].As<std::string>(), "good");
}

TEST_F(SdkEventHandler, BadInputFromTheLayerIsLoggedAndTheHandlerGoesOn) {
    auto handler = OrvelmontSDKEventHandler::Instance();
    Record(*handler);
    // The name lacks its final "s", so it matches no call. This and the next two lines each try a
    // different reason for refusal: unknown name, absent argument, and an argument one character
    // over the limit.
    EXPECT_FALSE(layer->SendEvent("OnRcsdkLoginSucces", std::string("{}")));
    EXPECT_FALSE(layer->SendEvent("OnFireBaseTokenReceived", std::nullopt));
    EXPECT_FALSE(layer->SendEvent("simpleHead", std::string(android::SimulatedSdk::kMaxEventArgument + 1, 'h')));
    // Gives a wrongly queued call the chance to arrive, so that the empty record below means
    // something.
    Frames(1);
    EXPECT_EQ(Count("makes no call \"OnRcsdkLoginSucces\""), 1);
    EXPECT_EQ(Count("OnFireBaseTokenReceived refused: it needs an argument"), 1);
    EXPECT_EQ(Count("simpleHead refused"), 1);
    EXPECT_THAT(raised, IsEmpty());
    // An argument as large as the layer sends shows only its start in the marker line.
    Native("simpleHead", std::string(android::SimulatedSdk::kMaxEventArgument, 'h'));
    // Stops the test here if nothing was recorded, since the next line reads raised[0].
    ASSERT_EQ(raised.size(), 1u);
    // Subscribers get the whole argument: the recorded text is the 21 characters of the name and
    // brackets plus the full length. Only the console line is shortened.
    EXPECT_EQ(raised[0].size(), std::string("OnSimpleHeadReceive()").size() + android::SimulatedSdk::kMaxEventArgument);
    // Held to the end of the test, so any use of Count has to come before this line.
    std::lock_guard<std::mutex> hold(linesLock);
    // The marker keeps up to 200 characters of the argument after its prefix, well under the
    // bound, which is checked for every captured line.
    for (const auto& [type, line] : lines) EXPECT_LT(line.size(), 1000u);
}

}  // namespace
}  // namespace rook
