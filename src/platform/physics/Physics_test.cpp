#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/TemplateReader.h"
#include "platform/engine/scene/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "testing/EngineTest.h"
#include "testing/MathTest.h"

namespace rook::physics {
namespace {

using engine::Euler;
using engine::ExpectNear;
using engine::GameObject;
using engine::Ray;
using engine::Vector3;

constexpr float kInv2 = 0.70710678f;  // 1 ÷ √2

class PhysicsTest : public engine::EngineTest {
protected:
    static std::shared_ptr<BoxCollider> Box(const std::string& name, Vector3 position, Vector3 size = Vector3(1.0f),
                                            Vector3 euler = Vector3(0.0f), int layer = 0) {
        auto go = GameObject::Create(name);
        go->SetLayer(layer);
        go->transform()->SetPosition(position);
        go->transform()->SetEulerAngles(euler);
        auto box = go->AddComponent<BoxCollider>();
        box->SetSize(size);
        return box;
    }

    static std::shared_ptr<MeshCollider> Ground(const std::string& name, int layer, float y = 0.0f) {
        auto go = GameObject::Create(name);
        go->SetLayer(layer);
        go->transform()->SetPosition({0.0f, y, 0.0f});
        auto mesh = go->AddComponent<MeshCollider>();
        mesh->SetPlane(100.0f, 100.0f);
        return mesh;
    }
};

TEST_F(PhysicsTest, RayEntersARotatedBoxThroughTheFaceItMeets) {
    // A 2×2×2 box at z = 10 turned 45° about y shows an edge to the ray; at x = 0.5 the ray
    // meets the face whose normal is the box's right axis, (1, 0, −1)/√2.
    auto box = Box("Diamond", {0.0f, 0.0f, 10.0f}, Vector3(2.0f), {0.0f, 45.0f, 0.0f});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray{{0.5f, 0.0f, 0.0f}, engine::kVectorForward}, hit));
    EXPECT_NEAR(hit.distance, 10.0f - (std::sqrt(2.0f) - 0.5f), 1e-4f);
    ExpectNear(hit.point, {0.5f, 0.0f, 10.0f - (std::sqrt(2.0f) - 0.5f)});
    ExpectNear(hit.normal, {kInv2, 0.0f, -kInv2});
    EXPECT_EQ(hit.collider, box);
    EXPECT_EQ(hit.transform(), box->transform());
    EXPECT_EQ(hit.gameObject(), box->gameObject());
    EXPECT_EQ(hit.triangleIndex, -1);

    // Past the edge on the other side the neighbouring face is met, mirrored.
    ASSERT_TRUE(Physics::Raycast(Ray{{-0.5f, 0.0f, 0.0f}, engine::kVectorForward}, hit));
    ExpectNear(hit.normal, {-kInv2, 0.0f, -kInv2});
}

TEST_F(PhysicsTest, AFlatScaledMaskIsHitWithinItsScaledRectangleOnly) {
    // A touch-mask-like box: size (10, 10, 0), laid flat by turning 90° about x, stretched
    // twice in its own x: it spans x in [−10, 10] and z in [−5, 5] at y = 0.
    auto mask = Box("TouchMask", engine::kVectorZero, {10.0f, 10.0f, 0.0f}, {90.0f, 0.0f, 0.0f}, 10);
    mask->transform()->SetLocalScale({2.0f, 1.0f, 1.0f});
    struct Case {
        Vector3 origin;
        bool hits;
    };
    const Case cases[] = {
        {{8.0f, 10.0f, 2.0f}, true},   // inside the stretched x range
        {{12.0f, 10.0f, 0.0f}, false}, // beyond x = 10
        {{8.0f, 10.0f, 6.0f}, false},  // beyond z = 5
        {{-9.9f, 10.0f, -4.9f}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.origin.x << "," << c.origin.z);
        RaycastHit hit;
        ASSERT_EQ(Physics::Raycast(Ray{c.origin, -engine::kVectorUp}, hit), c.hits);
        if (!c.hits) continue;
        EXPECT_NEAR(hit.distance, 10.0f, 1e-4f);
        ExpectNear(hit.point, {c.origin.x, 0.0f, c.origin.z});
        ExpectNear(hit.normal, engine::kVectorUp);
    }
    // From below, the flat box is met from its other side.
    RaycastHit below;
    ASSERT_TRUE(Physics::Raycast(Ray{{1.0f, -3.0f, 1.0f}, engine::kVectorUp}, below));
    ExpectNear(below.normal, -engine::kVectorUp);
    EXPECT_NEAR(below.distance, 3.0f, 1e-4f);
    // The world bounds follow scale and rotation.
    ExpectNear(mask->bounds().min(), {-10.0f, 0.0f, -5.0f});
    ExpectNear(mask->bounds().max(), {10.0f, 0.0f, 5.0f});
}

TEST_F(PhysicsTest, BoxesSideOnBehindOrAroundTheRayAreMissed) {
    auto box = Box("Box", {0.0f, 0.0f, 10.0f}, Vector3(2.0f));
    const Ray misses[] = {
        {{0.0f, 0.0f, 20.0f}, engine::kVectorForward},   // the box is behind the origin
        {{1.5f, 0.0f, 0.0f}, engine::kVectorForward},    // passes beside it
        {{0.0f, 1.0001f, 0.0f}, engine::kVectorForward}, // just over the top face
        {{0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},       // pointing away
    };
    for (const auto& ray : misses) {
        SCOPED_TRACE(::testing::Message() << ray.origin.x << "," << ray.origin.y << "," << ray.origin.z);
        EXPECT_FALSE(Physics::Raycast(ray));
    }
    // Grazing the top face exactly still enters it.
    EXPECT_TRUE(Physics::Raycast(Ray{{0.0f, 1.0f, 0.0f}, engine::kVectorForward}));
}

TEST_F(PhysicsTest, ARayStartingInsideABoxSeesOnlyWhatLiesBeyondIt) {
    auto inner = Box("Around", engine::kVectorZero, Vector3(4.0f));
    auto beyond = Box("Beyond", {0.0f, 0.0f, 10.0f}, Vector3(2.0f));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray{engine::kVectorZero, engine::kVectorForward}, hit));
    EXPECT_EQ(hit.collider, beyond);
    EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);
    EXPECT_FALSE(inner->Raycast(Ray{engine::kVectorZero, engine::kVectorForward}, hit, 100.0f));
}

TEST_F(PhysicsTest, MaximumDistanceCutsTheRayAndAHitExactlyAtTheLimitCounts) {
    auto ground = Ground("Ground", 11);
    const Ray down{{0.0f, 5.0f, 0.0f}, -engine::kVectorUp};
    struct Case {
        float maxDistance;
        bool hits;
    };
    const Case cases[] = {
        {4.999f, false}, {5.0f, true}, {5000.0f, true}, {Physics::Infinity, true}, {0.0f, false}, {-1.0f, false},
        {std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxDistance);
        RaycastHit hit;
        EXPECT_EQ(Physics::Raycast(down, hit, c.maxDistance), c.hits);
        EXPECT_EQ(hit.collider != nullptr, c.hits);
    }
}

TEST_F(PhysicsTest, ACameraLikeRayMeetsTheGroundPlaneAtYZero) {
    // The overview camera of the world map: at (0, 10, −6.84), pitched down 55°.
    auto ground = Ground("Map", 11);
    const Vector3 eye{0.0f, 10.0f, -6.84f};
    const Ray ray{eye, Euler(55.0f, 0.0f, 0.0f) * engine::kVectorForward};
    const float pitch = glm::radians(55.0f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit, 5000.0f, 2048));
    EXPECT_NEAR(hit.distance, 10.0f / std::sin(pitch), 1e-3f);
    ExpectNear(hit.point, {0.0f, 0.0f, -6.84f + 10.0f / std::tan(pitch)}, 1e-3f);
    ExpectNear(hit.normal, engine::kVectorUp);
    EXPECT_EQ(hit.collider, ground);
    EXPECT_GE(hit.triangleIndex, 0);

    // From beneath the surface is hit too, with the normal facing the ray.
    ASSERT_TRUE(Physics::Raycast(Ray{{3.0f, -2.0f, 3.0f}, engine::kVectorUp}, hit));
    ExpectNear(hit.normal, -engine::kVectorUp);
    // Off the 100 × 100 surface there is nothing.
    EXPECT_FALSE(Physics::Raycast(Ray{{51.0f, 10.0f, 0.0f}, -engine::kVectorUp}));
}

TEST_F(PhysicsTest, MeshTrianglesFollowTheWholeTransform) {
    // One triangle, moved, turned and scaled with its object.
    auto go = GameObject::Create("Slope");
    auto mesh = go->AddComponent<MeshCollider>();
    ASSERT_TRUE(mesh->SetMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2}));
    go->transform()->SetPosition({10.0f, 2.0f, 0.0f});
    go->transform()->SetLocalScale({4.0f, 1.0f, 4.0f});
    go->transform()->SetEulerAngles({0.0f, 90.0f, 0.0f});  // local +x now runs along world −z
    RaycastHit hit;
    // Local (0.25, 0, 0.25) of the unscaled triangle is world (10 + 1, 2, −1).
    ASSERT_TRUE(Physics::Raycast(Ray{{11.0f, 7.0f, -1.0f}, -engine::kVectorUp}, hit));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
    ExpectNear(hit.point, {11.0f, 2.0f, -1.0f});
    EXPECT_EQ(hit.triangleIndex, 0);
    // Where the untransformed triangle would be there is nothing.
    EXPECT_FALSE(Physics::Raycast(Ray{{0.25f, 7.0f, 0.25f}, -engine::kVectorUp}));
    ExpectNear(mesh->bounds().min(), {10.0f, 2.0f, -4.0f});
    ExpectNear(mesh->bounds().max(), {14.0f, 2.0f, 0.0f});
}

TEST_F(PhysicsTest, BadMeshesAreRefusedAndTheOldSurfaceKept) {
    auto mesh = GameObject::Create("Ground")->AddComponent<MeshCollider>();
    ASSERT_TRUE(mesh->SetPlane(2.0f, 2.0f));
    struct Case {
        std::vector<Vector3> vertices;
        std::vector<int> triangles;
        const char* complaint;
    };
    const Case cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}, "not a multiple of 3"},
        {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}, "index 3 is outside the 3 vertices"},
        {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, -1, 2}, "index -1"},
        {{{0, std::numeric_limits<float>::infinity(), 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2}, "not finite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.complaint);
        EXPECT_FALSE(mesh->SetMesh(c.vertices, c.triangles));
        EXPECT_EQ(CountLogged(engine::LogType::Error, c.complaint), 1);
    }
    EXPECT_EQ(mesh->triangles().size(), 6u);
    EXPECT_TRUE(Physics::Raycast(Ray{{0.5f, 1.0f, 0.5f}, -engine::kVectorUp}));
}

TEST_F(PhysicsTest, LayerMasksAreBitMasksOfTheObjectsLayers) {
    auto ground = Ground("Map", 11);
    auto building = Box("Building", {0.0f, 1.0f, 0.0f}, Vector3(2.0f), Vector3(0.0f), 14);
    const Ray down{{0.0f, 10.0f, 0.0f}, -engine::kVectorUp};
    struct Case {
        int mask;
        const char* expected;  // name of the nearest object hit, or nothing
    };
    const Case cases[] = {
        {2048, "Map"},         // layer 11 alone looks through the building
        {0x4800, "Building"},  // layers 11 and 14: the building is nearer
        {1 << 14, "Building"},
        {1024, nullptr},       // layer 10: neither
        {0, nullptr},
        {Physics::AllLayers, "Building"},
        {static_cast<int>(0x80000000u | 2048u), "Map"},  // the sign bit is layer 31, not "all"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        RaycastHit hit;
        const bool hits = Physics::Raycast(down, hit, 5000.0f, c.mask);
        if (c.expected == nullptr) {
            EXPECT_FALSE(hits);
        } else {
            ASSERT_TRUE(hits);
            EXPECT_EQ(hit.gameObject()->name(), c.expected);
        }
    }
    // Without a mask every layer is seen.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(down, hit));
    EXPECT_EQ(hit.collider, building);
}

TEST_F(PhysicsTest, OnlyEnabledCollidersOnActiveObjectsAreHit) {
    struct Case {
        const char* how;
        std::function<void(const std::shared_ptr<BoxCollider>&)> switchOff;
    };
    const Case cases[] = {
        {"disabled", [](const auto& box) { box->SetEnabled(false); }},
        {"object inactive", [](const auto& box) { box->gameObject()->SetActive(false); }},
        {"parent inactive",
         [](const auto& box) {
             auto parent = GameObject::Create("Parent");
             box->transform()->SetParent(parent->transform());
             parent->SetActive(false);
         }},
        {"destroyed", [](const auto& box) { engine::Object::DestroyImmediate(box); }},
        {"object destroyed", [](const auto& box) { engine::Object::DestroyImmediate(box->gameObject()); }},
    };
    const Ray ray{engine::kVectorZero, engine::kVectorForward};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        auto box = Box("Target", {0.0f, 0.0f, 5.0f});
        auto behind = Box("Behind", {0.0f, 0.0f, 9.0f});
        c.switchOff(box);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(ray, hit));
        EXPECT_EQ(hit.collider, behind);
        EXPECT_EQ(Physics::RaycastAll(ray).size(), 1u);
        if (!box->destroyed()) {
            EXPECT_FALSE(box->Raycast(ray, hit, 100.0f));
        }
        engine::Engine::Shutdown();
    }
}

TEST_F(PhysicsTest, AHitRecordThatOutlivesItsColliderAnswersNoObject) {
    auto box = Box("Crate", {0.0f, 0.0f, 5.0f});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray{engine::kVectorZero, engine::kVectorForward}, hit));
    engine::Object::DestroyImmediate(box->gameObject());
    EXPECT_EQ(hit.transform(), nullptr);
    EXPECT_EQ(hit.gameObject(), nullptr);
    EXPECT_TRUE(hit.collider->destroyed());
}

TEST_F(PhysicsTest, TemplatesAreNeverHitButTheirInstancesAre) {
    auto original = GameObject::CreateTemplate("Crate");
    auto box = original->AddComponent<BoxCollider>();
    box->SetCenter({0.0f, 0.0f, 1.0f});
    box->SetSize({2.0f, 2.0f, 2.0f});
    original->transform()->SetPosition({0.0f, 0.0f, 10.0f});
    const Ray ray{engine::kVectorZero, engine::kVectorForward};
    EXPECT_FALSE(Physics::Raycast(ray));

    auto copy = GameObject::Instantiate(original, nullptr);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.gameObject(), copy);
    EXPECT_NEAR(hit.distance, 10.0f, 1e-4f);  // centre z 11, half size 1
}

TEST_F(PhysicsTest, TemplateFieldsGiveTheShapes) {
    const std::string json = R"({
        "name": "WorldMap", "layer": 11,
        "components": [{"type": "MeshCollider", "fields": {"plane": [40, 20]}}],
        "children": [{"name": "TouchMask", "layer": 10, "position": [0, -1, 0], "rotation": [90, 0, 0],
                      "components": [{"type": "BoxCollider", "fields": {"center": [0, 0, 0], "size": [30, 10, 0]}}]},
                     {"name": "Broken", "components": [{"type": "BoxCollider", "fields": {"size": "big"}}]}]
    })";
    auto original = engine::TemplateReader::Read(json, "WorldMap");
    ASSERT_TRUE(original);
    auto map = GameObject::Instantiate(original, nullptr);

    auto mask = map->transform()->Find("TouchMask")->gameObject()->GetComponent<BoxCollider>();
    ASSERT_TRUE(mask);
    ExpectNear(mask->size(), {30.0f, 10.0f, 0.0f});
    auto broken = map->transform()->Find("Broken")->gameObject()->GetComponent<BoxCollider>();
    ASSERT_TRUE(broken);
    ExpectNear(broken->size(), Vector3(1.0f));
    EXPECT_EQ(CountLogged(engine::LogType::Warning, "\"size\""), 1);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray{{19.0f, 10.0f, 9.0f}, -engine::kVectorUp}, hit, 5000.0f, 2048));
    EXPECT_EQ(hit.gameObject(), map);
    ASSERT_TRUE(Physics::Raycast(Ray{{14.0f, 10.0f, 4.0f}, -engine::kVectorUp}, hit, 5000.0f, 1024));
    EXPECT_NEAR(hit.point.y, -1.0f, 1e-4f);
    EXPECT_FALSE(Physics::Raycast(Ray{{16.0f, 10.0f, 0.0f}, -engine::kVectorUp}, hit, 5000.0f, 1024));
}

TEST_F(PhysicsTest, RaycastAllListsEveryColliderNearestFirst) {
    auto far = Box("Far", {0.0f, 0.0f, 15.0f});
    auto near = Box("Near", {0.0f, 0.0f, 5.0f});
    auto middle = Box("Middle", {0.0f, 0.0f, 10.0f}, Vector3(1.0f), Vector3(0.0f), 3);
    const Ray ray{engine::kVectorZero, engine::kVectorForward};

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, near);

    const auto all = Physics::RaycastAll(ray);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider, near);
    EXPECT_EQ(all[1].collider, middle);
    EXPECT_EQ(all[2].collider, far);
    EXPECT_NEAR(all[2].distance, 14.5f, 1e-4f);

    EXPECT_EQ(Physics::RaycastAll(ray, 12.0f).size(), 2u);
    const auto layer3 = Physics::RaycastAll(ray, Physics::Infinity, 1 << 3);
    ASSERT_EQ(layer3.size(), 1u);
    EXPECT_EQ(layer3[0].collider, middle);
}

TEST_F(PhysicsTest, BadRaysHitNothingAndClearTheRecord) {
    auto box = Box("Box", {0.0f, 0.0f, 5.0f});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Ray bad[] = {
        {engine::kVectorZero, engine::kVectorZero},
        {engine::kVectorZero, {nan, 0.0f, 1.0f}},
        {{nan, 0.0f, 0.0f}, engine::kVectorForward},
        {{0.0f, 0.0f, -inf}, engine::kVectorForward},
    };
    for (const auto& ray : bad) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Ray{engine::kVectorZero, engine::kVectorForward}, hit));
        EXPECT_FALSE(Physics::Raycast(ray, hit));
        EXPECT_EQ(hit.collider, nullptr);
        EXPECT_EQ(hit.transform(), nullptr);
        EXPECT_TRUE(Physics::RaycastAll(ray).empty());
    }
    // A direction that is not unit length is made so: distances stay world distances.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(engine::kVectorZero, {0.0f, 0.0f, 40.0f}, hit, 4.6f, Physics::AllLayers));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
}

TEST_F(PhysicsTest, BadShapeValuesAreRefused) {
    auto box = Box("Box", engine::kVectorZero, {2.0f, 3.0f, 4.0f});
    box->SetSize({std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f});
    box->SetCenter({0.0f, std::numeric_limits<float>::infinity(), 0.0f});
    ExpectNear(box->size(), {2.0f, 3.0f, 4.0f});
    ExpectNear(box->center(), engine::kVectorZero);
    EXPECT_EQ(CountLogged(engine::LogType::Error, "must be finite"), 2);
    // A negative size is the same box.
    box->SetSize({-2.0f, 3.0f, -4.0f});
    ExpectNear(box->bounds().size(), {2.0f, 3.0f, 4.0f});
}

TEST_F(PhysicsTest, CastsSeeTransformsWhereTheyAreNow) {
    auto parent = GameObject::Create("Rig");
    auto box = Box("Box", {0.0f, 0.0f, 5.0f});
    box->transform()->SetParent(parent->transform());
    const Ray ray{engine::kVectorZero, engine::kVectorForward};
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);

    box->transform()->SetPosition({0.0f, 0.0f, 8.0f});
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);

    parent->transform()->SetPosition({0.0f, 0.0f, 2.0f});  // the parent carries the box along
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);

    parent->transform()->SetPosition({5.0f, 0.0f, 0.0f});
    EXPECT_FALSE(Physics::Raycast(ray, hit));
}

// Moves a box one unit away each fixed step and casts at it right after.
class Pusher : public engine::Behaviour {
    ROOK_COMPONENT(Pusher)
public:
    std::shared_ptr<BoxCollider> box;
    std::vector<float> distances;

protected:
    void FixedUpdate() override {
        auto t = box->transform();
        t->SetPosition(t->position() + engine::kVectorForward);
        RaycastHit hit;
        distances.push_back(Physics::Raycast(Ray{engine::kVectorZero, engine::kVectorForward}, hit) ? hit.distance
                                                                                                   : -1.0f);
    }
};

TEST_F(PhysicsTest, AFixedStepSeesWhatTheStepBeforeItMoved) {
    auto box = Box("Box", {0.0f, 0.0f, 10.0f}, Vector3(2.0f));
    auto pusher = GameObject::Create("Pusher")->AddComponent<Pusher>();
    pusher->box = box;
    RunFrames(10);
    ASSERT_GE(pusher->distances.size(), 10u);  // 1/30 s frames hold one or two 0.02 s steps
    for (std::size_t i = 0; i < pusher->distances.size(); ++i) {
        EXPECT_NEAR(pusher->distances[i], 10.0f + static_cast<float>(i), 1e-3f) << "step " << i;
    }
}

}  // namespace
}  // namespace rook::physics
