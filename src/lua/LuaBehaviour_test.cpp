#include "lua/LuaBehaviour.h"

#include <gtest/gtest.h>

#include "testing/LuaTest.h"
#include "lua/ZeluaEvent.h"
#include "platform/engine/device/Application.h"
#include "platform/engine/time/Engine.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Time.h"
#include "resources/ReleaseClock.h"

#include <nlohmann/json.hpp>

namespace rook {
namespace {

// Every forwarded call appends its name to the global `calls`.
constexpr const char* kRecorder = R"(
calls = calls or {}
local M = {}
M.__index = M
function M.New(target) return setmetatable({ target = target }, M) end
local function rec(name) return function(self, arg)
    calls[#calls + 1] = name .. (arg ~= nil and ('(' .. tostring(type(arg) == 'userdata' and 'c' or arg) .. ')') or '')
end end
for _, n in ipairs({'Start', 'Update', 'LateUpdate', 'OnApplicationFocus', 'OnApplicationPause', 'KeyEscape'}) do
    M[n] = rec(n)
end
function M:Awake(c) calls[#calls + 1] = 'Awake' ; assert(c == self.target) end
function M:OnDestroy(c) calls[#calls + 1] = 'OnDestroy:' .. tostring(self ~= nil) end
return M
)";

class LuaBehaviourTest : public testing::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        Script("rec.lua", kRecorder);
        Script("other.lua", kRecorder);
    }
    std::string Calls() {
        return Env().DoString("return table.concat(calls or {}, ' ')")[0].As<std::string>();
    }
    void ClearCalls() { Env().DoString("calls = {}"); }
};

TEST_F(LuaBehaviourTest, ForwardsTheLifecycleToTheScriptObject) {
    auto go = engine::GameObject::Create("Hero");
    LuaBehaviour::AddLuaComponent(go, "Rec");
    engine::Engine::Frame();
    EXPECT_EQ(Calls(), "Awake Start Update LateUpdate");
    ClearCalls();
    engine::Application::SetFocus(false);
    engine::Engine::Frame();
    // The notification, then the per-frame check: the script hears the change twice.
    EXPECT_NE(Calls().find("OnApplicationFocus(false) Update OnApplicationFocus(false)"), std::string::npos) << Calls();
    engine::Object::DestroyImmediate(go);
    EXPECT_NE(Calls().find("OnDestroy:true"), std::string::npos);
    EXPECT_TRUE(Logged("LuaBehaviour OnDestroy: Rec"));
}

TEST_F(LuaBehaviourTest, TheSamePathTwiceGivesTheFirstComponentAnotherPathASecond) {
    auto go = engine::GameObject::Create("Hero");
    auto a = LuaBehaviour::AddLuaComponent(go, "Rec");
    EXPECT_EQ(LuaBehaviour::AddLuaComponent(go, "Rec"), a);
    EXPECT_EQ(Calls(), "Awake");
    auto b = LuaBehaviour::AddLuaComponent(go, "Other");
    EXPECT_NE(a, b);
    EXPECT_EQ(LuaBehaviour::BehaviourList.at(go), b);
    EXPECT_EQ(go->GetComponents<LuaBehaviour>().size(), 2u);
}

TEST_F(LuaBehaviourTest, AModuleWhoseNewGivesNoTableGetsNothingForwarded) {
    Script("notable.lua", "return { New = function() return 1 end, Update = function() bad = true end }");
    auto go = engine::GameObject::Create("Hero");
    auto b = LuaBehaviour::AddLuaComponent(go, "NoTable");
    engine::Engine::Frame();
    EXPECT_FALSE(b->cacheTable().alive());
    EXPECT_TRUE(Env().Global("bad").isNil());
}

TEST_F(LuaBehaviourTest, TwoLiveBehavioursRunTheReleaseClockTwiceAsFast) {
    auto one = engine::GameObject::Create("One");
    auto two = engine::GameObject::Create("Two");
    LuaBehaviour::AddLuaComponent(one, "Rec");
    LuaBehaviour::AddLuaComponent(two, "Rec");
    engine::Engine::Frame();
    const float before = ReleaseClock::currentTimer;
    for (int i = 0; i < 10; ++i) engine::Engine::Frame();
    EXPECT_NEAR(ReleaseClock::currentTimer - before, 20 * engine::Time::deltaTime(), 1e-4);
    EXPECT_FLOAT_EQ(Env().DoString("return LuaBehaviour.currentTimer")[0].As<float>(), ReleaseClock::currentTimer);
}

TEST_F(LuaBehaviourTest, DuringARestartOnlyOnDestroyReachesScripts) {
    auto go = engine::GameObject::Create("Hero");
    LuaBehaviour::AddLuaComponent(go, "Rec");
    engine::Engine::Frame();
    ClearCalls();
    bool restarting = true;
    LuaBehaviour::RestartGuard = [&restarting] { return restarting; };
    engine::Application::SetFocus(false);
    engine::Application::SetPause(true);
    for (int i = 0; i < 3; ++i) engine::Engine::Frame();
    EXPECT_EQ(Calls(), "");
    LuaBehaviour::DisposeLuaTable();
    EXPECT_EQ(Calls(), "OnDestroy:false");  // the script object is gone, the component is not
    EXPECT_TRUE(LuaBehaviour::BehaviourList.empty());
    ZeluaEvent::Clear();
    LuaModule::ReCreate();
    restarting = false;
    engine::Application::SetFocus(true);
    engine::Application::SetPause(false);
    // The new world builds its behaviours from scratch.
    auto again = engine::GameObject::Create("Hero2");
    LuaBehaviour::AddLuaComponent(again, "Rec");
    engine::Engine::Frame();
    EXPECT_EQ(Calls(), "Awake Start Update LateUpdate");
    LuaBehaviour::RestartGuard = nullptr;
}

TEST_F(LuaBehaviourTest, ScriptsAddBehavioursAndTemplatesCarryTheirModule) {
    Env().DoString("local go = GameObject('FromLua')\nb = LuaBehaviour.AddLuaComponent(go, 'Rec')\npath = b.LuaPath");
    EXPECT_EQ(Global<std::string>("path"), "Rec");
    auto tmpl = engine::GameObject::CreateTemplate("T");
    auto c = std::dynamic_pointer_cast<LuaBehaviour>(tmpl->AddComponent("LuaBehaviour"));
    ASSERT_TRUE(c);
    c->Deserialize(nlohmann::json::parse(R"({"luaModule": "Other"})"));
    auto copy = engine::GameObject::Instantiate(tmpl);
    ClearCalls();
    engine::Engine::Frame();
    auto live = copy->GetComponent<LuaBehaviour>();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->LuaPath, "Other");
    EXPECT_TRUE(live->cacheTable().isTable());
}

}  // namespace
}  // namespace rook
