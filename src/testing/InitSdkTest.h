#pragma once
// Shared by the SDK facade's tests: real content roots, the virtual clock, the simulated Java
// layer, and the facade on the scene object the layer sends its messages to.

#include <memory>
#include <string>
#include <vector>

#include "platform/android/JavaBridge.h"
#include "platform/android/JavaJournal.h"
#include "platform/android/SimulatedSdk.h"
#include "platform/engine/time/Engine.h"
#include "platform/engine/scene/GameObject.h"
#include "app/AppSettings.h"
#include "testing/ContentTest.h"
#include "sdk/InitSdk.h"

namespace rook::testing {

class InitSdkTest : public ContentTest {
protected:
    static constexpr const char* kActivity = "com.rook.client.GameActivity";

    void SetUp() override {
        ContentTest::SetUp();
        engine::Engine::SetClockMode(engine::ClockMode::Virtual);
        ForgetFacade();
    }
    void TearDown() override {
        engine::Engine::Shutdown();
        layer.reset();
        android::JavaBridge::Reset();
        ForgetFacade();
        ContentTest::TearDown();
    }
    // The facade's state and the package settings are process-wide: each test starts from a
    // facade that never ran, on the built-in settings (a test whose package has its own file
    // loads it).
    static void ForgetFacade() {
        InitSdk::Stage = "Develop";
        InitSdk::androidJavaClass.reset();
        InitSdk::androidJavaObject = {};
        InitSdk::versionInfo.reset();
        InitSdk::orvelmontSDKInstance.reset();
        InitSdk::orvelmontSDKChinaInstance.reset();
        InitSdk::LocalVersion.clear();
        InitSdk::PkgVersion.clear();
        InitSdk::topNotchHeight = 0;
        InitSdk::bottomNotchHeight = 0;
        InitSdk::firebaseToken.clear();
        InitSdk::storeChannel.clear();
        InitSdk::bKickOffline = false;
        InitSdk::bSwitchAccount = false;
        InitSdk::bSwitchJson.clear();
        InitSdk::playerId_Login.clear();
        InitSdk::chinaInitStatus = 0;
        InitSdk::convertedImg.reset();
        AppSettings::Set(AppSettings::Defaults());
    }

    android::SimulatedSdk& InstallLayer(const std::string& stage = "Develop", bool permissionsGranted = true,
                                        double initDelaySeconds = 0) {
        android::SimulatedSdkSettings settings;
        settings.initDelaySeconds = initDelaySeconds;
        settings.sdkObject = std::string(InitSdk::SdkObjectName);
        settings.stage = stage;
        settings.permissionsGranted = permissionsGranted;
        layer = std::make_unique<android::SimulatedSdk>(settings);
        layer->Install();
        return *layer;
    }

    static std::shared_ptr<InitSdk> AddFacade() {
        return engine::GameObject::Create(std::string(InitSdk::SdkObjectName))->AddComponent<InitSdk>();
    }

    // Frames as the host runs them: the layer ticks once a frame.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine::Engine::Frame();
            if (layer) layer->Tick();
        }
    }

    // The calls into Java (messages back left out) from entry `from` on, one line each.
    static std::vector<std::string> JavaCalls(std::size_t from = 0) {
        std::vector<std::string> lines;
        const auto entries = android::JavaJournal::Entries();
        for (std::size_t i = from; i < entries.size(); ++i) {
            if (entries[i].kind != android::JavaCall::Kind::Message) lines.push_back(android::JavaJournal::Format(entries[i]));
        }
        return lines;
    }
    static std::size_t JournalSize() { return android::JavaJournal::Entries().size(); }
    static std::string Call(const std::string& methodAndArgs) { return std::string(kActivity) + "." + methodAndArgs; }

    std::unique_ptr<android::SimulatedSdk> layer;
};

}  // namespace rook::testing
