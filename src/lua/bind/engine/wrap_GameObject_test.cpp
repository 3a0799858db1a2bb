#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <memory>
#include <string>

#include "lua/bind/LuaEnv.h"
#include "testing/EngineTest.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Time.h"
#include "platform/engine/scene/Transform.h"

namespace rook::lua {
namespace {

using ::testing::HasSubstr;

class LuaEngineFaceTest : public engine::EngineTest {
protected:
    LuaRef Eval(const std::string& chunk) { return env.DoString(chunk).at(0); }
    LuaEnv env;
};

TEST_F(LuaEngineFaceTest, ScriptsBuildAHierarchyTheEngineSees) {
    env.DoString(R"(
        local root = GameObject('Root')
        local child = GameObject('Child')
        child.transform:SetParent(root.transform)
        root.transform.position = Vector3(1, 2, 3)
        child.transform.localPosition = Vector3(0, 1, 0)
        child.layer = 5
        child:SetActive(false)
    )");
    auto root = engine::GameObject::Find("Root");
    ASSERT_TRUE(root);
    auto child = root->transform()->Find("Child");
    ASSERT_TRUE(child);
    EXPECT_EQ(child->position(), engine::Vector3(1, 3, 3));
    EXPECT_EQ(child->gameObject()->layer(), 5);
    EXPECT_FALSE(child->gameObject()->activeSelf());
    EXPECT_EQ(Eval("return GameObject.Find('Root').transform:GetChild(0).gameObject.name").As<std::string>(), "Child");
    EXPECT_EQ(Eval("return GameObject.Find('Root').transform.childCount").As<int>(), 1);
    EXPECT_EQ(Eval("return tostring(GameObject.Find('Root').transform:Find('Child').parent)").As<std::string>(),
              "Transform on 'Root'");
    // A vector read from a transform is a copy.
    EXPECT_EQ(Eval("local t = GameObject.Find('Root').transform local p = t.position p.x = 100 return t.position.x").As<float>(),
              1.0f);
    EXPECT_TRUE(Eval("local t = GameObject.Find('Root').transform return t:GetComponent('Transform') == t").As<bool>());
}

TEST_F(LuaEngineFaceTest, ADestroyedObjectIsNullAndRefusesUse) {
    auto go = engine::GameObject::Create("Hero");
    env.DoString("hero = GameObject.Find('Hero') t = hero.transform");
    EXPECT_FALSE(Eval("return IsNull(hero)").As<bool>());
    EXPECT_TRUE(Eval("return hero == GameObject.Find('Hero')").As<bool>());
    env.DoString("Object.Destroy(hero)");
    EXPECT_FALSE(Eval("return IsNull(hero)").As<bool>());  // at the end of the frame
    RunFrames(1);
    go.reset();
    EXPECT_TRUE(Eval("return IsNull(hero) and IsNull(t)").As<bool>());
    EXPECT_EQ(Eval("return tostring(hero)").As<std::string>(), "GameObject 'Hero'");
    try {
        env.DoString("local n = hero.name");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_THAT(e.message(), HasSubstr("[string \"chunk\"]:1: The object of type 'GameObject' named 'Hero' has been destroyed"));
    }
    EXPECT_THROW(env.DoString("t.position = Vector3.zero"), LuaError);
    EXPECT_THROW(env.DoString("hero:SetActive(true)"), LuaError);
    EXPECT_TRUE(Eval("return GameObject.Find('Hero') == nil").As<bool>());
    EXPECT_GT(Eval("return hero:GetInstanceID()").As<int>(), 0);  // still answers, as the engine's does
}

TEST_F(LuaEngineFaceTest, TimeFollowsTheFrames) {
    RunFrames(3);
    EXPECT_EQ(Eval("return Time.frameCount").As<int>(), 3);
    EXPECT_FLOAT_EQ(Eval("return Time.deltaTime").As<float>(), engine::Time::deltaTime());
    env.DoString("Time.timeScale = 0.5");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
    EXPECT_THROW(env.DoString("Time.frameCount = 1"), LuaError);
}

TEST_F(LuaEngineFaceTest, WrongArgumentsAreNamed) {
    env.DoString("go = GameObject('A')");
    try {
        env.DoString("go.transform:SetParent(go)");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_THAT(e.message(), HasSubstr("bad argument #1 to 'Transform:SetParent' (Transform expected, got GameObject)"));
    }
    EXPECT_TRUE(Eval("return go:AddComponent('NoSuchType') == nil").As<bool>());
}

}  // namespace
}  // namespace rook::lua
