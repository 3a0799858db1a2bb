#pragma once
// For the tests that read the example game back: the project packed into a real app package,
// and the resource layer booted on it as on a device.

#include <filesystem>

#include "cli/pack/ContentPacker.h"
#include "cli/pack/PackOutput.h"
#include "platform/engine/time/Engine.h"
#include "testing/ContentTest.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr/ResMgr.h"

namespace rook::pack {

class PackedGameTest : public testing::ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        auto project = ContentProject::Read(std::filesystem::path(ROOK_SOURCE_DIR) / "examples" / "game");
        Adjust(project);
        const auto apk = root / "game.apk";
        PackOutput::WritePackage(ContentPacker(project, "Android").Run(), apk);
        engine::Engine::SetClockMode(engine::ClockMode::Virtual);
        engine::Platform::Set(engine::RuntimePlatform::Android);
        engine::Platform::SetInAppPath(apk.string());
        KResourceModule::Instance(false);
        ResMgr::SetFileSearchStrategy();
        ResMgr::PreloadManifest();
    }
    // A test's changes to the example project before it is packed.
    virtual void Adjust(ContentProject&) {}

    void TearDown() override {
        ResMgr::DisposeAll();
        engine::Engine::Shutdown();
        ContentTest::TearDown();
    }
};

}  // namespace rook::pack
