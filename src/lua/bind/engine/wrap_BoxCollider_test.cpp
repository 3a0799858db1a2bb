// Colliders from scripts: a world-map scene built in Lua (a flat touch mask on layer 10, the
// map surface on layer 11, buildings on layer 14) that the native casts then see, and the
// shapes' fields read, written and refused.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "lua/bind/LuaEnv.h"
#include "lua/bind/LuaError.h"
#include "platform/engine/math/Ray.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Physics2D.h"
#include "testing/EngineTest.h"

namespace rook::lua {
namespace {

using engine::LogType;
using engine::Ray;
using engine::Vector2;
using engine::Vector3;
using physics::Physics;
using physics::RaycastHit;

// Scripts leave their results in globals of the fixture's environment, and the tests read them
// back through Eval or look at the same scene with native casts.
class LuaColliderTest : public engine::EngineTest {
protected:
    // Each call runs as a chunk of its own, so the expression sees globals such as `mask` but not
    // the locals of an earlier script. Only the first result is converted.
    template <class T>
    T Eval(const std::string& expression) {
        return env.DoString("return " + expression).at(0).As<T>();
    }
    // Destroyed after TearDown has run but before the EngineTest base, as a member of the derived
    // class.
    LuaEnv env;
};

TEST_F(LuaColliderTest, AWorldMapSceneBuiltByAScriptIsWhatTheCastsSee) {
    env.DoString(R"(
        local maskObject = GameObject('TouchMask')
        maskObject.layer = 10
        maskObject.transform.eulerAngles = Vector3(90, 0, 0)   -- its x-y plane on the ground
        mask = maskObject:AddComponent('BoxCollider')
        mask.size = Vector3(40, 30, 0)

        local mapObject = GameObject('Map')
        mapObject.layer = 11
        mapObject.transform.position = Vector3(0, -0.5, 0)
        map = mapObject:AddComponent('MeshCollider')
        planeMade = map:SetPlane(60, 40)

        local buildingObject = GameObject('Castle')
        buildingObject.layer = 14
        buildingObject.transform.position = Vector3(5, 0, 5)
        castle = buildingObject:AddComponent('BoxCollider')
        castle.center = Vector3(0, 1, 0)
        castle.size = Vector3(2, 2, 2)

        local rig = GameObject('MapCamera')
        rig:AddComponent('Camera').orthographic = true
        brain = rig:AddComponent('Brain')
        for _, name in ipairs({'MapVCamera', 'StandbyMoveVCamera', 'StandbyCloseVCamera'}) do
            local go = GameObject(name)
            go:AddComponent('VirtualCamera')
            go:SetActive(name == 'MapVCamera')
        end
    )");
    // The plane is one quad: 4 vertices and 2 triangles of 3 indices each. The indices stay
    // zero-based as in native code although the Lua table holding them counts from 1, so
    // triangles[1] is 0.
    EXPECT_TRUE(Eval<bool>("planeMade and #map.vertices == 4 and #map.triangles == 6 and map.triangles[1] == 0"));
    EXPECT_TRUE(Eval<bool>("mask.gameObject.layer == 10 and mask.takesPartInCasts and mask.enabled"));
    // The flat mask's world bounds: 40 across x, 30 along z, no height.
    EXPECT_TRUE(Eval<bool>("mask.bounds.size.x == 40 and math.abs(mask.bounds.size.z - 30) < 1e-4 and "
                           "math.abs(mask.bounds.size.y) < 1e-4"));
    RunFrames(1);
    // The script leaves only MapVCamera's object active of the three. The comparison works because
    // one object has one userdata, whether it comes from the brain or from GetComponent.
    EXPECT_TRUE(Eval<bool>("brain.ActiveVirtualCamera == GameObject.Find('MapVCamera'):GetComponent('VirtualCamera')"));

    struct Case {
        const char* what;
        int layerMask;
        const char* object;  // nullptr: a miss
        float y;
    };
    // The expected heights follow from the script: the mask lies at 0, the map at -0.5, and the
    // castle's top is position 0 + center 1 + half of size 2 = 2. The mask 0x4800 is 0x4000 +
    // 0x0800, bits 14 and 11, so both castle and map qualify and the castle, being higher, is hit
    // first.
    const Case cases[] = {
        {"the touch mask alone", 1 << 10, "TouchMask", 0.0f},
        {"the map surface alone", 1 << 11, "Map", -0.5f},
        {"the map and its buildings", 0x4800, "Castle", 2.0f},
        {"nothing on layer 12", 1 << 12, nullptr, 0.0f},
    };
    // One ray serves every case: x and z of 5.5 fall inside the castle, which spans 4 to 6 on both
    // axes, and well inside the mask and the map.
    const Ray down({5.5f, 50, 5.5f}, {0, -1, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        const bool ok = Physics::Raycast(down, hit, 5000, c.layerMask);
        // A mismatch ends the test here, so the hit's object is not read after an unexpected miss.
        ASSERT_EQ(ok, c.object != nullptr);
        if (!ok) continue;
        EXPECT_EQ(hit.gameObject()->name(), c.object);
        EXPECT_NEAR(hit.point.y, c.y, 1e-4f);
    }

    // From the script: a cast against one collider, whatever its layer, with the hit second.
    env.DoString("ok, hit = mask:Raycast(Ray(Vector3(5.5, 50, 5.5), Vector3(0, -1, 0)))");
    EXPECT_TRUE(Eval<bool>("ok and hit.collider == mask and hit.gameObject.name == 'TouchMask'"));
    EXPECT_NEAR(Eval<float>("hit.distance"), 50.0f, 1e-4f);
    // The castle's top at y 2 is 48 below the ray's start, far beyond the limit of 10.
    EXPECT_TRUE(Eval<bool>("not castle:Raycast(Ray(Vector3(5, 50, 5), Vector3(0, -1, 0)), 10)"));  // too short
    env.DoString("mask.enabled = false");
    // No frame runs in between: the native cast sees the disabled collider at once.
    EXPECT_FALSE(Physics::Raycast(down, 5000, 1 << 10));
    EXPECT_FALSE(Eval<bool>("mask.takesPartInCasts"));
}

TEST_F(LuaColliderTest, ShapesRefuseValuesThatDoNotHoldTogether) {
    // In Lua 0/0 gives NaN and 1/0 infinity, and both are refused, while a negative size is kept.
    // SetMesh refuses indices past its vertices (1 and 2 with a single vertex) and a count that is
    // not a multiple of three. None of these raises an error: a field keeps its old value, SetMesh
    // answers false, and the script runs on.
    env.DoString(R"(
        box = GameObject('box'):AddComponent('BoxCollider')
        box.size = Vector3(2, -4, 6)
        box.center = Vector3(0/0, 0, 0)
        box.size = Vector3(1/0, 1, 1)
        mesh = GameObject('mesh'):AddComponent('MeshCollider')
        made = mesh:SetMesh({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)}, {0, 1, 2})
        outside = mesh:SetMesh({Vector3(0, 0, 0)}, {0, 1, 2})
        uneven = mesh:SetMesh({Vector3(0, 0, 0), Vector3(1, 0, 0)}, {0, 1})
        flat = GameObject('flat'):AddComponent('BoxCollider2D')
        flat.size = Vector2(3, -2)
        flat.offset = Vector2(1, 1)
        flat.offset = Vector2(0/0, 1)
        flat.gameObject.layer = 10
    )");
    auto box = Eval<std::shared_ptr<physics::BoxCollider>>("box");
    EXPECT_EQ(box->size(), Vector3(2, -4, 6));  // kept as given; the shape takes its magnitude
    EXPECT_EQ(box->center(), Vector3(0, 0, 0));
    EXPECT_TRUE(Eval<bool>("made and not outside and not uneven and #mesh.triangles == 3"));
    auto flat = Eval<std::shared_ptr<physics::BoxCollider2D>>("flat");
    EXPECT_EQ(flat->size(), Vector2(3, -2));
    EXPECT_EQ(flat->offset(), Vector2(1, 1));
    EXPECT_EQ(CountLogged(LogType::Error, "kept the old"), 5);  // center, size, two meshes, offset

    // The 2D box is where its fields put it, on its object's layer.
    const auto hit = physics::Physics2D::Raycast({-10, 1}, {1, 0}, 100, 1 << 10);
    ASSERT_TRUE(hit);
    // The box is centred on x = 1 by its offset and is 3 wide, so a ray from the left meets its
    // edge at -0.5.
    EXPECT_NEAR(hit.point.x, 1 - 1.5f, 1e-5f);
    EXPECT_TRUE(Eval<bool>("flat.bounds.center == Vector3(1, 1, 0) and flat.bounds.size == Vector3(3, 2, 0)"));
    // Unlike the bad values above, these do raise: a Vector3 where a Vector2 belongs, numbers in
    // place of vertices, and a write to a property without a setter.
    EXPECT_THROW(env.DoString("flat.size = Vector3(1, 1, 1)"), LuaError);
    EXPECT_THROW(env.DoString("mesh:SetMesh({1, 2, 3}, {0, 1, 2})"), LuaError);
    EXPECT_THROW(env.DoString("box.bounds = box.bounds"), LuaError);
}

TEST_F(LuaColliderTest, BoundsAreValues) {
    // Negative sizes and extents lose their sign. The last line turns (-1, 1, 1) into extents of 1
    // on each axis, so around the center (1, 2, 3) the box runs from (0, 1, 2) to (2, 3, 4).
    env.DoString(R"(
        b = Bounds(Vector3(1, 2, 3), Vector3(-2, 4, 6))
        grown = Bounds.FromMinMax(Vector3(0, 0, 0), Vector3(1, 1, 1))
        grown:Encapsulate(Vector3(3, -1, 0))
        b.extents = Vector3(-1, 1, 1)
    )");
    EXPECT_TRUE(Eval<bool>("b.min == Vector3(0, 1, 2) and b.max == Vector3(2, 3, 4) and b.size == Vector3(2, 2, 2)"));
    // The faces belong to the box: its max corner is contained, a point 0.1 further along x is
    // not.
    EXPECT_TRUE(Eval<bool>("b:Contains(Vector3(2, 3, 4)) and not b:Contains(Vector3(2.1, 3, 4))"));
    // Encapsulate moves only the sides the point lies beyond: x grows to 3 and y drops to -1,
    // while z = 0 is already covered.
    EXPECT_TRUE(Eval<bool>("grown.min == Vector3(0, -1, 0) and grown.max == Vector3(3, 1, 1)"));
    // A bounds read from a collider is a copy: changing it moves nothing.
    env.DoString("box = GameObject('box'):AddComponent('BoxCollider') local copy = box.bounds copy.center = Vector3(9, 9, 9)");
    EXPECT_TRUE(Eval<bool>("box.bounds.center == Vector3(0, 0, 0)"));
}

}  // namespace
}  // namespace rook::lua
