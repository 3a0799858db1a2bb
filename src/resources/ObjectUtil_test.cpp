// ObjectUtil from Lua, as game scripts call it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lua/bind/LuaEnv.h"
#include "platform/engine/assets/Sprite.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/device/Application.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/SpriteRenderer.h"
#include "platform/engine/scene/Transform.h"
#include "platform/engine/time/Time.h"
#include "resources/ObjectUtil.h"
#include "testing/EngineTest.h"

namespace rook {
namespace {

using engine::Vector3;

class ObjectUtilTest : public engine::EngineTest {
protected:
    void TearDown() override {
        ObjectUtil::vec3 = Vector3(0.0f);
        EngineTest::TearDown();
    }
    lua::LuaRef Eval(const std::string& chunk) { return env.DoString(chunk).at(0); }
    static std::shared_ptr<engine::Transform> MainCamera(Vector3 at) {
        auto go = engine::GameObject::Create("Main Camera");
        go->AddComponent<engine::Camera>();
        go->transform()->SetPosition(at);
        return go->transform();
    }
    lua::LuaEnv env;
};

TEST_F(ObjectUtilTest, ActsOnObjectsWithOneEngineCallEach) {
    auto parent = engine::GameObject::Create("Parent");
    auto child = engine::GameObject::Create("Child");
    child->transform()->SetParent(parent->transform());
    parent->transform()->SetPosition({10, 0, 0});
    env.SetGlobal("parent", parent);
    env.SetGlobal("child", child);
    env.DoString(R"(
        ObjectUtil.SetObjectTransform(child, 1, 2, 3)
        ObjectUtil.SetScale(child, 2, 2, 2)
        ObjectUtil.SetObjectRotation(ObjectUtil.GetTransform(child), 0, 90, 0)
        ObjectUtil.SetActive(parent, false)
    )");
    EXPECT_EQ(child->transform()->localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(child->transform()->localScale(), Vector3(2, 2, 2));
    EXPECT_NEAR(child->transform()->eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_FALSE(Eval("return ObjectUtil.GetObjectActive(child)").As<bool>());  // its parent is off
    env.DoString("ObjectUtil.SetActive(parent, true)");
    EXPECT_TRUE(Eval("return ObjectUtil.GetObjectActive(child)").As<bool>());

    auto copy = Eval("return ObjectUtil.AttachChild(parent, child)");
    EXPECT_EQ(Eval("return parent.transform.childCount").As<int>(), 2);
    EXPECT_EQ(Eval("return parent.transform:GetChild(1).gameObject.name").As<std::string>(), "Child(Clone)");
    env.DoString("ObjectUtil.Destroy(child)");
    EXPECT_FALSE(Eval("return IsNull(child)").As<bool>());  // at the end of the frame
    RunFrames(1);
    EXPECT_TRUE(Eval("return IsNull(child)").As<bool>());
    // A destroyed object gives the neutral answers.
    EXPECT_FALSE(Eval("return ObjectUtil.GetObjectActive(child)").As<bool>());
    EXPECT_TRUE(Eval("return ObjectUtil.GetTransform(child) == nil").As<bool>());
    EXPECT_TRUE(Eval("return ObjectUtil.AttachChild(parent, child) == nil").As<bool>());
}

TEST_F(ObjectUtilTest, SetTextureSetsTheSpriteOfTheRenderer) {
    auto go = engine::GameObject::Create("Icon");
    auto renderer = go->AddComponent<engine::SpriteRenderer>();
    auto texture = std::make_shared<engine::Texture2D>(4, 4, "icons");
    auto sprite = engine::Sprite::Create(texture, engine::Rect(0, 0, 4, 4), engine::Vector2(0.5f, 0.5f));
    env.SetGlobal("icon", go);
    env.SetGlobal("bare", engine::GameObject::Create("Bare"));
    env.SetGlobal("sprite", sprite);
    env.DoString("ObjectUtil.SetTexture(icon, sprite) ObjectUtil.SetTexture(bare, sprite)");
    EXPECT_EQ(renderer->sprite(), sprite);
    EXPECT_EQ(CountLogged(engine::LogType::Warning, "Bare has no SpriteRenderer"), 1);
}

TEST_F(ObjectUtilTest, TheMainCameraIsMovedAndGlided) {
    EXPECT_TRUE(Eval("return ObjectUtil.GetCameraTran() == nil").As<bool>());
    env.DoString("ObjectUtil.SetCameraPos(1, 2, 3) ObjectUtil.LerpCameraPos(5, 5)");  // no camera: nothing
    auto camera = MainCamera({0, 20, 0});
    EXPECT_TRUE(Eval("return ObjectUtil.GetCameraTran() == ObjectUtil.GetCameraTran()").As<bool>());
    env.DoString("ObjectUtil.SetCameraPos(0, 30, 0)");
    EXPECT_EQ(camera->position(), Vector3(0, 30, 0));

    struct Case {
        int fps;          // the frame's delta time is 1 / fps of game time
        float timeScale;  // 0: a frame of no game time
        Vector3 expect;   // from (0, 30, 0) towards (10, 30, -10)
    };
    engine::Time::SetMaximumDeltaTime(1.0f);
    for (const Case& c : {Case{10, 1, {5, 30, -5}}, Case{5, 1, {10, 30, -10}}, Case{2, 1, {10, 30, -10}},
                          Case{10, 0, {0, 30, 0}}}) {
        SCOPED_TRACE(c.fps);
        camera->SetPosition({0, 30, 0});
        engine::Application::SetTargetFrameRate(c.fps);
        engine::Time::SetTimeScale(c.timeScale);
        RunFrames(1);
        env.DoString("ObjectUtil.LerpCameraPos(10, -10)");
        const Vector3 p = camera->position();
        EXPECT_NEAR(p.x, c.expect.x, 1e-4f);
        EXPECT_EQ(p.y, 30.0f);  // the height stays
        EXPECT_NEAR(p.z, c.expect.z, 1e-4f);
        if (c.timeScale > 0 && c.fps <= 5) {
            EXPECT_EQ(p, c.expect);  // 0.2 s or more: straight onto the target
        }
    }
    EXPECT_EQ(ObjectUtil::vec3, Vector3(10, 30, -10));
}

}  // namespace
}  // namespace rook
