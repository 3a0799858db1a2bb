// The app's classes walked from Lua against docs/lua/app.md: the launcher, the framework
// component, the funnel and the debug switches.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "app/Main.h"
#include "app/VIRiro.h"
#include "lua/LuaBehaviour.h"
#include "lua/bind/LuaEnv.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Object.h"
#include "testing/ScriptFaceReference.h"

namespace rook {
namespace {

// A launcher and a framework component that never woke, with every object field filled (a
// walk finds an empty field as missing). The process-wide slots are put back afterwards.
class AppFaceWalk : public ::testing::Test {
protected:
    void SetUp() override {
        savedMain_ = std::exchange(Main::Instance, std::make_shared<Main>());
        savedFramework_ = std::exchange(VIRiro::Instance, std::make_shared<VIRiro>());
        savedCache_ = std::exchange(Main::_dataCache, {{"carried", "across"}});
        console_ = engine::GameObject::Create("DebugConsole");
        Main::Instance->_DebugConsole = console_;
        Main::Instance->luaBehaviour = std::make_shared<LuaBehaviour>();
    }
    void TearDown() override {
        Main::Instance = std::move(savedMain_);
        VIRiro::Instance = std::move(savedFramework_);
        Main::_dataCache = std::move(savedCache_);
        engine::Object::DestroyImmediate(console_);
    }

private:
    std::shared_ptr<Main> savedMain_;
    std::shared_ptr<VIRiro> savedFramework_;
    std::map<std::string, std::string> savedCache_;
    std::shared_ptr<engine::GameObject> console_;
};

TEST_F(AppFaceWalk, EveryMemberIsWhereTheReferenceSays) {
    lua::LuaEnv env;
    // Debugger, LossTrack and LossReason have class-level members only.
    const auto problems = testing::WalkFamily(env, "app",
                                              {
                                                  {"Main", "Main.Instance"},
                                                  {"VIRiro", "VIRiro.Instance"},
                                              });
    for (const auto& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace rook
