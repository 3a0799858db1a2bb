#pragma once
// Shared by the hot-update screen's tests: the shipped "HotUpdate" package and loading tips as
// built-in resources of an in-app folder, the UI package loader reading them, an English
// device, the UI stage, and a virtual clock.

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/time/Engine.h"
#include "platform/engine/device/Platform.h"
#include "platform/engine/assets/Resources.h"
#include "platform/engine/device/SystemInfo.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/Stage.h"
#include "platform/ui/UIPackage.h"
#include "testing/ContentTest.h"
#include "update/screen/HULoading.h"
#include "update/screen/UI_Alert.h"
#include "update/screen/UI_Alert2.h"
#include "update/screen/UI_HotUpdate.h"

namespace rook::testing {

class HotUpdateTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        ForgetScreen();
        engine::Engine::SetClockMode(engine::ClockMode::Virtual);
        for (const char* file : {"HotUpdate.json", "configI18nLoadingtips.txt"})
            InApp(std::string("Resources/") + file, Shipped(file));
        engine::Platform::Set(engine::RuntimePlatform::Android);
        engine::Platform::SetInAppPath(content.string());
        ui::UIPackage::SetLoader([](const std::string& name) { return engine::Resources::LoadText(name); });
        auto device = engine::SystemInfo::Device();
        device.systemLanguage = "English";
        engine::SystemInfo::SetDevice(device);
        ui::Stage::Instantiate();
    }
    void TearDown() override {
        ForgetScreen();
        ui::UIPackage::SetLoader({});
        engine::Engine::Shutdown();
        ContentTest::TearDown();
    }
    // The screen, the stage, the UI root and the packages are process-wide: each test opens a
    // screen of its own on an empty root, whatever an earlier test (of any fixture) left.
    static void ForgetScreen() {
        HULoading::Close();
        HULoading::packageAdded = false;
        HULoading::insPlay = true;
        ui::Stage::SetRestart(false);
        ui::Stage::Dispose();
        if (ui::GRoot::exists()) ui::GRoot::inst()->Dispose();
        ui::UIPackage::RemoveAllPackages();
    }

    static std::string Shipped(const std::string& file) {
        return Read(std::string(ROOK_SOURCE_DIR) + "/examples/game/Resources/" + file);
    }
    static void RunFrames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Frame();
    }
    static UI_HotUpdate& Screen() { return *HULoading::ins; }
    // The topmost object of the UI root of type T, or null.
    template <class T>
    static std::shared_ptr<T> Top() {
        const auto& children = ui::GRoot::inst()->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (auto t = std::dynamic_pointer_cast<T>(*it)) return t;
        return nullptr;
    }
    static int RootChildren() { return ui::GRoot::inst()->numChildren(); }
    int Count(std::string_view fragment) const {
        int n = 0;
        for (const auto& [t, line] : lines) n += line.find(fragment) != std::string::npos;
        return n;
    }
    int Count(engine::LogType type) const {
        int n = 0;
        for (const auto& [t, line] : lines) n += t == type;
        return n;
    }
};

}  // namespace rook::testing
