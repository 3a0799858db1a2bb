// The game camera driven by real touches through the gesture service, frames on the virtual
// clock: panning and its clamp to the camera area, the glide and its braking, pinch zoom, taps
// reported to scripts, and the subscriptions that exist only while the controller is enabled.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "camera/CameraControllerTest.h"
#include "lua/bind/LuaEnv.h"
#include "platform/engine/math/AnimationCurve.h"
#include "platform/gesture/GestureService.h"

namespace rook {
namespace {

using engine::LogType;
using engine::Vector2;
using engine::Vector3;
using gesture::TouchPhase;

class CameraControllerDrag : public testing::CameraControllerTest {};

TEST_F(CameraControllerDrag, PansAgainstTheFingerAndIgnoresTheMotionOfTheFrameThatStartsTheDrag) {
    std::vector<Vector3> starts, steps, ends;
    controller->OnDragStartEvent.Add([&](Vector3 p) { starts.push_back(p); });
    controller->OnDragingEvent.Add([&](Vector3 p) { steps.push_back(p); });
    controller->OnDragEndEvent.Add([&](Vector3 p) { ends.push_back(p); });

    Frame({{0, 0, TouchPhase::Began, 500, 250}});
    Frame({{0, 0, TouchPhase::Moved, 520, 250}});  // past the tap radius: the drag starts here
    EXPECT_TRUE(controller->IsDragging);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], Vector3(0, 0, -10));
    EXPECT_EQ(RigPosition(), Vector3(0, 0, -10)) << "the start frame's 20 px must not move the camera";
    EXPECT_EQ(CountLogged(LogType::Log, "开始拖拽"), 1);

    Frame({{0, 0, TouchPhase::Moved, 550, 260}});  // 30 px right, 10 up: 0.3 and 0.1 units the other way
    EXPECT_NEAR(RigPosition().x, -0.3f, 1e-5f);
    EXPECT_NEAR(RigPosition().y, -0.1f, 1e-5f);
    EXPECT_EQ(RigPosition().z, -10.0f);
    Frame({{0, 0, TouchPhase::Moved, 600, 260}});
    EXPECT_NEAR(RigPosition().x, -0.8f, 1e-5f);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_NEAR(steps[1].x, -0.8f, 1e-5f);

    Release({600, 260});
    EXPECT_FALSE(controller->IsDragging);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], Vector3(600, 260, 0)) << "the finger's screen position";
}

TEST_F(CameraControllerDrag, AFailingDragEndSubscriberStillEndsTheDrag) {
    lua::LuaEnv env;
    env.SetGlobal("controller", controller);
    env.DoString("controller.OnDragEndEvent:Add(function() error('script bug') end)");
    const Vector2 at = Drag({500, 250}, {100, 0}, 3);
    Release(at);
    EXPECT_FALSE(controller->IsDragging);
    EXPECT_EQ(CountLogged(LogType::Error, "DragEnd of GestureService on 'Gestures' failed"), 1);
    EXPECT_NE(CountLogged(LogType::Error, "script bug"), 0);
    // The glide is under way: the camera keeps moving the way it was dragged.
    const float x = RigPosition().x;
    RunFrames(2);
    EXPECT_LT(RigPosition().x, x);
}

TEST_F(CameraControllerDrag, SmoothingFollowsTheTargetByTwiceTheStepTimeEachStep) {
    controller->IsSmoothingEnabled = true;
    Frame({{0, 0, TouchPhase::Began, 500, 250}});
    Frame({{0, 0, TouchPhase::Moved, 520, 250}});
    controller->IsSmoothingEnabled = true;  // the start phase of the first frame clears the flags
    probe->steps.clear();
    Frame({{0, 0, TouchPhase::Moved, 620, 250}});  // target x = -1
    ASSERT_FALSE(probe->steps.empty());
    float expected = 0.0f;
    for (const auto& s : probe->steps) {
        expected += (-1.0f - expected) * kFixedStep * 2.0f;
        EXPECT_NEAR(s.position.x, expected, 1e-5f);
    }
}

struct ClampCase {
    const char* name;
    Vector2 areaSize;
    Vector2 fingerStep;  // pixels a frame
    Vector3 expected;
};

class CameraControllerClamp : public testing::CameraControllerTest, public ::testing::WithParamInterface<ClampCase> {};

// The view is 20 x 10 units, so the centre keeps 10 units from the area's left and right
// edges and 5 from its top and bottom; an area smaller than the view pins it to min + half.
TEST_P(CameraControllerClamp, KeepsTheViewCentreInsideTheAreaShrunkByHalfTheView) {
    const ClampCase& c = GetParam();
    controller->mCameraCollider = MakeArea(c.areaSize);
    const Vector2 at = Drag({500, 250}, c.fingerStep, 10);
    EXPECT_NEAR(RigPosition().x, c.expected.x, 1e-4f);
    EXPECT_NEAR(RigPosition().y, c.expected.y, 1e-4f);
    EXPECT_EQ(RigPosition().z, -10.0f);
    Release(at);
    RunFrames(60);  // the glide after release stays inside too
    const Vector2 half = c.areaSize / 2.0f - Vector2(10.0f, 5.0f);
    for (int axis = 0; axis < 2; ++axis) {
        const float low = -half[axis], high = std::max(low, half[axis]);  // the low edge wins
        EXPECT_GE(RigPosition()[axis], low - 1e-4f) << "axis " << axis;
        EXPECT_LE(RigPosition()[axis], high + 1e-4f) << "axis " << axis;
    }
}

INSTANTIATE_TEST_SUITE_P(Areas, CameraControllerClamp,
                         ::testing::Values(ClampCase{"PastTheLeftEdge", {40, 20}, {300, 0}, {-10, 0, -10}},
                                           ClampCase{"PastTheRightEdge", {40, 20}, {-300, 0}, {10, 0, -10}},
                                           ClampCase{"PastTheBottomAndRight", {40, 20}, {-300, 300}, {10, -5, -10}},
                                           ClampCase{"InsideTheArea", {40, 20}, {30, 0}, {-3, 0, -10}},
                                           ClampCase{"NarrowerThanTheViewDraggedLeft", {10, 20}, {300, 0}, {5, 0, -10}},
                                           ClampCase{"NarrowerThanTheViewDraggedRight", {10, 20}, {-300, 0}, {5, 0, -10}},
                                           ClampCase{"LowerThanTheViewDraggedUp", {40, 6}, {0, -300}, {0, 2, -10}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraControllerDrag, WithoutAnAreaNothingIsClamped) {
    Drag({500, 250}, {300, 0}, 10);
    EXPECT_NEAR(RigPosition().x, -30.0f, 1e-3f);
}

// The controller's braking: full strength 300 units/s a second, ramped in over 0.5 s
// of real time after release, times the damp curve at 1 - speed / 60.
const engine::AnimationCurve kDampCurve{{0.0f, 1.0f, 0.0f, 0.0f}, {0.7f, 0.9f, -0.5f, -0.5f}, {1.0f, 0.01f, -0.85f, -0.85f}};

struct Glide {
    std::vector<float> times;   // real time of each step after release
    std::vector<float> speeds;  // the speed each of those steps moved at
};

class CameraControllerGlide : public testing::CameraControllerTest {
protected:
    // Drags right at `pixelsPerFrame`, lets go, and measures every later step's speed.
    Glide ReleaseAt(float pixelsPerFrame, float& meanBefore, float& releaseTime) {
        const Vector2 at = Drag({100, 250}, {pixelsPerFrame, 0}, 8);
        Vector3 sum(0.0f);
        for (const Vector3& v : controller->DragCameraMoveVector) sum += v;
        EXPECT_FALSE(controller->DragCameraMoveVector.empty());
        EXPECT_LE(controller->DragCameraMoveVector.size(), 5u);
        meanBefore = sum.x / static_cast<float>(controller->DragCameraMoveVector.size());
        EXPECT_NEAR(sum.y, 0.0f, 1e-4f);
        const std::size_t before = probe->steps.size();
        Release(at);
        RunFrames(150);
        Glide g;
        for (std::size_t i = before; i < probe->steps.size(); ++i) {
            const float previous = probe->steps[i - 1].position.x;
            g.times.push_back(probe->steps[i].realTime);
            g.speeds.push_back((previous - probe->steps[i].position.x) / kFixedStep);
        }
        // The steps of the release frame run at the real time of the release.
        releaseTime = g.times.empty() ? 0.0f : g.times[0];
        return g;
    }
};

TEST_F(CameraControllerGlide, AReleaseFasterThanTheCapGlidesAtSixtyUnitsASecond) {
    float mean = 0, released = 0;
    const Glide g = ReleaseAt(400, mean, released);
    EXPECT_GT(mean, 100.0f) << "the drag must have been faster than the cap";
    ASSERT_FALSE(g.speeds.empty());
    EXPECT_NEAR(g.speeds[0], 60.0f, 0.01f);
}

TEST_F(CameraControllerGlide, AReleaseBelowTheCapGlidesAtTheMeanOfTheLastSteps) {
    float mean = 0, released = 0;
    const Glide g = ReleaseAt(60, mean, released);
    ASSERT_GT(mean, 1.0f);
    ASSERT_LT(mean, 60.0f);
    ASSERT_FALSE(g.speeds.empty());
    EXPECT_NEAR(g.speeds[0], mean, 0.01f);
}

TEST_F(CameraControllerGlide, BrakingRampsInOverHalfASecondAlongTheDampCurveAndStops) {
    float mean = 0, released = 0;
    const Glide g = ReleaseAt(400, mean, released);
    ASSERT_GT(g.speeds.size(), 10u);
    bool sawRamp = false, sawFull = false, sawTail = false;
    std::size_t stopped = g.speeds.size();
    for (std::size_t i = 0; i + 1 < g.speeds.size(); ++i) {
        const float u = g.speeds[i];
        if (u == 0.0f) {
            stopped = std::min(stopped, i);
            EXPECT_EQ(g.speeds[i + 1], 0.0f) << "a glide that stopped must stay stopped";
            continue;
        }
        const float ramp = std::clamp((g.times[i] - released) * 2.0f, 0.0f, 1.0f);
        const float brake = ramp * 300.0f * kFixedStep * kDampCurve.Evaluate(1.0f - u / 60.0f);
        const float next = g.speeds[i + 1];
        if (next == 0.0f) {
            EXPECT_GE(brake, u - 4e-3f) << "stopped by a braking step smaller than the speed, step " << i;
            continue;
        }
        EXPECT_NEAR(u - next, brake, 4e-3f) << "step " << i << " at " << g.times[i] - released << " s, speed " << u;
        if (g.times[i] - released < 1e-6f) {
            EXPECT_NEAR(u - next, 0.0f, 1e-3f) << "no braking in the release frame";
        }
        sawRamp |= ramp > 0.0f && ramp < 1.0f;
        if (ramp == 1.0f && !sawFull) {
            sawFull = true;
            // Full strength from 0.5 s on: 300 × 0.02 = 6 units/s a step at the curve's value.
            EXPECT_GT(u - next, 6.0f * 0.009f);
        }
        if (u < 0.2f) {
            sawTail = true;
            // Near the end of a glide the curve falls toward 0.01: about 3 units/s², 0.06 a step.
            EXPECT_GT(u - next, 0.06f - 4e-3f);
            EXPECT_LT(u - next, 0.09f);
        }
    }
    EXPECT_TRUE(sawRamp);
    EXPECT_TRUE(sawFull);
    EXPECT_TRUE(sawTail);
    ASSERT_LT(stopped, g.speeds.size()) << "the glide never stopped";
    EXPECT_EQ(g.speeds.back(), 0.0f);
}

class CameraControllerPinch : public testing::CameraControllerTest {
protected:
    // Two fingers 200 px apart spread by `spread` px in one frame, then one lifts.
    void Pinch(float spread, bool lift = true) {
        Frame({{0, 0, TouchPhase::Began, 400, 250}, {0, 1, TouchPhase::Began, 600, 250}});
        Frame({{0, 0, TouchPhase::Moved, 400 - spread / 2, 250}, {0, 1, TouchPhase::Moved, 600 + spread / 2, 250}});
        if (lift) {
            Frame({{0, 1, TouchPhase::Ended, 600 + spread / 2, 250}});
            Frame({{0, 0, TouchPhase::Ended, 400 - spread / 2, 250}});
        }
    }
};

struct ZoomCase {
    const char* name;
    float zoomSpeed;
    float spread;  // change of the finger distance, pixels: positive spreads
    float size;    // the virtual camera's size after
};

class CameraControllerZoom : public CameraControllerPinch, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(CameraControllerZoom, SetsTheVirtualCameraSizeFromTheRealCameraSizeWithinTheLimits) {
    const ZoomCase& c = GetParam();
    controller->ZoomSpeed = c.zoomSpeed;
    Pinch(c.spread);
    EXPECT_NEAR(vcam->m_Lens.OrthographicSize, c.size, 1e-4f);
    EXPECT_EQ(camera->orthographicSize(), 5.0f) << "the real camera is the rig's to move";
}

INSTANTIATE_TEST_SUITE_P(Pinches, CameraControllerZoom,
                         ::testing::Values(ZoomCase{"SpreadBy100ZoomsInTo0_9", 0.01f, 100, 4.5f},
                                           ZoomCase{"ClosedBy100ZoomsOutTo1_1", 0.01f, -100, 5.5f},
                                           ZoomCase{"FarSpreadStopsAtTheSmallestSize", 0.01f, 900, 1.7f},
                                           ZoomCase{"FarCloseStopsAtTheLargestSize", 1.0f, -150, 14.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraControllerPinch, LogsTheUnclampedSize) {
    controller->ZoomSpeed = 1.0f;
    Pinch(-150);  // 5 × (1 + 15) = 80, clamped to 14
    EXPECT_EQ(CountLogged(LogType::Log, "realSize=80"), 1);
    Pinch(100);
    EXPECT_EQ(CountLogged(LogType::Log, "realSize=-45"), 1) << "5 × (1 - 10)";
    EXPECT_EQ(vcam->m_Lens.OrthographicSize, 1.7f);
}

TEST_F(CameraControllerPinch, AGlideStandsStillWhilePinchingAndGoesOnAfterPinchEnd) {
    const Vector2 at = Drag({100, 250}, {400, 0}, 6);
    Release(at);
    RunFrames(2);
    Pinch(50, false);
    EXPECT_TRUE(controller->IsPinching);
    const Vector3 held = RigPosition();
    Frame({{0, 0, TouchPhase::Moved, 360, 250}, {0, 1, TouchPhase::Moved, 640, 250}});
    Frame();
    EXPECT_EQ(RigPosition(), held);
    Frame({{0, 1, TouchPhase::Ended, 640, 250}});
    EXPECT_FALSE(controller->IsPinching);
    Frame();
    EXPECT_LT(RigPosition().x, held.x) << "the glide resumes";
}

class CameraControllerTap : public testing::CameraControllerTest {};

struct TapCase {
    const char* name;
    bool area;
    bool ground;
    int castGroundLines;
};

class CameraControllerTapCases : public CameraControllerTap, public ::testing::WithParamInterface<TapCase> {};

TEST_P(CameraControllerTapCases, RaisesOnClickEventForScriptsAndLogsWhenTheGroundIsBelow) {
    const TapCase& c = GetParam();
    if (c.area) controller->mCameraCollider = MakeArea({40, 20});
    if (c.ground) {
        auto ground = engine::GameObject::Create("Ground")->AddComponent<physics::BoxCollider2D>();
        ground->transform()->SetPosition({0, -50, 0});
        ground->SetSize({100, 2});
    }
    lua::LuaEnv env;
    env.SetGlobal("controller", controller);
    env.DoString("clicks = {} controller.OnClickEvent:Add(function(p) clicks[#clicks + 1] = p end)");
    Frame({{0, 0, TouchPhase::Began, 123, 456}});
    Frame({{0, 0, TouchPhase::Ended, 125, 455}});
    const auto r = env.DoString("return #clicks, clicks[1].x, clicks[1].y, clicks[1].z");
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].As<int>(), 1);
    EXPECT_EQ(r[1].As<float>(), 125.0f);
    EXPECT_EQ(r[2].As<float>(), 455.0f);
    EXPECT_EQ(r[3].As<float>(), 0.0f);
    EXPECT_EQ(CountLogged(LogType::Log, "Cast Ground"), c.castGroundLines);
}

INSTANTIATE_TEST_SUITE_P(Grounds, CameraControllerTapCases,
                         ::testing::Values(TapCase{"GroundBelowTheArea", true, true, 1},
                                           TapCase{"NothingBelowTheArea", true, false, 0},
                                           TapCase{"NoArea", false, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraControllerTap, RayCastGroundAnswersTheHitAndGivesBackThePosition) {
    controller->mCameraCollider = MakeArea({40, 20});
    lua::LuaEnv env;
    env.SetGlobal("controller", controller);
    const char* probeScript = R"(
        local hit3, p3 = controller:RayCastGround(Vector3(1, 2, 3))
        local hit2, p2 = controller:RayCastGround(Vector2(4, 5))
        return hit3, p3.x, p3.y, p3.z, hit2, p2.x, p2.y, p2.z)";
    auto r = env.DoString(probeScript);
    EXPECT_FALSE(r[0].As<bool>()) << "the area itself is not the ground";
    EXPECT_EQ((Vector3(r[1].As<float>(), r[2].As<float>(), r[3].As<float>())), Vector3(1, 2, 3));
    EXPECT_EQ((Vector3(r[5].As<float>(), r[6].As<float>(), r[7].As<float>())), Vector3(4, 5, 0));
    auto ground = engine::GameObject::Create("Ground")->AddComponent<physics::BoxCollider2D>();
    ground->transform()->SetPosition({0, -50, 0});
    r = env.DoString(probeScript);
    EXPECT_TRUE(r[0].As<bool>());
    EXPECT_TRUE(r[4].As<bool>());
}

class CameraControllerSubscriptions : public testing::CameraControllerTest {};

TEST_F(CameraControllerSubscriptions, ExistOnlyWhileEnabled) {
    int clicks = 0;
    controller->OnClickEvent.Add([&](Vector3) { ++clicks; });
    auto tap = [&] {
        Frame({{0, 0, TouchPhase::Began, 300, 300}});
        Frame({{0, 0, TouchPhase::Ended, 300, 300}});
    };
    controller->SetEnabled(false);
    tap();
    const Vector2 at = Drag({500, 250}, {100, 0}, 3);
    Release(at);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(controller->IsDragging);
    EXPECT_EQ(RigPosition(), Vector3(0, 0, -10));

    controller->SetEnabled(true);
    tap();
    EXPECT_EQ(clicks, 1);
    controller->SetEnabled(false);
    controller->SetEnabled(true);
    tap();
    EXPECT_EQ(clicks, 2) << "enabling again must not subscribe twice";
}

TEST_F(CameraControllerSubscriptions, OutliveTheGestureService) {
    engine::Object::DestroyImmediate(service->gameObject());
    controller->SetEnabled(false);
    controller->SetEnabled(true);
    RunFrames(2);
    EXPECT_EQ(RigPosition(), Vector3(0, 0, -10));
}

TEST_F(CameraControllerSubscriptions, AControllerMadeBeforeTheServiceFindsItAtStart) {
    engine::Object::DestroyImmediate(service->gameObject());
    auto early = engine::GameObject::Create("Early Rig")->AddComponent<CameraController>();
    auto gestures = engine::GameObject::Create("Late Gestures")->AddComponent<gesture::GestureService>();
    int clicks = 0;
    early->OnClickEvent.Add([&](Vector3) { ++clicks; });
    Frame({{0, 0, TouchPhase::Began, 300, 300}});
    Frame({{0, 0, TouchPhase::Ended, 300, 300}});
    EXPECT_EQ(clicks, 1);
}

TEST_F(CameraControllerSubscriptions, ScriptsAreToldTheScreenRatioAndTheResetsApply) {
    RunFrames(1);
    EXPECT_EQ(controller->ScreenRatio, 2.0f);
    controller->mCameraCollider = MakeArea({40, 20});
    auto other = engine::GameObject::Create("Other");
    other->transform()->SetPosition({3, 4, -10});
    auto otherVcam = other->AddComponent<rig::VirtualCamera>();
    otherVcam->m_Lens.OrthographicSize = 7.0f;
    controller->ResetVCameraSize(other->transform());
    EXPECT_EQ(vcam->m_Lens.OrthographicSize, 7.0f);
    EXPECT_EQ(RigPosition(), Vector3(0, 0, -10));
    controller->ResetVCameraPos(other->transform());
    EXPECT_EQ(RigPosition(), Vector3(3, 4, -10));
    // The drag base moves, the camera does not.
    controller->ResetPosition({100, 0, -10});
    EXPECT_EQ(RigPosition(), Vector3(3, 4, -10));
    // A smaller camera makes a smaller view: the clamp then allows more room.
    camera->SetOrthographicSize(2.0f);
    controller->InitCameraSize();
    Drag({500, 250}, {-300, 0}, 10);
    EXPECT_NEAR(RigPosition().x, 16.0f, 1e-4f) << "20 - half of 2 × 2 × 2";
}

}  // namespace
}  // namespace rook
