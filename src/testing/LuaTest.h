#pragma once
// Shared by the Lua host's tests: the editor's direct-read mode on a content project in a
// temporary folder, whose "Product/Lua/" holds the scripts a test writes.

#include <string>
#include <string_view>

#include "lua/LuaModule.h"
#include "platform/engine/time/Engine.h"
#include "platform/engine/device/Platform.h"
#include "testing/ContentTest.h"
#include "resources/KResourceModule.h"

namespace rook::testing {

class LuaTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        engine::Engine::SetClockMode(engine::ClockMode::Virtual);
        fs::create_directories(content / "Product" / "Lua");
        engine::Platform::Set(engine::RuntimePlatform::LinuxEditor);
        KResourceModule::SetEditorProject(content.string(), "StandaloneLinux64");
        engine::Platform::SetInAppPath((content / "Product").string());
        KResourceModule::Instance(false);
        // The environment is process-wide: a fresh one, so that scripts an earlier test ran
        // (and the modules it loaded) are not there.
        LuaModule::ReCreate();
    }
    void TearDown() override {
        engine::Engine::Shutdown();
        ContentTest::TearDown();
    }
    // A script of the project, by its file path below "Product/Lua/".
    void Script(const std::string& relPath, std::string_view text) { Put(content / "Product" / "Lua" / relPath, text); }
    static lua::LuaEnv& Env() { return LuaModule::Instance().luaEnv(); }
    template <class T>
    static T Global(std::string_view name) {
        return Env().Global(name).As<T>();
    }
};

}  // namespace rook::testing
