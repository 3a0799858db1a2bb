#include "platform/android/SimulatedSdk.h"

#include <gtest/gtest.h>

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

constexpr const char* kAppKey = "0123456789abcdef0123456789abcdXY";

// The SDK object: keeps every "JavaCallLua" it is sent, with the moment it arrived.
class SdkInbox : public engine::Behaviour {
    ROOK_COMPONENT(SdkInbox)

public:
    SdkInbox() {
        RegisterMethod("JavaCallLua", [this](const std::string& json) {
            luaFuns.push_back(nlohmann::json::parse(json).at("luaFun").get<std::string>());
            arrivedAt.push_back(engine::Time::realtimeSinceStartupAsDouble());
        });
    }
    std::vector<std::string> luaFuns;
    std::vector<double> arrivedAt;
};

class SimulatedSdkTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The bridge's classes and journal are process-wide: each test starts from none.
        JavaBridge::Reset();
        inbox_ = engine::GameObject::Create("InitSdkObj")->AddComponent<SdkInbox>();
    }
    void TearDown() override {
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
        sdk_ = std::make_unique<SimulatedSdk>(settings);
        sdk_->Install();
        return *sdk_;
    }

    // Frames as a host runs them: the layer ticks once a frame.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine::Engine::Frame();
            sdk_->Tick();
        }
    }

    static AndroidJavaObject Activity() {
        return AndroidJavaClass(std::string(JavaBridge::PlayerClass)).GetStatic<AndroidJavaObject>("currentActivity");
    }

    std::shared_ptr<SdkInbox> inbox_;
    std::unique_ptr<SimulatedSdk> sdk_;
};

TEST_F(SimulatedSdkTest, SelfStartingStageReportsInitSuccessUnasked) {
    Start("Release");
    Frames(1);
    EXPECT_EQ(inbox_->luaFuns, std::vector<std::string>{"onInitSuccess"});
}

TEST_F(SimulatedSdkTest, ChinaStageWaitsForOnInit) {
    Start("ChinaProduction");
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
    for (const char* s : {"Develop", "Release", "TaiWanProduction", "chinaqa", "ChinaQA ", ""}) {
        EXPECT_FALSE(SimulatedSdk::IsChinaStage(s)) << s;
    }
}

TEST_F(SimulatedSdkTest, FailureAndNeverBehaviours) {
    Start("Develop", "failure");
    Frames(1);
    EXPECT_EQ(inbox_->luaFuns, std::vector<std::string>{"onInitFail"});

    inbox_->luaFuns.clear();
    Start("Develop", "never");
    Frames(200);
    EXPECT_TRUE(inbox_->luaFuns.empty());
    EXPECT_EQ(sdk_->pendingReports(), 0u);
}

TEST_F(SimulatedSdkTest, DelayedSuccessArrivesAfterTheDelayOnTheVirtualClock) {
    Start("Develop", "success:2");
    const double installedAt = engine::Time::realtimeSinceStartupAsDouble();
    Frames(30);  // one virtual second at the default 30 frames per second
    EXPECT_TRUE(inbox_->luaFuns.empty());
    EXPECT_EQ(sdk_->pendingReports(), 1u);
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
    const std::string country = Activity()
                                    .Call<AndroidJavaObject>("getResources")
                                    .Call<AndroidJavaObject>("getConfiguration")
                                    .Get<AndroidJavaObject>("locale")
                                    .Call<std::string>("getCountry");
    EXPECT_EQ(country, "JP");
    EXPECT_EQ(AndroidJavaClass(std::string(SimulatedSdk::BuildVersionClass)).GetStatic<int>("SDK_INT"), 33);
}

TEST_F(SimulatedSdkTest, FacadeCallsAreAnsweredAndJournalledWithTheKeyMasked) {
    Start("ChinaQA");
    AndroidJavaObject activity = Activity();
    activity.Call("onInit", "1001", kAppKey);
    activity.Call("track", "SdkInitStart", "", "");
    activity.Call("reqPermissions", "CAMERA", "STORAGE");
    EXPECT_TRUE(activity.Call<bool>("isHavePermissions", "CAMERA"));
    activity.Call("SendScreenshotData", JavaBytes{0x89, 'P', 'N', 'G'});
    activity.Call("onLogin");
    Frames(1);
    EXPECT_EQ(inbox_->luaFuns, (std::vector<std::string>{"onInitSuccess", "onOrvelLoginSuccess"}));

    std::vector<std::string> lines;
    for (const JavaCall& c : SimulatedSdk::Journal()) lines.push_back(SimulatedSdk::Format(c));
    ASSERT_GE(lines.size(), 7u);
    const std::string a = "com.rook.client.GameActivity.";
    EXPECT_EQ(lines[0], a + R"(onInit("1001", "****XY"))");
    EXPECT_EQ(lines[1].rfind("-> InitSdkObj.JavaCallLua(", 0), 0u) << lines[1];  // the init report
    EXPECT_EQ(lines[2], a + R"(track("SdkInitStart", "", ""))");
    EXPECT_EQ(lines[3], a + R"(reqPermissions("CAMERA", "STORAGE"))");
    EXPECT_EQ(lines[4], a + R"(isHavePermissions("CAMERA"))");
    EXPECT_EQ(lines[5], a + "SendScreenshotData(byte[4])");
    EXPECT_EQ(lines[6], a + "onLogin()");
    for (const std::string& line : lines) EXPECT_EQ(line.find(kAppKey), std::string::npos) << line;
}

TEST_F(SimulatedSdkTest, CallsOffTheSignatureAreMissingMethods) {
    Start("Develop");
    AndroidJavaObject activity = Activity();
    EXPECT_THROW(activity.Call("track", "only one"), JavaException);
    EXPECT_THROW(activity.Call("reportRoleLevel", 12), JavaException);
    EXPECT_THROW(activity.Call("SendScreenshotData", "not bytes"), JavaException);
    EXPECT_THROW(activity.Call("noSuchSdkMethod"), JavaException);
}

TEST_F(SimulatedSdkTest, RemovingTheLayerUnregistersIt) {
    Start("Develop");
    sdk_.reset();
    EXPECT_THROW(AndroidJavaClass(std::string(JavaBridge::PlayerClass)), JavaException);
}

}  // namespace
}  // namespace rook::android
