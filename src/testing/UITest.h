#pragma once
// Shared by the toolkit's tests: the engine fixture (virtual clock, captured console) with
// packages served from memory. The toolkit's state is process-wide (the stage and its restart
// flag, the root and its scale, packages, fonts, the screen size): each test leaves it as the
// next one expects to find it.

#include <map>
#include <string>

#include "testing/EngineTest.h"
#include "platform/engine/device/Screen.h"
#include "platform/ui/FontManager.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/Stage.h"
#include "platform/ui/UIObjectFactory.h"
#include "platform/ui/UIPackage.h"

namespace rook::ui {

class UITest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        screenWidth_ = engine::Screen::width();
        screenHeight_ = engine::Screen::height();
        UIPackage::SetLoader([this](const std::string& name) -> std::optional<std::string> {
            auto it = descriptions_.find(name);
            if (it == descriptions_.end()) return std::nullopt;
            return it->second;
        });
    }

    void TearDown() override {
        Stage::SetRestart(false);
        Stage::Dispose();
        if (GRoot::exists()) GRoot::inst()->Dispose();
        UIPackage::RemoveAllPackages();
        // The loader reads this fixture's descriptions: it must not outlive them.
        UIPackage::SetLoader({});
        FontManager::Clear();
        UIObjectFactory::Clear();
        engine::Screen::SetResolution(screenWidth_, screenHeight_);
        EngineTest::TearDown();
    }

    void Serve(const std::string& name, std::string description) { descriptions_[name] = std::move(description); }

private:
    std::map<std::string, std::string> descriptions_;
    int screenWidth_ = 0, screenHeight_ = 0;
};

}  // namespace rook::ui
