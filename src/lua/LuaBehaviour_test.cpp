#include "lua/LuaBehaviour.h"

#include <gtest/gtest.h>

#include "testing/LuaTest.h"
#include "lua/ZeluaEvent.h"
#include "platform/engine/device/Application.h"
#include "platform/engine/device/Input.h"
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
    engine::Input::PressKey(engine::KeyCode::Escape);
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

// One frame's Update reaches the behaviours in the order they woke, and what a script does to
// the others during it takes effect at once: a behaviour destroyed or deactivated before its
// turn gets no Update (a destroyed one its OnDestroy), one that destroys itself finishes its
// call, and an error ends only the failing behaviour's call, in every frame.
TEST_F(LuaBehaviourTest, WhatAnUpdateDoesToOtherBehavioursTakesEffectWithinTheFrame) {
    Script("chain.lua", R"(
        order = {}
        actions = {}
        local M = {}
        M.__index = M
        function M.New(c) return setmetatable({ c = c, name = c.gameObject.name }, M) end
        function M:Update()
            order[#order + 1] = self.name
            if actions[self.name] then actions[self.name](self) end
        end
        function M:OnDestroy() order[#order + 1] = 'OnDestroy:' .. self.name end
        return M
    )");
    Env().DoString(R"(
        objects = {}
        for _, name in ipairs({ 'A', 'B', 'C', 'D', 'E' }) do
            objects[name] = GameObject(name)
            LuaBehaviour.AddLuaComponent(objects[name], 'Chain')
        end
    )");
    engine::Engine::Frame();
    Env().DoString(R"(
        order = {}
        actions.A = function()
            if objects.B then Object.DestroyImmediate(objects.B) objects.B = nil end
            objects.C:SetActive(false)
        end
        actions.D = function() error('D fails') end
        actions.E = function(self) if objects.E then Object.DestroyImmediate(objects.E) objects.E = nil end end
    )");
    const auto frame = [this] {
        Env().DoString("order = {}");
        engine::Engine::Frame();
        return Env().DoString("return table.concat(order, ' ')")[0].As<std::string>();
    };
    EXPECT_EQ(frame(), "A OnDestroy:B D E OnDestroy:E");
    EXPECT_TRUE(Logged("D fails"));
    EXPECT_EQ(frame(), "A D");
    Env().DoString("actions.A = nil objects.C:SetActive(true)");
    EXPECT_EQ(frame(), "A C D");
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

// The back key: a press goes down in the next frame, whoever pressed it and whenever, and is
// heard once, right after that frame's "Update" and before its "LateUpdate".
TEST_F(LuaBehaviourTest, TheBackKeyRunsKeyEscapeOnceInTheFrameItWentDown) {
    auto go = engine::GameObject::Create("Hero");
    LuaBehaviour::AddLuaComponent(go, "Rec");
    engine::Engine::Frame();
    ClearCalls();
    Env().DoString("Input.PressKey(KeyCode.Escape)\nInput.PressKey(KeyCode.Escape)\ndownBefore = Input.GetKeyDown(KeyCode.Escape)");
    EXPECT_FALSE(Global<bool>("downBefore"));  // not before its frame
    engine::Engine::Frame();
    EXPECT_EQ(Calls(), "Update KeyEscape LateUpdate");
    ClearCalls();
    engine::Engine::Frame();
    EXPECT_EQ(Calls(), "Update LateUpdate");
    EXPECT_FALSE(Env().DoString("return Input.GetKeyDown(KeyCode.Escape)")[0].As<bool>());  // nor after it
}

// Pressed by a script in the middle of a frame: every behaviour hears it in the next frame,
// each once, and none in the frame of the press.
TEST_F(LuaBehaviourTest, APressMadeDuringAFrameIsEveryBehavioursInTheNext) {
    Script("presser.lua", R"(
local M = {}
M.__index = M
function M.New(target) return setmetatable({}, M) end
function M:Update()
    seen[#seen + 1] = 'U' .. tostring(Input.GetKeyDown(KeyCode.Escape))
    if pressNow then pressNow = false; Input.PressKey(KeyCode.Escape) end
end
function M:LateUpdate() seen[#seen + 1] = 'L' .. tostring(Input.GetKeyDown(KeyCode.Escape)) end
function M:KeyEscape() seen[#seen + 1] = 'Esc' end
return M
)");
    Env().DoString("seen = {}");
    LuaBehaviour::AddLuaComponent(engine::GameObject::Create("A"), "presser");
    LuaBehaviour::AddLuaComponent(engine::GameObject::Create("B"), "presser");
    engine::Engine::Frame();
    Env().DoString("seen = {}; pressNow = true");
    for (int i = 0; i < 3; ++i) engine::Engine::Frame();
    EXPECT_EQ(Env().DoString("return table.concat(seen, ' ')")[0].As<std::string>(),
              "Ufalse Ufalse Lfalse Lfalse "
              "Utrue Esc Utrue Esc Ltrue Ltrue "
              "Ufalse Ufalse Lfalse Lfalse");
}

// A number that names no key (negative, zero, beyond the codes, or one that would wrap round
// onto Escape in a narrower integer) is never down, and pressing it presses nothing.
TEST_F(LuaBehaviourTest, KeyCodesThatNameNoKeyAreNeverDown) {
    Script("prober.lua", R"(
local M = {}
M.__index = M
function M.New(target) return setmetatable({}, M) end
function M:Update()
    local downs = {}
    for _, k in ipairs(codes) do
        if Input.GetKeyDown(k) then downs[#downs + 1] = tostring(k) end
    end
    result = table.concat(downs, ' ')
end
return M
)");
    Env().DoString(R"(
codes = {0, -27, math.tointeger(27 + 2^32), math.tointeger(27 + 2^40), (1 << 62) + 27, KeyCode.Escape}
for i = 1, #codes - 1 do Input.PressKey(codes[i]) end
)");
    LuaBehaviour::AddLuaComponent(engine::GameObject::Create("Probe"), "prober");
    engine::Engine::Frame();
    EXPECT_EQ(Global<std::string>("result"), "");
    Env().DoString("Input.PressKey(KeyCode.Escape)");
    engine::Engine::Frame();
    EXPECT_EQ(Global<std::string>("result"), "27");  // the probe itself sees a real press
}

// What a script reads of a behaviour: the functions it forwards to (nil for those its script
// object lacks), and tables of the behaviours made so far that are the script's own copies.
TEST_F(LuaBehaviourTest, ScriptsSeeTheForwardedFunctionsAndCopiesOfTheTables) {
    engine::Engine::Frame();
    Env().DoString(R"(
hero = GameObject('Hero')
b = LuaBehaviour.AddLuaComponent(hero, 'Rec')
kinds = type(b.luaKeyEscape) .. ' ' .. type(b.luaUpdate) .. ' ' .. type(b.luaFixedUpdate)
same = LuaBehaviour.BehaviourList[hero] == b
local list = LuaBehaviour.BehaviourList
list[hero] = nil
kept = LuaBehaviour.BehaviourList[hero] == b
)");
    EXPECT_EQ(Global<std::string>("kinds"), "function function nil");
    // A value that is not a function is no function to forward to.
    Script("odd.lua", R"(
local M = {}
M.__index = M
function M.New(target) return setmetatable({ Update = 5, LateUpdate = 'late' }, M) end
function M:Start() started = true end
return M
)");
    Env().DoString("odd = LuaBehaviour.AddLuaComponent(GameObject('Odd'), 'odd')");
    engine::Engine::Frame();
    EXPECT_TRUE(Global<bool>("started"));
    EXPECT_FALSE(Logged("failed"));
    EXPECT_EQ(Env().DoString("return type(odd.luaUpdate) .. ' ' .. type(odd.luaLateUpdate)")[0].As<std::string>(),
              "nil nil");
    EXPECT_TRUE(Global<bool>("same"));
    EXPECT_TRUE(Global<bool>("kept"));
    EXPECT_NE(Env().DoString("return select(2, pcall(function() b.luaUpdate = print end))")[0].As<std::string>().find(
                  "luaUpdate"),
              std::string::npos);
}

}  // namespace
}  // namespace rook
