// Scripts drive the gesture service with fingers, and cast rays from cameras.

#include <gtest/gtest.h>

#include <string>

#include "lua/bind/LuaEnv.h"
#include "lua/bind/LuaError.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "platform/engine/time/Engine.h"
#include "testing/GestureTest.h"

namespace rook::gesture {
namespace {

class ScriptedTouches : public GestureTest {
protected:
    lua::LuaEnv env;
};

TEST_F(ScriptedTouches, AScriptedTapIsRecognizedInTheFramesAfter) {
    env.DoString("TouchSource.Inject(0, TouchPhase.Began, 300, 400)");
    engine::Engine::Frame();
    EXPECT_EQ(env.DoString("return TouchSource.touchCount")[0].As<int>(), 1);
    EXPECT_EQ(env.DoString("local t = TouchSource.GetTouch(0) return t.phase == TouchPhase.Began and t.position.x")[0]
                  .As<float>(),
              300.0f);
    env.DoString("TouchSource.Inject(0, TouchPhase.Ended, 300, 400)");
    engine::Engine::Frame();
    engine::Engine::Frame();
    ASSERT_EQ(Of(GestureType::SimpleTap).size(), 1u);
    EXPECT_EQ(Of(GestureType::SimpleTap)[0].position, engine::Vector2(300, 400));
    EXPECT_EQ(env.DoString("return TouchSource.touchCount")[0].As<int>(), 0);
}

TEST_F(ScriptedTouches, APhaseThatIsNoneIsRefused) {
    for (const char* phase : {"-1", "5", "99"}) {
        SCOPED_TRACE(phase);
        EXPECT_THROW(env.DoString(std::string("TouchSource.Inject(0, ") + phase + ", 1, 1)"), lua::LuaError);
    }
}

TEST_F(ScriptedTouches, ACameraCastsTheRayPickingUses) {
    auto go = engine::GameObject::Create("Main Camera");
    auto camera = go->AddComponent<engine::Camera>();
    go->transform()->SetPosition({0, 10, 0});
    go->transform()->SetEulerAngles({90, 0, 0});  // looking straight down
    const engine::Ray native = camera->ScreenPointToRay({100, 200, 0});
    env.DoString(R"(
        cam = Camera.main
        cam.orthographicSize = 0                 -- refused: the camera keeps 5
        ray = cam:ScreenPointToRay(Vector3(100, 200, 0))
    )");
    EXPECT_EQ(camera->orthographicSize(), 5.0f);
    EXPECT_NEAR(env.DoString("return ray.origin.x")[0].As<float>(), native.origin.x, 1e-5f);
    EXPECT_NEAR(env.DoString("return ray.direction.y")[0].As<float>(), native.direction.y, 1e-5f);
    EXPECT_TRUE(env.DoString("return Camera.allCamerasCount == 1 and cam.gameObject.name == 'Main Camera'")[0].As<bool>());
}

}  // namespace
}  // namespace rook::gesture
