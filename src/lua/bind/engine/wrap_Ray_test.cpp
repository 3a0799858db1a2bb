#include <gtest/gtest.h>

#include "lua/bind/LuaEnv.h"
#include "platform/engine/math/Ray.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "testing/EngineTest.h"

namespace rook::lua {
namespace {

class LuaRayTest : public engine::EngineTest {};

TEST_F(LuaRayTest, ARayKeepsAUnitDirectionAndAHitReadsAsTheCastFoundIt) {
    LuaEnv env;
    EXPECT_TRUE(env.DoString(R"(
        local r = Ray(Vector3(1, 0, 0), Vector3(0, 0, 4))
        assert(r.direction == Vector3(0, 0, 1), 'the direction is made unit length')
        assert(r:GetPoint(3) == Vector3(1, 0, 3))
        r.direction = Vector3(0, 2, 0)
        r.origin = Vector3(0, 0, 0)
        assert(r.direction == Vector3(0, 1, 0) and r:GetPoint(2) == Vector3(0, 2, 0))
        return true)")[0].As<bool>());
    const auto ray = env.DoString("return Ray(Vector3(0, 0, 0), Vector3(0, 0, 1))")[0].As<engine::Ray>();
    EXPECT_EQ(ray.direction, engine::Vector3(0, 0, 1));

    auto box = engine::GameObject::Create("Crate");
    box->transform()->SetPosition({0, 0, 5});
    box->AddComponent<physics::BoxCollider>();
    physics::RaycastHit hit;
    ASSERT_TRUE(physics::Physics::Raycast(ray, hit));
    env.SetGlobal("hit", hit);
    EXPECT_TRUE(env.DoString(R"(
        assert(hit.gameObject.name == 'Crate' and hit.transform == hit.gameObject.transform)
        assert(hit.distance == 4.5 and hit.point == Vector3(0, 0, 4.5) and hit.normal == Vector3(0, 0, -1))
        assert(hit.triangleIndex == -1)
        return true)")[0].As<bool>());
    env.SetGlobal("miss", physics::RaycastHit{});
    EXPECT_TRUE(env.DoString("return miss.gameObject == nil and miss.transform == nil")[0].As<bool>());
}

}  // namespace
}  // namespace rook::lua
