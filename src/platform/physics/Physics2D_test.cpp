#include "platform/physics/Physics2D.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/TemplateReader.h"
#include "platform/engine/scene/Transform.h"
#include "platform/physics/BoxCollider2D.h"
#include "testing/EngineTest.h"
#include "testing/MathTest.h"

namespace rook::physics {
namespace {

using engine::ExpectNear;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

constexpr float kInv2 = 0.70710678f;  // 1 ÷ √2
const Vector2 kDown{0.0f, -1.0f};

void ExpectNear2(const Vector2& actual, const Vector2& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

class Physics2DTest : public engine::EngineTest {
protected:
    static std::shared_ptr<BoxCollider2D> Box(const std::string& name, Vector3 position, Vector2 size,
                                              float turn = 0.0f, int layer = 0) {
        auto go = GameObject::Create(name);
        go->SetLayer(layer);
        go->transform()->SetPosition(position);
        go->transform()->SetEulerAngles({0.0f, 0.0f, turn});
        auto box = go->AddComponent<BoxCollider2D>();
        box->SetSize(size);
        return box;
    }
};

TEST_F(Physics2DTest, WorldBoundsFollowPositionOffsetScaleAndTurn) {
    auto box = Box("Area", {3.0f, 4.0f, 5.0f}, {4.0f, 2.0f});
    box->transform()->SetLocalScale({2.0f, 1.0f, 1.0f});
    box->SetOffset({1.0f, 0.0f});
    struct Case {
        float turn;
        Vector3 min;
        Vector3 max;
    };
    // Scaled, the rectangle is 8 × 2 with its centre 2 units along the object's right axis.
    const Case cases[] = {
        {0.0f, {1.0f, 3.0f, 5.0f}, {9.0f, 5.0f, 5.0f}},
        {90.0f, {2.0f, 2.0f, 5.0f}, {4.0f, 10.0f, 5.0f}},  // right is up now
        {30.0f,
         {3.0f + 2.0f * std::cos(glm::radians(30.0f)) - 3.9641f, 4.0f + 1.0f - 2.8660f, 5.0f},
         {3.0f + 2.0f * std::cos(glm::radians(30.0f)) + 3.9641f, 4.0f + 1.0f + 2.8660f, 5.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.turn);
        box->transform()->SetEulerAngles({0.0f, 0.0f, c.turn});
        const Bounds b = box->bounds();
        ExpectNear(b.min(), c.min);
        ExpectNear(b.max(), c.max);
        EXPECT_EQ(b.extents.z, 0.0f);
    }
}

TEST_F(Physics2DTest, ARayMeetsATurnedRectangleOnTheEdgeItCrosses) {
    // A 2 × 2 square at (10, 0) turned 45°: at y = 0.5 a ray along +x meets the edge whose
    // outward normal is (−1, 1)/√2.
    auto diamond = Box("Diamond", {10.0f, 0.0f, 0.0f}, {2.0f, 2.0f}, 45.0f);
    const RaycastHit2D hit = Physics2D::Raycast({0.0f, 0.5f}, {1.0f, 0.0f});
    ASSERT_TRUE(hit);
    const float x = 10.0f + 0.5f - std::sqrt(2.0f);
    EXPECT_NEAR(hit.distance, x, 1e-4f);
    ExpectNear2(hit.point, {x, 0.5f});
    ExpectNear2(hit.normal, {-kInv2, kInv2});
    EXPECT_EQ(hit.collider, diamond);
    EXPECT_EQ(hit.gameObject(), diamond->gameObject());
    EXPECT_EQ(hit.fraction, 0.0f);  // unlimited: nothing to measure against

    const RaycastHit2D limited = Physics2D::Raycast({0.0f, 0.5f}, {1.0f, 0.0f}, 20.0f);
    ASSERT_TRUE(limited);
    EXPECT_NEAR(limited.fraction, x / 20.0f, 1e-5f);
    EXPECT_FALSE(Physics2D::Raycast({0.0f, 0.5f}, {1.0f, 0.0f}, x - 0.01f));
    EXPECT_FALSE(Physics2D::Raycast({0.0f, 1.5f}, {1.0f, 0.0f}));   // over the top corner
    EXPECT_FALSE(Physics2D::Raycast({0.0f, 0.5f}, {-1.0f, 0.0f}));  // away from it
}

TEST_F(Physics2DTest, ACastFromACameraAreaIgnoresTheAreaItself) {
    // The camera area contains the cast's origin; the ground lies below it.
    auto area = Box("CameraArea", engine::kVectorZero, {20.0f, 10.0f});
    auto ground = Box("Ground", {0.0f, -20.0f, 0.0f}, {40.0f, 2.0f}, 0.0f, 8);
    auto deeper = Box("Bedrock", {0.0f, -30.0f, 0.0f}, {40.0f, 2.0f}, 0.0f, 9);

    std::array<RaycastHit2D, 1> one;
    ASSERT_EQ(area->Raycast(kDown, one), 1);
    EXPECT_EQ(one[0].collider, ground);
    EXPECT_NEAR(one[0].distance, 19.0f, 1e-4f);
    ExpectNear2(one[0].point, {0.0f, -19.0f});
    ExpectNear2(one[0].normal, {0.0f, 1.0f});

    std::array<RaycastHit2D, 4> many;
    ASSERT_EQ(area->Raycast(kDown, many, 50.0f), 2);
    EXPECT_EQ(many[1].collider, deeper);
    EXPECT_NEAR(many[0].fraction, 19.0f / 50.0f, 1e-5f);
    EXPECT_EQ(area->Raycast(kDown, many, Physics2D::Infinity, 1 << 9), 1);
    EXPECT_EQ(many[0].collider, deeper);
    EXPECT_EQ(area->Raycast(kDown, std::span<RaycastHit2D>{}), 0);

    // Cast from the same point without a caster, the area itself is met at once.
    const RaycastHit2D own = Physics2D::Raycast({0.0f, 0.0f}, kDown);
    ASSERT_TRUE(own);
    EXPECT_EQ(own.collider, area);
    EXPECT_EQ(own.distance, 0.0f);
    ExpectNear2(own.point, {0.0f, 0.0f});
    ExpectNear2(own.normal, {0.0f, 1.0f});

    // The caster's own offset moves the origin: from below the ground the ground is behind.
    area->SetOffset({0.0f, -25.0f});
    EXPECT_EQ(area->Raycast(kDown, one), 1);
    EXPECT_EQ(one[0].collider, deeper);
}

TEST_F(Physics2DTest, OnlyEnabledCollidersOnActiveObjectsInTheMaskAreHit) {
    struct Case {
        const char* how;
        std::function<void(const std::shared_ptr<BoxCollider2D>&)> switchOff;
        int mask;
    };
    const Case cases[] = {
        {"disabled", [](const auto& box) { box->SetEnabled(false); }, Physics2D::AllLayers},
        {"inactive", [](const auto& box) { box->gameObject()->SetActive(false); }, Physics2D::AllLayers},
        {"destroyed", [](const auto& box) { engine::Object::DestroyImmediate(box->gameObject()); }, Physics2D::AllLayers},
        {"masked out", [](const auto&) {}, 1 << 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        auto target = Box("Target", {0.0f, -5.0f, 0.0f}, {2.0f, 2.0f}, 0.0f, 3);
        auto behind = Box("Behind", {0.0f, -9.0f, 0.0f}, {2.0f, 2.0f}, 0.0f, 4);
        c.switchOff(target);
        const RaycastHit2D hit = Physics2D::Raycast({0.0f, 0.0f}, kDown, Physics2D::Infinity, c.mask);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.collider, behind);
        EXPECT_EQ(Physics2D::RaycastAll({0.0f, 0.0f}, kDown, Physics2D::Infinity, c.mask).size(), 1u);
        engine::Engine::Shutdown();
    }
}

TEST_F(Physics2DTest, BufferedCastsKeepTheNearestHits) {
    auto far = Box("Far", {0.0f, -15.0f, 0.0f}, {2.0f, 2.0f});
    auto near = Box("Near", {0.0f, -5.0f, 0.0f}, {2.0f, 2.0f});
    std::array<RaycastHit2D, 1> one;
    ASSERT_EQ(Physics2D::Raycast({0.0f, 0.0f}, kDown, one), 1);
    EXPECT_EQ(one[0].collider, near);
    const auto all = Physics2D::RaycastAll({0.0f, 0.0f}, {0.0f, -3.0f});  // any length of direction
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider, near);
    EXPECT_NEAR(all[1].distance, 14.0f, 1e-4f);
}

TEST_F(Physics2DTest, BadCastsHitNothing) {
    auto box = Box("Box", engine::kVectorZero, {2.0f, 2.0f});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Physics2D::Raycast({0.0f, 5.0f}, {0.0f, 0.0f}));
    EXPECT_FALSE(Physics2D::Raycast({0.0f, 5.0f}, {nan, -1.0f}));
    EXPECT_FALSE(Physics2D::Raycast({nan, 5.0f}, kDown));
    EXPECT_FALSE(Physics2D::Raycast({0.0f, 5.0f}, kDown, -1.0f));
    EXPECT_FALSE(Physics2D::Raycast({0.0f, 5.0f}, kDown, nan));
    EXPECT_TRUE(Physics2D::Raycast({0.0f, 5.0f}, kDown, 4.0f));

    box->SetSize({nan, 1.0f});
    box->SetOffset({std::numeric_limits<float>::infinity(), 0.0f});
    ExpectNear2(box->size(), {2.0f, 2.0f});
    ExpectNear2(box->offset(), {0.0f, 0.0f});
    EXPECT_EQ(CountLogged(engine::LogType::Error, "must be finite"), 2);
}

TEST_F(Physics2DTest, TemplateFieldsAndCopiesKeepOffsetAndSize) {
    const std::string json = R"({"name": "Level", "components": [
        {"type": "BoxCollider2D", "fields": {"offset": [1, 2], "size": [6, 4]}}]})";
    auto original = engine::TemplateReader::Read(json, "Level");
    ASSERT_TRUE(original);
    auto copy = GameObject::Instantiate(original, nullptr);
    copy->transform()->SetPosition({10.0f, 0.0f, 0.0f});
    auto box = copy->GetComponent<BoxCollider2D>();
    ASSERT_TRUE(box);
    ExpectNear(box->bounds().min(), {8.0f, 0.0f, 0.0f});
    ExpectNear(box->bounds().max(), {14.0f, 4.0f, 0.0f});
    // The template is never hit; the copy is.
    const auto hits = Physics2D::RaycastAll({11.0f, 10.0f}, kDown);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider, box);
}

}  // namespace
}  // namespace rook::physics
