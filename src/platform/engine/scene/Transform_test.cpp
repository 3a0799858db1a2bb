/*
 * Checks how Transform derives world values through a parent, and how re-parenting, sibling order
 * and lookups behave. The fixture supplies a turned and scaled parent and an unattached child,
 * which a test attaches when it needs to. With y up and the parent turned 90 degrees right, the
 * parent's local +z is world +x and its local +x is world -z; many expected numbers rest on this.
 * Vectors and rotations are compared within a tolerance, as they pass through floating-point
 * quaternions and matrices.
 */
#include "platform/engine/scene/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "testing/EngineTest.h"
#include "platform/engine/scene/GameObject.h"
#include "testing/MathTest.h"

namespace rook::engine {
namespace {

// Each TEST_F gets its own fixture object with SetUp run first, so changes to the two transforms
// do not carry over to the next test.
class TransformTest : public EngineTest {
protected:
    // A parent at (10, 0, 0), turned 90 degrees right, scaled 2.
    void SetUp() override {
        // gtest calls only the most derived SetUp, so the base fixture has to be set up by hand,
        // before objects are created.
        EngineTest::SetUp();
        parent = GameObject::Create("parent")->transform();
        parent->SetPosition({10, 0, 0});
        parent->SetEulerAngles({0, 90, 0});
        // Uniform on purpose for the scale checks: a turned child then has no skew, and lossyScale
        // stays exact.
        parent->SetLocalScale({2, 2, 2});
        child = GameObject::Create("child")->transform();
    }

    std::shared_ptr<Transform> parent;
    std::shared_ptr<Transform> child;
};

TEST_F(TransformTest, WorldValuesComposeThroughParents) {
    child->SetParent(parent, false);
    child->SetLocalPosition({0, 0, 1});
    child->SetLocalEulerAngles({0, 90, 0});
    child->SetLocalScale({1, 3, 1});

    ExpectNear(child->position(), {12, 0, 0});  // forward of a right-turned parent is +x, twice as far
    ExpectNear(child->eulerAngles(), {0, 180, 0}, 1e-3f);
    // Scales multiply per axis: 2 * 1, 2 * 3, 2 * 1.
    ExpectNear(child->lossyScale(), {2, 6, 2});
    ExpectNear(child->forward(), {0, 0, -1});
    ExpectNear(child->right(), {-1, 0, 0});
    ExpectNear(child->up(), {0, 1, 0});
}

TEST_F(TransformTest, SetParentKeepsWorldOrLocalValues) {
    child->SetPosition({1, 2, 3});
    child->SetEulerAngles({0, 30, 0});
    child->SetLocalScale({4, 4, 4});

    struct Case {
        bool worldPositionStays;
        Vector3 position, euler, scale;  // expected world values after re-parenting
    } const cases[] = {
        {true, {1, 2, 3}, {0, 30, 0}, {4, 4, 4}},
        // Local values kept: (1, 2, 3) becomes parent space, scaled by 2 and turned right.
        {false, {10 + 2 * 3, 4, -2}, {0, 120, 0}, {8, 8, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.worldPositionStays);
        // Each case moves its own copy. Re-parenting child itself would feed the first case's
        // result into the second.
        auto t = GameObject::Instantiate(child->gameObject())->transform();
        t->SetParent(parent, c.worldPositionStays);
        EXPECT_EQ(t->parent(), parent);
        ExpectNear(t->position(), c.position);
        ExpectNear(t->eulerAngles(), c.euler, 1e-3f);
        ExpectNear(t->lossyScale(), c.scale);
    }
}

TEST_F(TransformTest, DetachingKeepsWorldValues) {
    child->SetParent(parent, false);
    child->SetLocalPosition({0, 1, 1});
    // (0, 1, 1) is scaled to (0, 2, 2), turned to (2, 2, 0) and moved to (12, 2, 0). It is read
    // before detaching because the local values must equal these world values once there is no
    // parent.
    Vector3 world = child->position();
    Quaternion rotation = child->rotation();
    child->SetParent(nullptr);
    EXPECT_EQ(child->parent(), nullptr);
    ExpectNear(child->localPosition(), world);
    ExpectSameRotation(child->localRotation(), rotation);
    ExpectNear(child->localScale(), {2, 2, 2});
    EXPECT_EQ(parent->childCount(), 0);
}

TEST_F(TransformTest, PointsVectorsAndDirectionsRoundTrip) {
    child->SetParent(parent, false);
    // Unequal scales, with angles about all three axes below, make an inverse that undoes scale
    // and rotation in the wrong order miss p.
    child->SetLocalScale({1, 0.5f, 3});
    child->SetLocalEulerAngles({20, 40, 60});
    child->SetLocalPosition({1, -2, 0.5f});
    const Vector3 p{0.3f, -7, 2};
    ExpectNear(child->InverseTransformPoint(child->TransformPoint(p)), p);
    ExpectNear(child->InverseTransformVector(child->TransformVector(p)), p);
    ExpectNear(child->InverseTransformDirection(child->TransformDirection(p)), p);
    // w = 1 lets the matrix's translation apply, as it must for a point.
    ExpectNear(child->TransformPoint(p), Vector3(child->localToWorldMatrix() * Vector4(p, 1)));
    // Directions ignore scale and position.
    EXPECT_NEAR(glm::length(child->TransformDirection(kVectorForward)), 1.0f, 1e-5f);
}

TEST_F(TransformTest, WorldSettersUnderAParentLandWhereAsked) {
    child->SetParent(parent, false);
    child->SetPosition({-4, 5, 6});
    child->SetEulerAngles({10, 200, 30});
    ExpectNear(child->position(), {-4, 5, 6});
    ExpectNear(child->eulerAngles(), {10, 200, 30}, 2e-3f);
    // The offset from the parent is (-14, 5, 6), which is (-6, 5, -14) along the parent's axes and
    // (-3, 2.5, -7) after halving for its scale.
    ExpectNear(child->localPosition(), parent->InverseTransformPoint({-4, 5, 6}));
}

TEST_F(TransformTest, RotateAndTranslateBySpace) {
    child->SetEulerAngles({0, 90, 0});
    child->Rotate({90, 0, 0}, Space::Self);   // pitch about its own right axis (world -z)
    ExpectNear(child->forward(), {0, -1, 0});
    // Starts again from the same pose, so that only the space differs between the two rotations.
    child->SetEulerAngles({0, 90, 0});
    child->Rotate({90, 0, 0}, Space::World);  // pitch about world x: forward (+x) is unchanged
    ExpectNear(child->forward(), {1, 0, 0});

    child->SetPosition({0, 0, 0});
    child->SetEulerAngles({0, 90, 0});
    child->Translate({0, 0, 2}, Space::Self);
    ExpectNear(child->position(), {2, 0, 0});
    child->Translate({0, 0, 2}, Space::World);
    ExpectNear(child->position(), {2, 0, 2});
}

TEST_F(TransformTest, ChildrenFoundByIndexAndPath) {
    auto a = GameObject::Create("a")->transform();
    auto b = GameObject::Create("b")->transform();
    auto c = GameObject::Create("c")->transform();
    // Attach order sets the child index: a gets 0 and c gets 1. b hangs below a, so it does not
    // count towards the parent's childCount.
    a->SetParent(parent);
    b->SetParent(a);
    c->SetParent(parent);
    b->gameObject()->SetActive(false);

    EXPECT_EQ(parent->childCount(), 2);
    EXPECT_EQ(parent->GetChild(0), a);
    EXPECT_EQ(parent->GetChild(1), c);
    EXPECT_EQ(parent->Find("a/b"), b);  // inactive children are found too
    EXPECT_EQ(parent->Find("c"), c);
    EXPECT_EQ(parent->Find("b"), nullptr);  // not a direct child
    EXPECT_EQ(parent->Find("a/x"), nullptr);
    EXPECT_EQ(parent->Find(""), parent);
    EXPECT_EQ(b->root(), parent);
    EXPECT_TRUE(b->IsChildOf(parent));
    EXPECT_FALSE(parent->IsChildOf(b));
    EXPECT_THROW(parent->GetChild(2), std::out_of_range);
    EXPECT_THROW(parent->GetChild(-1), std::out_of_range);
}

TEST_F(TransformTest, SiblingIndexOrdersChildrenAndRoots) {
    auto a = GameObject::Create("a")->transform();
    auto b = GameObject::Create("b")->transform();
    auto c = GameObject::Create("c")->transform();
    for (const auto& t : {a, b, c}) t->SetParent(parent);
    // The order goes from a, b, c to c, a, b.
    c->SetAsFirstSibling();
    EXPECT_EQ(parent->GetChild(0), c);
    EXPECT_EQ(a->GetSiblingIndex(), 1);
    // Index 99 is clamped to 2, the last place, which gives c, b, a.
    a->SetSiblingIndex(99);
    EXPECT_EQ(parent->GetChild(2), a);
    EXPECT_EQ(b->GetSiblingIndex(), 1);

    // Roots: parent, child, in creation order.
    EXPECT_EQ(child->GetSiblingIndex(), 1);
    child->SetAsFirstSibling();
    EXPECT_EQ(child->GetSiblingIndex(), 0);
    EXPECT_EQ(parent->GetSiblingIndex(), 1);
}

TEST_F(TransformTest, ParentInsideOwnSubtreeIsRefused) {
    child->SetParent(parent);
    // Accepting this would close a loop, and a walk up the parents would not end.
    parent->SetParent(child);
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_EQ(child->parent(), parent);
    // A transform counts as part of its own subtree, so this is refused too and logs the second
    // error.
    parent->SetParent(parent);
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_EQ(CountLogged(LogType::Error, "inside its subtree"), 2);
}

TEST_F(TransformTest, DetachChildrenKeepsTheirWorldPlaces) {
    child->SetParent(parent, false);
    child->SetLocalPosition({0, 0, 1});
    parent->DetachChildren();
    EXPECT_EQ(parent->childCount(), 0);
    ExpectNear(child->position(), {12, 0, 0});
}

TEST_F(TransformTest, ZeroScaleParentGivesFiniteValues) {
    // The world offset along z falls on the parent's local x, where the scale is now 0. Converting
    // child's position and scale would divide by zero there, so only finiteness is checked, not
    // particular values.
    parent->SetLocalScale({0, 1, 1});
    child->SetPosition({3, 4, 5});
    child->SetParent(parent, true);
    for (float v : {child->localPosition().x, child->localPosition().y, child->localPosition().z,
                    child->localScale().x, child->localScale().y, child->localScale().z}) {
        EXPECT_TRUE(std::isfinite(v));
    }
}

}  // namespace
}  // namespace rook::engine
