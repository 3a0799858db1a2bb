#include "platform/rig/Brain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/camera/Camera.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Time.h"
#include "platform/rig/VirtualCamera.h"
#include "testing/EngineTest.h"
#include "testing/MathTest.h"

namespace rook::rig {
namespace {

using engine::Camera;
using engine::Euler;
using engine::GameObject;
using engine::LogType;
using engine::Object;
using engine::Quaternion;
using engine::Vector3;

constexpr float kFrame = 1.0f / 30.0f;  // the engine's default frame on the virtual clock

// Moves its object in LateUpdate, as the map's camera moves its virtual camera after the
// frame's updates.
class LateMover : public engine::Behaviour {
    ROOK_COMPONENT(LateMover)

public:
    Vector3 step{0.0f};

protected:
    void LateUpdate() override { transform()->SetPosition(transform()->position() + step); }
};

// A real orthographic camera with a brain, and virtual cameras to follow.
class BrainTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto go = GameObject::Create("Main Camera");
        camera = go->AddComponent<Camera>();
        camera->SetOrthographic(true);
        brain = go->AddComponent<Brain>();
    }

    static std::shared_ptr<VirtualCamera> MakeVCam(const std::string& name, Vector3 position, Vector3 euler,
                                                   float size, bool active = true) {
        auto go = GameObject::Create(name);
        go->SetActive(active);
        go->transform()->SetPosition(position);
        go->transform()->SetEulerAngles(euler);
        auto v = go->AddComponent<VirtualCamera>();
        v->m_Lens.OrthographicSize = size;
        return v;
    }

    // The overview camera "A", followed (cut to) after one frame.
    std::shared_ptr<VirtualCamera> StartOnA() {
        auto a = MakeVCam("A", {0, 10, -6.84f}, {55, 0, 0}, 10);
        RunFrames(1);
        return a;
    }

    void ExpectOn(const VirtualCamera& v) const {
        // Exact: arrival checks compare positions and sizes for equality.
        EXPECT_EQ(camera->transform()->position(), v.transform()->position());
        EXPECT_EQ(camera->orthographicSize(), v.m_Lens.OrthographicSize);
        engine::ExpectSameRotation(camera->transform()->rotation(), v.transform()->rotation());
    }

    std::shared_ptr<Camera> camera;
    std::shared_ptr<Brain> brain;
};

TEST_F(BrainTest, TheFirstLiveCameraIsCutTo) {
    auto a = StartOnA();
    ExpectOn(*a);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    EXPECT_EQ(brain->OutputCamera(), camera);
}

TEST_F(BrainTest, ABlendEasesThePoseAndLensOverTheBlendTimeAndEndsExactlyOnTheTarget) {
    struct Case {
        float seconds;
        int frames;  // frames of 1/30 s the blend takes, the frame of the switch included
    };
    for (const Case& c : std::vector<Case>{{0.2f, 6}, {0.5f, 15}}) {
        SCOPED_TRACE(c.seconds);
        auto a = StartOnA();
        const Vector3 from = camera->transform()->position();
        brain->SetDefaultBlend(c.seconds);
        auto b = MakeVCam("B", {4, 10, 3}, {90, 0, 0}, 8);
        for (int k = 1; k < c.frames; ++k) {
            SCOPED_TRACE(k);
            RunFrames(1);
            float t = k * kFrame / c.seconds;
            float w = t * t * (3 - 2 * t);
            ASSERT_TRUE(brain->IsBlending());
            EXPECT_EQ(brain->ActiveVirtualCamera(), b);
            EXPECT_NEAR(brain->blendProgress(), t, 1e-5f);
            EXPECT_NEAR(brain->blendWeight(), w, 1e-5f);
            EXPECT_FLOAT_EQ(brain->blendDuration(), c.seconds);
            engine::ExpectNear(camera->transform()->position(), from + (Vector3(4, 10, 3) - from) * w);
            EXPECT_NEAR(camera->orthographicSize(), 10 - 2 * w, 1e-5f);
            // Both poses turn about x only, so the blend turns from 55 to 90 degrees by the weight.
            engine::ExpectSameRotation(camera->transform()->rotation(), Euler(55 + 35 * w, 0, 0));
        }
        RunFrames(1);
        EXPECT_FALSE(brain->IsBlending());
        EXPECT_EQ(brain->blendProgress(), 1.0f);
        ExpectOn(*b);
        RunFrames(3);  // and it stays there
        ExpectOn(*b);
        Object::DestroyImmediate(a->gameObject());
        Object::DestroyImmediate(b->gameObject());
        RunFrames(1);
    }
}

TEST_F(BrainTest, ASwitchDuringABlendStartsANewBlendFromTheCurrentPose) {
    StartOnA();
    brain->SetDefaultBlend(0.5f);
    MakeVCam("B", {4, 10, 3}, {90, 0, 0}, 8);
    RunFrames(5);
    ASSERT_TRUE(brain->IsBlending());
    const Vector3 mid = camera->transform()->position();
    const float midSize = camera->orthographicSize();

    brain->SetDefaultBlend(0.2f);
    auto c = MakeVCam("C", {-6, 12, 0}, {90, 0, 0}, 3);
    RunFrames(1);
    float t = kFrame / 0.2f;
    float w = t * t * (3 - 2 * t);
    EXPECT_EQ(brain->ActiveVirtualCamera(), c);
    EXPECT_NEAR(brain->blendProgress(), t, 1e-5f);
    engine::ExpectNear(camera->transform()->position(), mid + (Vector3(-6, 12, 0) - mid) * w);
    EXPECT_NEAR(camera->orthographicSize(), midSize + (3 - midSize) * w, 1e-5f);
    RunFrames(5);
    EXPECT_FALSE(brain->IsBlending());
    ExpectOn(*c);
}

TEST_F(BrainTest, ACameraThatIsNotLiveIsIgnored) {
    struct Case {
        const char* how;
        std::function<std::shared_ptr<VirtualCamera>()> make;
        std::function<void(VirtualCamera&)> bringToLife;
    };
    std::vector<Case> cases = {
        {"object inactive", [] { return MakeVCam("B", {5, 5, 5}, {}, 4, false); },
         [](VirtualCamera& v) { v.gameObject()->SetActive(true); }},
        {"component disabled",
         [] {
             auto v = MakeVCam("B", {5, 5, 5}, {}, 4);
             v->SetEnabled(false);
             return v;
         },
         [](VirtualCamera& v) { v.SetEnabled(true); }},
        {"parent inactive",
         [] {
             auto parent = GameObject::Create("parent");
             parent->SetActive(false);
             auto v = MakeVCam("B", {5, 5, 5}, {}, 4);
             v->transform()->SetParent(parent->transform());
             return v;
         },
         [](VirtualCamera& v) { v.transform()->parent()->gameObject()->SetActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto a = StartOnA();
        brain->SetDefaultBlend(0);
        auto b = c.make();
        EXPECT_FALSE(b->isLive());
        RunFrames(2);
        EXPECT_EQ(brain->ActiveVirtualCamera(), a);
        ExpectOn(*a);
        c.bringToLife(*b);
        EXPECT_TRUE(b->isLive());
        RunFrames(1);
        EXPECT_EQ(brain->ActiveVirtualCamera(), b);
        ExpectOn(*b);
        engine::Engine::Shutdown();
        SetUp();
    }
}

TEST_F(BrainTest, TheMostRecentlyActivatedLiveCameraIsFollowed) {
    auto a = StartOnA();
    brain->SetDefaultBlend(0);
    auto b = MakeVCam("B", {1, 1, 1}, {}, 2);
    auto c = MakeVCam("C", {2, 2, 2}, {}, 3);
    RunFrames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), c);
    EXPECT_GT(c->activationOrder(), b->activationOrder());

    // Activated again, b is the latest.
    b->gameObject()->SetActive(false);
    b->gameObject()->SetActive(true);
    RunFrames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
    EXPECT_EQ(VirtualCamera::LiveCameras(), (std::vector<std::shared_ptr<VirtualCamera>>{a, c, b}));

    // Going down the list as cameras leave: the standby cameras switched off, back to the overview.
    b->gameObject()->SetActive(false);
    RunFrames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), c);
    Object::DestroyImmediate(c->gameObject());
    RunFrames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    ExpectOn(*a);
}

TEST_F(BrainTest, LeavingACameraBlendsBackToThePreviousOne) {
    auto a = StartOnA();
    brain->SetDefaultBlend(0.2f);
    auto b = MakeVCam("B", {4, 10, 3}, {90, 0, 0}, 8);
    RunFrames(6);
    ExpectOn(*b);
    b->gameObject()->SetActive(false);
    RunFrames(1);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    RunFrames(5);
    EXPECT_FALSE(brain->IsBlending());
    ExpectOn(*a);
}

TEST_F(BrainTest, WithNoLiveCameraTheCameraStaysAndTheNextOneIsCutTo) {
    auto a = StartOnA();
    a->gameObject()->SetActive(false);
    RunFrames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr);
    ExpectOn(*a);
    auto b = MakeVCam("B", {4, 10, 3}, {90, 0, 0}, 8);
    RunFrames(1);
    EXPECT_FALSE(brain->IsBlending());
    ExpectOn(*b);
}

TEST_F(BrainTest, ABlendTimeOfZeroCuts) {
    StartOnA();
    brain->SetDefaultBlend(0);
    auto b = MakeVCam("B", {4, 10, 3}, {90, 0, 0}, 8);
    RunFrames(1);
    EXPECT_FALSE(brain->IsBlending());
    ExpectOn(*b);
}

TEST_F(BrainTest, BlendsCountGameTimeUnlessTheyIgnoreTheTimeScale) {
    StartOnA();
    brain->SetDefaultBlend(0.2f);
    engine::Time::SetTimeScale(0);
    auto b = MakeVCam("B", {4, 10, 3}, {90, 0, 0}, 8);
    RunFrames(10);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_EQ(brain->blendProgress(), 0.0f);

    brain->SetIgnoreTimeScale(true);
    RunFrames(5);
    EXPECT_TRUE(brain->IsBlending());
    RunFrames(1);
    EXPECT_FALSE(brain->IsBlending());
    ExpectOn(*b);
}

TEST_F(BrainTest, ABlendTracksATargetThatMovesAndEndsWhereItIsThen) {
    StartOnA();
    brain->SetDefaultBlend(0.2f);
    auto b = MakeVCam("B", {4, 10, 3}, {90, 0, 0}, 8);
    b->gameObject()->AddComponent<LateMover>()->step = {1, 0, 0};
    RunFrames(6);
    EXPECT_FALSE(brain->IsBlending());
    ExpectOn(*b);
}

TEST_F(BrainTest, TheBrainSeesMovesMadeInAnyLateUpdateOfTheSameFrame) {
    // The mover woke after the brain, so its LateUpdate runs after the brain's would.
    auto a = StartOnA();
    a->gameObject()->AddComponent<LateMover>()->step = {0, 0, 2};
    RunFrames(2);  // the mover starts in the first, moves in both
    EXPECT_EQ(a->transform()->position(), Vector3(0, 10, -6.84f + 4));
    ExpectOn(*a);
}

TEST_F(BrainTest, TheBodyKeepsTheCameraAtItsFollowOffset) {
    auto target = GameObject::Create("target");
    target->transform()->SetPosition({3, 0, 4});
    auto v = MakeVCam("follower", {0, 0, 0}, {55, 0, 0}, 6);
    v->SetFollow(target->transform());
    v->body().m_FollowOffset = {0, 10, -5};
    RunFrames(1);
    EXPECT_EQ(camera->transform()->position(), Vector3(3, 10, -1));
    target->transform()->SetPosition({-2, 1, 0});
    RunFrames(1);
    EXPECT_EQ(camera->transform()->position(), Vector3(-2, 11, -5));
    EXPECT_EQ(v->transform()->position(), Vector3(-2, 11, -5));

    Object::DestroyImmediate(target);  // a destroyed target is no target: the camera stays
    RunFrames(1);
    EXPECT_EQ(camera->transform()->position(), Vector3(-2, 11, -5));
}

TEST_F(BrainTest, LensValuesTheCameraWouldRefuseAreLeftOut) {
    auto a = StartOnA();
    a->m_Lens.OrthographicSize = 0;
    a->m_Lens.FieldOfView = 35;
    RunFrames(2);
    EXPECT_EQ(camera->orthographicSize(), 10.0f);
    EXPECT_EQ(camera->fieldOfView(), 35.0f);
    EXPECT_EQ(CountLogged(LogType::Error, "refused"), 0);
}

TEST_F(BrainTest, BadBlendTimesAreRefused) {
    brain->SetDefaultBlend(0.7f);
    for (float bad : {-0.1f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        brain->SetDefaultBlend(bad);
        EXPECT_EQ(brain->defaultBlend(), 0.7f);
    }
    EXPECT_EQ(CountLogged(LogType::Error, "Brain.defaultBlend refused"), 3);
}

TEST_F(BrainTest, ABrainWithoutACameraDoesNothing) {
    auto lone = GameObject::Create("lone")->AddComponent<Brain>();
    StartOnA();
    RunFrames(2);
    EXPECT_EQ(lone->OutputCamera(), nullptr);
    EXPECT_EQ(lone->ActiveVirtualCamera(), nullptr);
}

TEST_F(BrainTest, ADisabledBrainLeavesTheCameraAndCutsWhenEnabledAgain) {
    auto a = StartOnA();
    brain->SetEnabled(false);
    auto b = MakeVCam("B", {4, 10, 3}, {90, 0, 0}, 8);
    RunFrames(3);
    ExpectOn(*a);
    brain->SetEnabled(true);
    RunFrames(1);
    EXPECT_FALSE(brain->IsBlending());
    ExpectOn(*b);
}

TEST_F(BrainTest, TheCurveEasesInAndOut) {
    struct Case {
        float t, value;
    };
    for (const Case& c : std::vector<Case>{
             {-1, 0}, {0, 0}, {0.25f, 0.15625f}, {0.5f, 0.5f}, {0.75f, 0.84375f}, {1, 1}, {2, 1}}) {
        EXPECT_FLOAT_EQ(Brain::EaseInOut(c.t), c.value) << c.t;
    }
    EXPECT_EQ(Brain::EaseInOut(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // Slow at both ends, symmetric about the middle.
    EXPECT_LT(Brain::EaseInOut(0.05f), 0.05f);
    EXPECT_GT(Brain::EaseInOut(0.95f), 0.95f);
    for (float t : {0.1f, 0.3f, 0.45f}) EXPECT_NEAR(Brain::EaseInOut(t) + Brain::EaseInOut(1 - t), 1.0f, 1e-6f);
}

TEST_F(BrainTest, TemplatesCarryRigSettingsIntoCopies) {
    auto tpl = GameObject::CreateTemplate("rig");
    tpl->AddComponent<Brain>()->Deserialize(nlohmann::json{{"defaultBlend", 0.25}, {"ignoreTimeScale", true}});
    auto vtpl = tpl->AddComponent<VirtualCamera>();
    vtpl->Deserialize(nlohmann::json{{"orthographicSize", 8}, {"fieldOfView", 30}, {"followOffset", {1, 2, 3}}});
    vtpl->Deserialize(nlohmann::json{{"followOffset", {1, 2}}});
    EXPECT_EQ(CountLogged(LogType::Warning, "followOffset is not [x, y, z]"), 1);
    EXPECT_TRUE(VirtualCamera::LiveCameras().empty());  // templates never wake

    auto copy = GameObject::Instantiate(tpl);
    auto b = copy->GetComponent<Brain>();
    auto v = copy->GetComponent<VirtualCamera>();
    EXPECT_EQ(b->defaultBlend(), 0.25f);
    EXPECT_TRUE(b->ignoreTimeScale());
    EXPECT_EQ(v->m_Lens.OrthographicSize, 8.0f);
    EXPECT_EQ(v->m_Lens.FieldOfView, 30.0f);
    EXPECT_EQ(v->body().m_FollowOffset, Vector3(1, 2, 3));
    EXPECT_EQ(VirtualCamera::MostRecentlyActivated(), v);
}

TEST_F(BrainTest, ScenesCanAddRigComponentsByName) {
    auto go = GameObject::Create("byName");
    auto v = go->AddComponent("VirtualCamera");
    ASSERT_TRUE(v);
    EXPECT_EQ(VirtualCamera::MostRecentlyActivated().get(), v.get());
    EXPECT_TRUE(GameObject::Create("other")->AddComponent("Brain"));
}

}  // namespace
}  // namespace rook::rig
