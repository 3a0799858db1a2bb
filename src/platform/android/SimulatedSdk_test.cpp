/*
 * Drives the simulated SDK layer the way the game does: calls go in through the Java classes, and
 * results are read from components on scene objects that record what they are sent. The base
 * fixture owns the layer and the inbox for reports; a derived one adds an inbox for the named
 * calls. Start installs a layer, and Frames runs the engine and then ticks the layer. Messages
 * reach an inbox when a frame runs, so expectations about them come after a call to Frames.
 */
#include "platform/android/SimulatedSdk.h"

#include <gtest/gtest.h>

#include <optional>

#include <nlohmann/json.hpp>

#include "platform/android/AndroidJavaClass.h"
#include "platform/android/JavaBridge.h"
#include "platform/engine/scene/Behaviour.h"
#include "testing/EngineTest.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/device/SystemInfo.h"
#include "platform/engine/time/Time.h"

namespace rook::android {
namespace {

// The journal's masked form keeps the last two characters, which the expected onInit line below
// relies on.
constexpr const char* kAppKey = "0123456789abcdef0123456789abcdXY";

// The SDK object: keeps every "JavaCallLua" it is sent, with the moment it arrived.
class SdkInbox : public engine::Behaviour {
    ROOK_COMPONENT(SdkInbox)

public:
    SdkInbox() {
        RegisterMethod("JavaCallLua", [this](const std::string& json) {
            // Each report must be JSON with a "luaFun" string; at() throws on one without it.
            luaFuns.push_back(nlohmann::json::parse(json).at("luaFun").get<std::string>());
            arrivedAt.push_back(engine::Time::realtimeSinceStartupAsDouble());
        });
    }
    std::vector<std::string> luaFuns;
    // Entry i belongs to luaFuns[i] as long as the two are not cleared separately.
    std::vector<double> arrivedAt;
};

class SimulatedSdkTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The bridge's classes and journal are process-wide: each test starts from none.
        JavaBridge::Reset();
        // The name has to match the sdkObject that Start sets, or the reports would not find the
        // inbox.
        inbox_ = engine::GameObject::Create("InitSdkObj")->AddComponent<SdkInbox>();
    }
    void TearDown() override {
        // The layer goes first because its destructor unregisters classes from the bridge, which
        // is reset next.
        sdk_.reset();
        JavaBridge::Reset();
        EngineTest::TearDown();
    }

    SimulatedSdk& Start(std::string stage, std::string behaviour = "success") {
        SimulatedSdkSettings settings;
        settings.sdkObject = "InitSdkObj";
        settings.stage = std::move(stage);
        settings.appKey = kAppKey;
        SimulatedSdk::ParseBehaviour(behaviour, settings);
        // On a second Start the assignment destroys the old layer after the new one is built but
        // before it is installed. The old layer's unregistering therefore cannot remove the new
        // one's classes.
        sdk_ = std::make_unique<SimulatedSdk>(settings);
        sdk_->Install();
        return *sdk_;
    }

    // Frames as a host runs them: the layer ticks once a frame.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The engine frame comes first, so what Tick sends is delivered by the next pass of
            // the loop and not by this one.
            engine::Engine::Frame();
            sdk_->Tick();
        }
    }

    // Looks the activity up afresh through the player class, as the facade does, so it follows
    // whichever layer is installed.
    static AndroidJavaObject Activity() {
        return AndroidJavaClass(std::string(JavaBridge::PlayerClass)).GetStatic<AndroidJavaObject>("currentActivity");
    }

    std::shared_ptr<SdkInbox> inbox_;
    std::unique_ptr<SimulatedSdk> sdk_;
};

TEST_F(SimulatedSdkTest, SelfStartingStageReportsInitSuccessUnasked) {
    Start("Release");
    // One frame is enough: with no delay the report was already sent inside Install.
    Frames(1);
    EXPECT_EQ(inbox_->luaFuns, std::vector<std::string>{"onInitSuccess"});
}

TEST_F(SimulatedSdkTest, ChinaStageWaitsForOnInit) {
    Start("ChinaProduction");
    // Several frames pass so that a report sent without onInit would have had time to arrive.
    Frames(3);
    EXPECT_TRUE(inbox_->luaFuns.empty());
    Activity().Call("onInit", "1001", kAppKey);
    Activity().Call("onInit", "1001", kAppKey);  // a second start-up is not reported again
    Frames(1);
    EXPECT_EQ(inbox_->luaFuns, std::vector<std::string>{"onInitSuccess"});
}

TEST(SimulatedSdkStages, OnlyTheFourChinaStagesWaitForOnInit) {
    for (const char* s : {"ChinaQA", "ChinaPreRelease", "ChinaBussiness", "ChinaProduction"}) {
        EXPECT_TRUE(SimulatedSdk::IsChinaStage(s)) << s;
    }
    // The match is exact: a different case, a trailing space or an empty stage all count as
    // self-starting.
    for (const char* s : {"Develop", "Release", "TaiWanProduction", "chinaqa", "ChinaQA ", ""}) {
        EXPECT_FALSE(SimulatedSdk::IsChinaStage(s)) << s;
    }
}

TEST_F(SimulatedSdkTest, FailureAndNeverBehaviours) {
    Start("Develop", "failure");
    Frames(1);
    EXPECT_EQ(inbox_->luaFuns, std::vector<std::string>{"onInitFail"});

    // The inbox outlives the first layer, so its "onInitFail" has to be cleared before the second
    // one is observed.
    inbox_->luaFuns.clear();
    Start("Develop", "never");
    Frames(200);
    EXPECT_TRUE(inbox_->luaFuns.empty());
    // "never" queues nothing at all, as opposed to holding a report that does not come due.
    EXPECT_EQ(sdk_->pendingReports(), 0u);
}

TEST_F(SimulatedSdkTest, DelayedSuccessArrivesAfterTheDelayOnTheVirtualClock) {
    Start("Develop", "success:2");
    const double installedAt = engine::Time::realtimeSinceStartupAsDouble();
    Frames(30);  // one virtual second at the default 30 frames per second
    EXPECT_TRUE(inbox_->luaFuns.empty());
    EXPECT_EQ(sdk_->pendingReports(), 1u);
    // That makes 70 frames, about 2.33 s. The report comes due near frame 60 and is delivered one
    // frame later, at about 2.03 s, which fits between the two bounds below.
    Frames(40);
    ASSERT_EQ(inbox_->luaFuns, std::vector<std::string>{"onInitSuccess"});
    EXPECT_GE(inbox_->arrivedAt[0] - installedAt, 2.0);
    EXPECT_LT(inbox_->arrivedAt[0] - installedAt, 2.2);  // the frame after it came due
}

TEST(SimulatedSdkBehaviour, ParsesOutcomeAndDelay) {
    struct Case {
        const char* text;
        SdkInitOutcome outcome;
        double delay;
    };
    // A text without a colon must give a delay of 0, the same as an explicit ":0".
    const Case cases[] = {{"success", SdkInitOutcome::Success, 0},
                          {"failure:1.5", SdkInitOutcome::Failure, 1.5},
                          {"never", SdkInitOutcome::Never, 0},
                          {"success:0", SdkInitOutcome::Success, 0}};
    for (const Case& c : cases) {
        SimulatedSdkSettings s;
        SimulatedSdk::ParseBehaviour(c.text, s);
        EXPECT_EQ(s.initOutcome, c.outcome) << c.text;
        EXPECT_DOUBLE_EQ(s.initDelaySeconds, c.delay) << c.text;
    }
    // In turn: no outcome, wrong case, colon without a number, negative delay, trailing letter,
    // unknown outcome with a good delay, and a value that parses but is not finite.
    for (const char* bad : {"", "Success", "success:", "success:-1", "success:2s", "later:1", "success:nan"}) {
        SimulatedSdkSettings s;
        EXPECT_THROW(SimulatedSdk::ParseBehaviour(bad, s), std::invalid_argument) << bad;
    }
}

TEST_F(SimulatedSdkTest, AnswersTheDeviceCountryThroughTheLocale) {
    engine::DeviceInfo device = engine::SystemInfo::Device();
    device.country = "JP";
    engine::SystemInfo::SetDevice(device);
    Start("Develop");
    // Walks the same chain as Android code does; "locale" is a field, so it is read with Get where
    // the other steps are calls.
    const std::string country = Activity()
                                    .Call<AndroidJavaObject>("getResources")
                                    .Call<AndroidJavaObject>("getConfiguration")
                                    .Get<AndroidJavaObject>("locale")
                                    .Call<std::string>("getCountry");
    EXPECT_EQ(country, "JP");
    EXPECT_EQ(AndroidJavaClass(std::string(SimulatedSdk::BuildVersionClass)).GetStatic<int>("SDK_INT"), 33);
}

TEST_F(SimulatedSdkTest, FacadeCallsAreAnsweredAndJournalledWithTheKeyMasked) {
    // A China stage keeps the journal free of an init report until onInit is called, which fixes
    // the line numbers checked below.
    Start("ChinaQA");
    AndroidJavaObject activity = Activity();
    activity.Call("onInit", "1001", kAppKey);
    activity.Call("track", "SdkInitStart", "", "");
    // Two strings go to a method defined with no parameters, which its varargs flag permits.
    activity.Call("reqPermissions", "CAMERA", "STORAGE");
    EXPECT_TRUE(activity.Call<bool>("isHavePermissions", "CAMERA"));
    activity.Call("SendScreenshotData", JavaBytes{0x89, 'P', 'N', 'G'});
    activity.Call("onLogin");
    Frames(1);
    // Both reports were sent before the frame ran, and they arrive in the order they were sent.
    EXPECT_EQ(inbox_->luaFuns, (std::vector<std::string>{"onInitSuccess", "onOrvelLoginSuccess"}));

    std::vector<std::string> lines;
    for (const JavaCall& c : SimulatedSdk::Journal()) lines.push_back(SimulatedSdk::Format(c));
    // An assertion rather than an expectation, because the lines below index up to 6 and must not
    // run past the end.
    ASSERT_GE(lines.size(), 7u);
    const std::string a = "com.rook.client.GameActivity.";
    EXPECT_EQ(lines[0], a + R"(onInit("1001", "****XY"))");
    // The report stands right after the onInit line because it is sent while that call is still
    // running. The check covers the start of the line and leaves the JSON open.
    EXPECT_EQ(lines[1].rfind("-> InitSdkObj.JavaCallLua(", 0), 0u) << lines[1];  // the init report
    EXPECT_EQ(lines[2], a + R"(track("SdkInitStart", "", ""))");
    EXPECT_EQ(lines[3], a + R"(reqPermissions("CAMERA", "STORAGE"))");
    EXPECT_EQ(lines[4], a + R"(isHavePermissions("CAMERA"))");
    // Byte arrays are journalled by length: the four bytes sent above appear as byte[4].
    EXPECT_EQ(lines[5], a + "SendScreenshotData(byte[4])");
    EXPECT_EQ(lines[6], a + "onLogin()");
    for (const std::string& line : lines) EXPECT_EQ(line.find(kAppKey), std::string::npos) << line;
}

TEST_F(SimulatedSdkTest, CallsOffTheSignatureAreMissingMethods) {
    Start("Develop");
    AndroidJavaObject activity = Activity();
    // The four calls fail for different reasons: too few arguments, a number in place of a string,
    // a string in place of bytes, and a name that was never defined.
    EXPECT_THROW(activity.Call("track", "only one"), JavaException);
    EXPECT_THROW(activity.Call("reportRoleLevel", 12), JavaException);
    EXPECT_THROW(activity.Call("SendScreenshotData", "not bytes"), JavaException);
    EXPECT_THROW(activity.Call("noSuchSdkMethod"), JavaException);
}

TEST_F(SimulatedSdkTest, RemovingTheLayerUnregistersIt) {
    Start("Develop");
    sdk_.reset();
    // Building the class object is itself the lookup, so the constructor is what throws.
    EXPECT_THROW(AndroidJavaClass(std::string(JavaBridge::PlayerClass)), JavaException);
}

// The SDK event handler's object as the layer sees it: every named call it may make, kept.
class EventInbox : public engine::Behaviour {
    ROOK_COMPONENT(EventInbox)

public:
    EventInbox() {
        // Taking the names from the layer means a call added to its table is recorded here without
        // further change.
        for (const std::string& name : SimulatedSdk::EventNames()) {
            // The name is captured by copy because the list it comes from is gone once the
            // constructor ends.
            RegisterMethod(name, [this, name](const std::string& arg) {
                calls.push_back(name + "(" + arg + ")");
                arrivedAt.push_back(engine::Time::realtimeSinceStartupAsDouble());
            });
        }
    }
    std::vector<std::string> calls;
    std::vector<double> arrivedAt;
};

class SimulatedSdkEvents : public SimulatedSdkTest {
protected:
    void SetUp() override {
        SimulatedSdkTest::SetUp();
        // This is the default eventObject, which Start leaves as it is; a different name here
        // would leave the inbox empty.
        events = engine::GameObject::Create("OrvelmontSDKEventHandler")->AddComponent<EventInbox>();
        Start("Develop");
        Frames(1);  // the init report is out of the way
    }
    std::shared_ptr<EventInbox> events;
};

TEST_F(SimulatedSdkEvents, NamedCallsArriveAtTheNextFrameWithTheirArgumentOrTheUsualOne) {
    const std::string userId = "sim-" + engine::SystemInfo::deviceUniqueIdentifier();
    // The order of the cases matters: all of them share one layer, so the two purchases without an
    // argument must be numbered 1 and 2.
    const struct {
        const char* name;
        std::optional<std::string> arg;
        std::string arrives;
    } cases[] = {
        {"OnRcsdkLoginSuccess", R"({"uid":"7"})", R"(OnRcsdkLoginSuccess({"uid":"7"}))"},
        {"OnRcsdkLoginSuccess", std::nullopt, "OnRcsdkLoginSuccess({\"userId\":\"" + userId + "\"})"},
        {"rcsdkLoginSuccess", std::nullopt, "rcsdkLoginSuccess({\"userId\":\"" + userId + "\"})"},
        {"OnRcsdkInitSuccess", std::nullopt, R"(OnRcsdkInitSuccess({"code":0,"msg":"init success"}))"},
        {"OnRcsdkPurchaseSuccess", std::nullopt, R"(OnRcsdkPurchaseSuccess({"code":0,"orderId":"sim-order-1"}))"},
        {"OnRcsdkPurchaseSuccess", std::nullopt, R"(OnRcsdkPurchaseSuccess({"code":0,"orderId":"sim-order-2"}))"},
        {"OnRcsdkOfflineSuccess", std::nullopt, "OnRcsdkOfflineSuccess()"},
        {"OnRcsdkSwitchAccountSuccess", std::nullopt, "OnRcsdkSwitchAccountSuccess()"},
        {"OnFireBaseTokenReceived", "tok-1", "OnFireBaseTokenReceived(tok-1)"},
        {"SetKeyboardHeight", "", "SetKeyboardHeight()"},  // an empty text is an argument
        {"PermissionRequestFail", "CAMERA", "PermissionRequestFail(CAMERA)"},
        {"customHead", "head.png", "customHead(head.png)"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that the comparison below sees that case's call and no earlier
        // one.
        events->calls.clear();
        EXPECT_TRUE(sdk_->SendEvent(c.name, c.arg)) << c.name;
        EXPECT_TRUE(events->calls.empty()) << "nothing before the next frame";
        Frames(1);
        EXPECT_EQ(events->calls, std::vector<std::string>{c.arrives}) << c.name;
    }
    // Accepted calls must not log errors, not even those sent with an empty text.
    EXPECT_EQ(CountLogged(engine::LogType::Error, "SimulatedSdk"), 0);
}

TEST_F(SimulatedSdkEvents, RefusedCallsAreLoggedAndSendNothing) {
    const struct {
        const char* name;
        std::optional<std::string> arg;
        const char* says;
    } cases[] = {
        {"OnRcsdkLogin", "{}", "the SDK layer makes no call \"OnRcsdkLogin\""},
        {"onrcsdkloginsuccess", "{}", "the SDK layer makes no call \"onrcsdkloginsuccess\""},
        {"", "{}", "the SDK layer makes no call \"\""},
        {"OnFireBaseTokenReceived", std::nullopt, "OnFireBaseTokenReceived refused: it needs an argument"},
        {"SetKeyboardHeight", std::nullopt, "SetKeyboardHeight refused: it needs an argument"},
        {"OnRcsdkLoginSuccess", std::string(SimulatedSdk::kMaxEventArgument + 1, 'x'),
         "OnRcsdkLoginSuccess refused: its argument of 65537 bytes is longer than 65536"},
    };
    // The init report from SetUp is already in the journal, so the later comparison is against
    // this count and not against zero.
    const std::size_t journal = SimulatedSdk::Journal().size();
    for (const auto& c : cases) {
        EXPECT_FALSE(sdk_->SendEvent(c.name, c.arg)) << c.name;
        // Each text has to match exactly one line, so the refusals are told apart by the quoted
        // name or by the reason given.
        EXPECT_EQ(CountLogged(engine::LogType::Error, c.says), 1) << c.name;
    }
    // An unknown name is named but not echoed whole: the line stays short.
    EXPECT_FALSE(sdk_->SendEvent(std::string(1000, 'N'), "{}"));
    // The name alone has 1000 characters, so a line below that length shows it was clipped, even
    // with the list of known calls added.
    for (const std::string& line : Logged(engine::LogType::Error)) EXPECT_LT(line.size(), 1000u) << line;
    Frames(2);
    EXPECT_TRUE(events->calls.empty());
    EXPECT_EQ(SimulatedSdk::Journal().size(), journal) << "no message crossed the bridge";
    // The layer goes on: a good call after the bad ones arrives.
    EXPECT_TRUE(sdk_->SendEvent("OnRcsdkRightAgeSuccess", std::string(SimulatedSdk::kMaxEventArgument, '1')));
    // The argument just sent is exactly kMaxEventArgument bytes long, the largest that is
    // accepted.
    Frames(1);
    EXPECT_EQ(events->calls.size(), 1u);
}

TEST_F(SimulatedSdkEvents, ScheduledCallsComeDueOnTheEngineClockInTheirOrder) {
    const double start = engine::Time::realtimeSinceStartupAsDouble();
    // The latest event is scheduled first, so the order expected below shows that due times decide
    // between ticks, while the two at 1.0 s keep the order they were asked for.
    sdk_->ScheduleEvent({"OnRadioPlayingStatus", "late", 2.0});
    sdk_->ScheduleEvent({"OnRadioPlayingStatus", "early", 1.0});
    sdk_->ScheduleEvent({"OnLivePlayingStatus", "also early", 1.0});
    sdk_->ScheduleEvent({"NoSuchCall", "x", 1.0});
    Frames(29);  // not quite a virtual second
    EXPECT_TRUE(events->calls.empty());
    // 99 frames in all, about 3.3 s, which leaves room for the 2.0 s event and the extra frame its
    // delivery takes.
    Frames(70);
    EXPECT_EQ(events->calls, (std::vector<std::string>{"OnRadioPlayingStatus(early)", "OnLivePlayingStatus(also early)",
                                                       "OnRadioPlayingStatus(late)"}));
    EXPECT_GE(events->arrivedAt[0] - start, 1.0);
    EXPECT_GE(events->arrivedAt[2] - start, 2.0);
    // ScheduleEvent accepted the unknown name without complaint; the one error comes from the
    // send.
    EXPECT_EQ(CountLogged(engine::LogType::Error, "makes no call \"NoSuchCall\""), 1) << "checked when it came due";
}

TEST(SimulatedSdkTimedEvents, ParsesNameArgumentAndTime) {
    const struct {
        const char* text;
        const char* name;
        std::optional<std::string> arg;
        double seconds;
    } cases[] = {
        {"OnRcsdkOfflineSuccess@3", "OnRcsdkOfflineSuccess", std::nullopt, 3},
        {"SetKeyboardHeight=320@0.5", "SetKeyboardHeight", "320", 0.5},
        {"SetKeyboardHeight=@0", "SetKeyboardHeight", "", 0},
        // The name ends at the first "=", the time starts after the last "@".
        {R"(OnRcsdkLoginSuccess={"mail":"a@b.c","k":"x=y"}@12)", "OnRcsdkLoginSuccess", R"({"mail":"a@b.c","k":"x=y"})", 12},
    };
    for (const auto& c : cases) {
        const TimedSdkEvent e = SimulatedSdk::ParseTimedEvent(c.text);
        EXPECT_EQ(e.name, c.name) << c.text;
        // Compares optionals, so an unset argument and an empty one count as different: the first
        // case expects none, the third an empty text.
        EXPECT_EQ(e.arg, c.arg) << c.text;
        EXPECT_DOUBLE_EQ(e.seconds, c.seconds) << c.text;
    }
    // In turn: no "@", no number after it, a negative time, a trailing letter, an infinite time,
    // and two texts whose name is empty, one of them with an argument.
    for (const char* bad : {"OnRcsdkOfflineSuccess", "OnRcsdkOfflineSuccess@", "OnRcsdkOfflineSuccess@-1",
                            "OnRcsdkOfflineSuccess@1s", "OnRcsdkOfflineSuccess@inf", "@2", "=x@2"}) {
        EXPECT_THROW(SimulatedSdk::ParseTimedEvent(bad), std::invalid_argument) << bad;
    }
}

TEST_F(SimulatedSdkTest, TheLayerKnownToScriptsIsTheLiveOne) {
    // Null at this point also shows that layers from earlier tests cleared the process-wide
    // pointer when they were destroyed.
    EXPECT_EQ(SimulatedSdk::Installed(), nullptr);
    Start("Develop");
    EXPECT_EQ(SimulatedSdk::Installed(), sdk_.get());
    EXPECT_EQ(Activity().Call<std::string>("getPackageName"), "com.rook.client");
    sdk_.reset();
    EXPECT_EQ(SimulatedSdk::Installed(), nullptr);
}

}  // namespace
}  // namespace rook::android
