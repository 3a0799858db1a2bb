// The world-map camera: real fingers through the touch source into the bridge's gesture
// service, frames on the virtual clock, the real brain blending the real camera, real ray
// casts against the touch mask and the map plane.

#include "camera/CameraCtrl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "camera/CameraCtrlTest.h"
#include "camera/TactileListener.h"
#include "lua/bind/LuaEnv.h"
#include "platform/engine/device/Console.h"
#include "platform/gesture/GestureService.h"
#include "platform/physics/Physics.h"

namespace rook {
namespace {

using engine::LogType;
using engine::Vector2;
using engine::Vector3;
using Fixture = testing::CameraCtrlTest;

// One drag step: 30 px of finger motion in one frame moves the camera 30 × 0.438 / 30 units.
constexpr float kStep30 = 0.438f;
const Vector2 kCentre(500.0f, 250.0f);

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Cases that need nothing but the world.
class CameraCtrlWorld : public Fixture {};

// --- start-up ------------------------------------------------------------------------------

class CameraCtrlStart : public Fixture {};

TEST_F(CameraCtrlStart, PosesTheOverviewAndConfiguresTheBridge) {
    moveVCam->gameObject()->SetActive(true);
    StartCtrl();
    ExpectNear(VCamPosition(), {0.0f, 10.0f, -6.84f});
    ExpectNear(mapVCam->transform()->localEulerAngles(), {55.0f, 0.0f, 0.0f});
    EXPECT_TRUE(mapVCam->gameObject()->activeSelf());
    EXPECT_FALSE(moveVCam->gameObject()->activeSelf());
    EXPECT_FALSE(closeVCam->gameObject()->activeSelf());
    // The brain cut to the overview in the first frame.
    ExpectNear(CameraPosition(), VCamPosition());
    const auto service = TactileListener::Instance()->GetTactile();
    EXPECT_FALSE(service->enableTwist());
    EXPECT_FLOAT_EQ(service->longTapTime(), 0.2f);
    EXPECT_TRUE(Logged(LogType::Error).empty());
}

TEST_F(CameraCtrlStart, AMaskOutOfSightIsReportedAndTheComponentRunsOn) {
    mask->gameObject()->SetActive(false);
    StartCtrl();
    EXPECT_EQ(CountLogged(LogType::Error, "初始化失败，检查场景"), 1);
    const Vector2 at = BeginDrag(kCentre);
    MoveBy(MoveBy(at, {30.0f, 0.0f}), {30.0f, 0.0f});
    EXPECT_EQ(Count("Drag"), 1u);
}

TEST_F(CameraCtrlStart, AnUnwiredComponentNamesWhatIsMissingAndNeverFails) {
    StartCtrl(false);
    for (const char* field : {"CBrain", "MapVCamera", "StandbyMoveVCamera", "StandbyCloseVCamera", "MapCamera", "TouchMask"}) {
        EXPECT_EQ(CountLogged(LogType::Error, std::string("CameraCtrl: ") + field + " is not set"), 1) << field;
    }
    const Vector2 at = BeginDrag(kCentre);
    EndWith(MoveBy(MoveBy(at, {30.0f, 0.0f}), {30.0f, 0.0f}), {200.0f, 0.0f});
    Tap(kCentre);
    physics::RaycastHit hit;
    EXPECT_FALSE(ctrl->OnRayToMap(500.0f, 250.0f, hit));
    ctrl->ToMoveVCam(1.0f, 2.0f);
    ctrl->SceneOffsetToMapOffset(3.0f, 4.0f);
    ctrl->ToCloseViewVCam(1.0f, 2.0f);
    ctrl->ToCloseViewVCam();
    ctrl->ToMapCamera(true);
    RunFrames(30);
    EXPECT_EQ(Count("Tap"), 0u);
    EXPECT_EQ(Count("CutCamEnd"), 0u);
}

// A restart destroys the bridge; the map takes the new one's records, with its own settings.
TEST_F(CameraCtrlStart, FollowsABridgeBuiltAgainAfterDestroy) {
    StartCtrl();
    const auto first = TactileListener::Instance();
    TactileListener::Destroy();
    RunFrames(1);
    const auto second = TactileListener::Instance();
    ASSERT_NE(first, second);
    EXPECT_FLOAT_EQ(second->GetTactile()->longTapTime(), 0.2f);
    EXPECT_FALSE(second->GetTactile()->enableTwist());
    const float x = VCamPosition().x;
    const Vector2 at = BeginDrag(kCentre);
    MoveBy(MoveBy(at, {30.0f, 0.0f}), {30.0f, 0.0f});
    EXPECT_NEAR(VCamPosition().x, x - kStep30, 1e-4f);
}

// --- drag ------------------------------------------------------------------------------------

class CameraCtrlDrag : public Fixture {};

TEST_F(CameraCtrlDrag, TheFirstMovingUpdatesOfEachDragAreDropped) {
    struct Case {
        int loseCount;
        int moved;  // of three moving updates
    };
    for (const Case c : {Case{0, 3}, Case{1, 2}, Case{2, 1}}) {
        SCOPED_TRACE(c.loseCount);
        heard.clear();
        if (!ctrl) StartCtrl();
        ctrl->mLoseDragCount = c.loseCount;
        const float x = VCamPosition().x;
        Vector2 at = BeginDrag(kCentre);
        EXPECT_EQ(Events(), std::vector<std::string>{"DragStart"});
        at = MoveBy(at, {30.0f, 0.0f});
        at = MoveBy(at, {30.0f, 0.0f});
        at = MoveBy(at, {30.0f, 0.0f});
        // The map follows the finger: a finger going right moves the camera left.
        EXPECT_NEAR(VCamPosition().x, x - kStep30 * static_cast<float>(c.moved), 1e-4f);
        EXPECT_EQ(Count("Drag"), static_cast<std::size_t>(c.moved));
        if (c.moved > 0) ExpectNear(Of("Drag").back().v, {30.0f, 0.0f, 0.0f});
        EndWith(at, {0.0f, 0.0f});
    }
}

TEST_F(CameraCtrlDrag, UpAndDownMotionMovesAlongTheMasksUpAxis) {
    StartCtrl();
    const float z = VCamPosition().z;
    Vector2 at = BeginDrag(kCentre);
    at = MoveBy(at, {0.0f, 30.0f});
    MoveBy(at, {0.0f, 30.0f});
    EXPECT_NEAR(VCamPosition().z, z - kStep30, 1e-4f);
    EXPECT_NEAR(VCamPosition().y, 10.0f, 1e-4f);
}

TEST_F(CameraCtrlDrag, ADragEndedWithoutMotionLeavesNoGlide) {
    StartCtrl();
    Vector2 at = BeginDrag(kCentre);
    at = MoveBy(MoveBy(at, {30.0f, 0.0f}), {30.0f, 0.0f});
    RunFrames(1);  // the finger stands still
    EndWith(at, {0.0f, 0.0f});
    const Vector3 stopped = VCamPosition();
    RunFrames(10);
    EXPECT_EQ(Events(), (std::vector<std::string>{"DragStart", "Drag", "SliderEnd"}));
    ExpectNear(VCamPosition(), stopped, 1e-6f);
}

TEST_F(CameraCtrlDrag, TheCameraStaysInsideTheMask) {
    StartCtrl();
    Vector2 at = BeginDrag({100.0f, 250.0f});
    for (int i = 0; i < 20; ++i) at = MoveBy(at, {100.0f, 0.0f});
    // x may go down to 0 + 10 - 30 = -20 with a 60-unit mask and a 20-unit view.
    EXPECT_NEAR(VCamPosition().x, -20.0f, 1e-3f);
    for (int i = 0; i < 40; ++i) at = MoveBy(at, {-100.0f, 0.0f});
    EXPECT_NEAR(VCamPosition().x, 20.0f, 1e-3f);
}

// A mask narrower than the view pins that axis to its lower bound (here 10 - 7.5 = 2.5).
TEST_F(CameraCtrlDrag, AMaskSmallerThanTheViewPinsTheAxisToItsMin) {
    mask->SetSize({15.0f, 40.0f, 0.0f});
    StartCtrl();
    for (const float step : {30.0f, -30.0f}) {
        Vector2 at = BeginDrag(kCentre);
        at = MoveBy(MoveBy(at, {step, 0.0f}), {step, 0.0f});
        EXPECT_NEAR(VCamPosition().x, 2.5f, 1e-3f) << step;
        EndWith(at, {0.0f, 0.0f});
    }
}

// --- glide ---------------------------------------------------------------------------------

class CameraCtrlGlide : public Fixture {
protected:
    // A drag whose last per-frame motion is 200 px to the right: a glide of speed 10.
    void Fling() {
        Vector2 at = BeginDrag(kCentre);
        at = MoveBy(MoveBy(at, {30.0f, 0.0f}), {30.0f, 0.0f});
        EndWith(at, {200.0f, 0.0f});
    }
};

TEST_F(CameraCtrlGlide, SpeedTenGlidesTenSixthsOfASecondAndEndsOnce) {
    StartCtrl();
    Fling();
    ASSERT_EQ(Count("DragEnd"), 1u);
    ExpectNear(Of("DragEnd")[0].v, {200.0f, 0.0f, 0.0f});
    const float start = VCamPosition().x;
    int frames = 0;
    while (Count("SliderEnd") == 0 && frames < 200) {
        RunFrames(1);
        ++frames;
    }
    // 10 / 6 s is 50 frames; float steps of 0.2 may leave a last crumb of speed for one more.
    EXPECT_GE(frames, 50);
    EXPECT_LE(frames, 51);
    // Speed 10 falling at 6 a second, stepped per frame: sum of (10 - 0.2 k) / 30 for k = 1..50.
    EXPECT_NEAR(start - VCamPosition().x, (500.0f - 0.2f * 1275.0f) / 30.0f, 0.01f);
    const Vector3 stopped = VCamPosition();
    RunFrames(10);
    EXPECT_EQ(Count("SliderEnd"), 1u);
    ExpectNear(VCamPosition(), stopped, 1e-6f);
}

TEST_F(CameraCtrlGlide, ASlowDragEndGlidesSlowerAndShorter) {
    StartCtrl();
    Vector2 at = BeginDrag(kCentre);
    at = MoveBy(MoveBy(at, {30.0f, 0.0f}), {30.0f, 0.0f});
    EndWith(at, {0.0f, 30.0f});  // speed 3, 0.5 s: 15 frames
    EXPECT_NEAR(FramesUntil("SliderEnd"), 15, 1);
}

TEST_F(CameraCtrlGlide, ANewDragStopsTheGlideWithOneEnd) {
    StartCtrl();
    Fling();
    RunFrames(5);
    BeginDrag(kCentre);
    EXPECT_EQ(Count("SliderEnd"), 1u);
    const Vector3 held = VCamPosition();
    RunFrames(10);
    ExpectNear(VCamPosition(), held, 1e-6f);
    EXPECT_EQ(Count("SliderEnd"), 1u);
}

TEST_F(CameraCtrlGlide, ATapOnTheMapTakesTheGlideSpeedAndStopsIt) {
    StartCtrl();
    Fling();
    RunFrames(10);
    Tap(kCentre);
    // Twelve glide steps of 0.2 had run when the tap came.
    ASSERT_EQ(Count("Tap"), 1u);
    EXPECT_NEAR(Of("Tap")[0].f, 10.0f - 12 * 0.2f, 1e-3f);
    EXPECT_TRUE(Of("Tap")[0].b);
    const Vector3 stopped = VCamPosition();
    RunFrames(10);
    ExpectNear(VCamPosition(), stopped, 1e-6f);
    EXPECT_EQ(Count("SliderEnd"), 0u);
}

TEST_F(CameraCtrlGlide, ATapThatMissesTheMapLetsTheGlideGoOn) {
    StartCtrl();
    Fling();
    map->SetActive(false);
    Tap(kCentre);
    EXPECT_EQ(Count("Tap"), 0u);
    EXPECT_GT(FramesUntil("SliderEnd"), 30);
}

// --- drift ---------------------------------------------------------------------------------

TEST_F(CameraCtrlWorld, DriftMovesAtSpeedTimesMultipleInsideTheBounds) {
    StartCtrl();
    ctrl->SetPassiveMoveDir({1.0f, 0.0f, 0.0f});
    ctrl->SetPassiveMoveSpeed(3.0f);
    ctrl->SetExpediteMultiple(2.0f);
    const float x = VCamPosition().x;
    RunFrames(30);
    EXPECT_NEAR(VCamPosition().x, x + 6.0f, 1e-3f);
    RunFrames(120);
    EXPECT_NEAR(VCamPosition().x, 20.0f, 1e-3f);
    ctrl->SetPassiveMoveDir({-1.0f, 0.0f, 0.0f});
    ctrl->SetPassiveMoveSpeed(0.0f);
    RunFrames(10);
    EXPECT_NEAR(VCamPosition().x, 20.0f, 1e-3f);
    ctrl->SetPassiveMoveSpeed(std::numeric_limits<float>::quiet_NaN());
    ctrl->SetPassiveMoveDir({std::numeric_limits<float>::infinity(), 0.0f, 0.0f});
    ctrl->SetExpediteMultiple(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(CountLogged(LogType::Error, "refused"), 3);
    RunFrames(5);
    EXPECT_NEAR(VCamPosition().x, 20.0f, 1e-3f);
}

// --- taps ----------------------------------------------------------------------------------

class CameraCtrlTap : public Fixture {};

TEST_F(CameraCtrlTap, SecondTapInsideTheDebounceWindowIsDropped) {
    struct Case {
        int framesApart;
        std::size_t taps;
    };
    // 0.1 s apart: one tap; 0.2 s apart: two. Both pairs are double taps to the service, and
    // the double tap reaches the map as one simple tap.
    for (const Case c : {Case{3, 1}, Case{6, 2}}) {
        SCOPED_TRACE(c.framesApart);
        heard.clear();
        if (!ctrl) StartCtrl();
        Tap(kCentre);
        RunFrames(c.framesApart - 2);
        Tap(kCentre + Vector2(5.0f, 0.0f));
        EXPECT_EQ(Count("Tap"), c.taps);
        RunFrames(10);
    }
}

TEST_F(CameraCtrlTap, ATapReportsWhereItsRayMeetsTheMapLayers) {
    StartCtrl();
    auto building = engine::GameObject::Create("Building");
    building->SetLayer(14);
    building->transform()->SetPosition({0.0f, 1.0f, 0.16f});
    building->AddComponent<physics::BoxCollider>()->SetSize({2.0f, 2.0f, 2.0f});
    Tap(kCentre);
    RunFrames(10);
    Tap({900.0f, 250.0f});
    ASSERT_EQ(Count("Tap"), 2u);
    // The centre ray meets the building on layer 14 before the ground.
    EXPECT_GT(Of("Tap")[0].v.y, 0.5f);
    EXPECT_NEAR(Of("Tap")[1].v.y, 0.0f, 1e-4f);
    EXPECT_NEAR(Of("Tap")[1].v.x, 8.0f, 1e-3f);  // 400 px right of the centre, 20 units for 1000 px
    EXPECT_EQ(Of("Tap")[0].f, 0.0f);
}

TEST_F(CameraCtrlTap, LongTapStartsHoldsOnceAndEnds) {
    StartCtrl();
    Touch(0, gesture::TouchPhase::Began, {500.0f, 100.0f});
    RunFrames(30);
    Touch(0, gesture::TouchPhase::Ended, {500.0f, 100.0f});
    RunFrames(2);
    EXPECT_EQ(Events(), (std::vector<std::string>{"LongTapStart", "LongTapTimer", "LongTapEnd"}));
    EXPECT_NEAR(Of("LongTapStart")[0].v.y, 0.0f, 1e-4f);
    // Top-left origin: 500 - 100.
    ExpectNear(Of("LongTapTimer")[0].v, {500.0f, 400.0f, 0.0f});
}

TEST_F(CameraCtrlTap, TheTimerNeedsTheHoldToOutlastItsTime) {
    StartCtrl();
    // The long tap starts at 0.2 s held; the timer fires 0.3 s of held frames after that.
    Touch(0, gesture::TouchPhase::Began, kCentre);
    RunFrames(6 + 8);
    Touch(0, gesture::TouchPhase::Ended, kCentre);
    RunFrames(2);
    EXPECT_EQ(Count("LongTapStart"), 1u);
    EXPECT_EQ(Count("LongTapTimer"), 0u);
    EXPECT_EQ(Count("LongTapEnd"), 1u);
}

// --- pinch ---------------------------------------------------------------------------------

class CameraCtrlPinch : public Fixture {
protected:
    // Two fingers down around the centre 200 px apart, then `frames` frames in which their
    // distance changes by `spread` px each; they stay down.
    void Pinch(float spread, int frames) {
        using P = gesture::TouchPhase;
        float half = 100.0f;
        Touch(0, P::Began, {500.0f - half, 250.0f});
        Touch(1, P::Began, {500.0f + half, 250.0f});
        RunFrames(1);
        for (int i = 0; i < frames; ++i) {
            half += spread / 2;
            Touch(0, P::Moved, {500.0f - half, 250.0f});
            Touch(1, P::Moved, {500.0f + half, 250.0f});
            RunFrames(1);
        }
        last_ = half;
    }
    void Lift() {
        Touch(0, gesture::TouchPhase::Ended, {500.0f - last_, 250.0f});
        Touch(1, gesture::TouchPhase::Ended, {500.0f + last_, 250.0f});
        RunFrames(1);
    }
    float Size() const { return mapVCam->m_Lens.OrthographicSize; }
    float last_ = 0.0f;
};

TEST_F(CameraCtrlPinch, ClosingTheFingersZoomsOutAndSpreadingThemZoomsIn) {
    StartCtrl();
    Pinch(40.0f, 1);  // spread by 40 px: size 5 - 1/30 × 40 × 0.1
    EXPECT_NEAR(Size(), 5.0f - 4.0f / 30.0f, 1e-4f);
    Lift();
    Pinch(-40.0f, 2);
    EXPECT_NEAR(Size(), 5.0f + 4.0f / 30.0f, 1e-4f);
    Lift();
    ASSERT_EQ(Count("Pinch"), 3u);
    EXPECT_NEAR(Of("Pinch").back().f, Size(), 1e-6f);
}

TEST_F(CameraCtrlPinch, TheSizeStopsAtItsLimits) {
    struct Case {
        float spread;
        float min, max;
        float size;
    };
    const Case cases[] = {
        {60.0f, 2.0f, 15.0f, 2.0f},   // spreading far: the smallest size
        {-60.0f, 2.0f, 15.0f, 15.0f}, // closing far: the largest size
        // Limits the wrong way round pin the size to the minimum, whichever the direction.
        {60.0f, 6.0f, 4.0f, 6.0f},
        {-60.0f, 6.0f, 4.0f, 6.0f},
    };
    StartCtrl();
    ctrl->PhoneZoomSpeed = 100.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spread);
        heard.clear();
        mapVCam->m_Lens.OrthographicSize = 5.0f;
        ctrl->MinCameraSize = c.min;
        ctrl->MaxCameraSize = c.max;
        Pinch(c.spread, 3);
        EXPECT_FLOAT_EQ(Size(), c.size);
        ASSERT_FALSE(Of("Pinch").empty());
        EXPECT_FLOAT_EQ(Of("Pinch").back().f, c.size);
        Lift();
    }
}

// The mask pins x while the view is wider than it; a pinch that zooms in widens the range,
// and the pinch's end (both fingers counted) recomputes it.
TEST_F(CameraCtrlPinch, ThePinchEndRecomputesTheBounds) {
    mask->SetSize({15.0f, 40.0f, 0.0f});
    StartCtrl();
    ctrl->PhoneZoomSpeed = 100.0f;
    Vector2 at = BeginDrag(kCentre);
    EndWith(MoveBy(MoveBy(at, {30.0f, 0.0f}), {30.0f, 0.0f}), {0.0f, 0.0f});
    ASSERT_NEAR(VCamPosition().x, 2.5f, 1e-3f);
    Pinch(60.0f, 2);
    Lift();
    ASSERT_FLOAT_EQ(Size(), 2.0f);
    at = BeginDrag(kCentre);
    MoveBy(MoveBy(at, {30.0f, 0.0f}), {30.0f, 0.0f});
    EXPECT_NEAR(VCamPosition().x, 2.5f - kStep30, 1e-3f);
}

TEST_F(CameraCtrlPinch, ATwoFingerDragRaisesNoSingleFingerEvents) {
    StartCtrl();
    using P = gesture::TouchPhase;
    const Vector3 before = VCamPosition();
    Touch(0, P::Began, {400.0f, 200.0f});
    Touch(1, P::Began, {600.0f, 200.0f});
    RunFrames(1);
    for (float y = 250.0f; y <= 400.0f; y += 50.0f) {
        Touch(0, P::Moved, {400.0f, y});
        Touch(1, P::Moved, {600.0f, y});
        RunFrames(1);
    }
    const auto service = TactileListener::Instance()->GetTactile();
    EXPECT_TRUE(service->enablePinch());
    Touch(0, P::Ended, {400.0f, 400.0f});
    Touch(1, P::Ended, {600.0f, 400.0f});
    RunFrames(3);
    EXPECT_TRUE(heard.empty()) << heard.front().event;
    ExpectNear(VCamPosition(), before, 1e-6f);
    // The two-finger end switched pinch recognition off; the next two-finger touch turns it on.
    EXPECT_FALSE(service->enablePinch());
    Touch(0, P::Began, {400.0f, 200.0f});
    Touch(1, P::Began, {600.0f, 200.0f});
    RunFrames(1);
    EXPECT_TRUE(service->enablePinch());
}

// --- rays ----------------------------------------------------------------------------------

TEST_F(CameraCtrlWorld, OnRayToMapTakesATopLeftOrigin) {
    StartCtrl();
    struct Case {
        float y;          // as scripts pass it
        float screenY;    // bottom-left origin
    };
    for (const Case c : {Case{0.0f, 500.0f}, Case{500.0f, 0.0f}, Case{100.0f, 400.0f}}) {
        SCOPED_TRACE(c.y);
        physics::RaycastHit hit;
        ASSERT_TRUE(ctrl->OnRayToMap(300.0f, c.y, hit));
        physics::RaycastHit expected;
        ASSERT_TRUE(physics::Physics::Raycast(camera->ScreenPointToRay({300.0f, c.screenY, 0.0f}), expected));
        ExpectNear(hit.point, expected.point);
        EXPECT_EQ(hit.gameObject(), map);
    }
    // Only the map surface counts, not the mask.
    map->SetActive(false);
    physics::RaycastHit hit;
    EXPECT_FALSE(ctrl->OnRayToMap(300.0f, 0.0f, hit));
}

// --- scripted moves ------------------------------------------------------------------------

class CameraCtrlCut : public Fixture {
protected:
    // Where the camera stands to look at a point of the ground plane, as it does at start.
    Vector3 CameraFor(Vector3 ground) const {
        const Vector3 start(0.0f, 10.0f, -6.84f);
        const Vector3 f = mapVCam->transform()->forward();
        physics::RaycastHit hit;
        EXPECT_TRUE(physics::Physics::Raycast(start, f, hit, 5000.0f, 1024));
        return ground + start - (hit.point + f * 0.5f);
    }
};

TEST_F(CameraCtrlCut, AMoveBlendsByDistanceAndArrivesOnce) {
    StartCtrl();
    ctrl->ToMoveVCam(0.0f, 10.0f);
    ASSERT_GT(FramesUntil("CutCamEnd"), 0);
    const Vector3 base = CameraPosition();
    ExpectNear(base, CameraFor({0.0f, 0.0f, 10.0f}));
    struct Case {
        float distance;
        float blend;
    };
    for (const Case c : {Case{1.0f, 0.2f}, Case{0.5f, 0.1f}, Case{2.5f, 0.5f}, Case{4.0f, 0.5f}}) {
        SCOPED_TRACE(c.distance);
        heard.clear();
        const Vector3 from = CameraPosition();
        ctrl->ToMoveVCam(from.x - base.x + c.distance, 10.0f);
        EXPECT_NEAR(brain->defaultBlend(), c.blend, 1e-4f);
        // The blend's frames, counting the frame of the switch, then the frame that sees it.
        EXPECT_EQ(FramesUntil("CutCamEnd"), static_cast<int>(std::lround(c.blend * 30)) + 1);
        ExpectNear(CameraPosition(), from + Vector3(c.distance, 0.0f, 0.0f));
        RunFrames(5);
        EXPECT_EQ(Count("CutCamEnd"), 1u);
    }
}

TEST_F(CameraCtrlCut, TheStandbyCamerasTakeTurnsStartingWithTheCloseOne) {
    StartCtrl();
    const std::vector<std::shared_ptr<rig::VirtualCamera>> expected = {closeVCam, moveVCam, closeVCam, moveVCam};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        if (i % 2 == 0) {
            ctrl->ToMoveVCam(static_cast<float>(i), 5.0f);
        } else {
            ctrl->ToCloseViewVCam(static_cast<float>(i), 5.0f);
        }
        RunFrames(1);
        EXPECT_TRUE(expected[i]->gameObject()->activeSelf());
        EXPECT_FALSE((expected[i] == closeVCam ? moveVCam : closeVCam)->gameObject()->activeSelf());
        EXPECT_EQ(brain->ActiveVirtualCamera(), expected[i]);
        RunFrames(30);
    }
}

TEST_F(CameraCtrlCut, SceneOffsetMovesThroughTheMapUnderTheScreenPoint) {
    StartCtrl();
    physics::RaycastHit under;
    ASSERT_TRUE(physics::Physics::Raycast(camera->ScreenPointToRay({600.0f, 300.0f, 0.0f}), under));
    ctrl->SceneOffsetToMapOffset(100.0f, 50.0f);
    ExpectNear(closeVCam->transform()->position(), CameraFor({under.point.x, 0.0f, under.point.z}));
    ASSERT_GT(FramesUntil("CutCamEnd"), 0);
    // Off the map: to map point (0, 0).
    map->SetActive(false);
    ctrl->SceneOffsetToMapOffset(100.0f, 50.0f);
    ExpectNear(moveVCam->transform()->position(), CameraFor({0.0f, 0.0f, 0.0f}));
}

TEST_F(CameraCtrlCut, APointOffTheMaskIsReportedAndStillMovedTo) {
    StartCtrl();
    const Vector3 expected = CameraFor({3.0f, 0.0f, 4.0f});
    mask->gameObject()->SetActive(false);
    ctrl->ToMoveVCam(3.0f, 4.0f);
    EXPECT_EQ(CountLogged(LogType::Error, "Map的某一个点向Mask碰撞层发射线必有交点，场景错误。"), 1);
    ExpectNear(closeVCam->transform()->position(), expected);
}

TEST_F(CameraCtrlCut, NonFinitePointsAreRefused) {
    StartCtrl();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ctrl->ToMoveVCam(nan, 1.0f);
    ctrl->ToCloseViewVCam(1.0f, std::numeric_limits<float>::infinity());
    ctrl->SceneOffsetToMapOffset(nan, 0.0f);
    EXPECT_EQ(CountLogged(LogType::Error, "refused"), 3);
    RunFrames(2);
    EXPECT_FALSE(closeVCam->gameObject()->activeSelf());
    EXPECT_EQ(brain->ActiveVirtualCamera(), mapVCam);
    ExpectNear(CameraPosition(), {0.0f, 10.0f, -6.84f});
}

TEST_F(CameraCtrlCut, AfterAMoveAHeldFingerTapsEveryFrameAndDragsDoNothing) {
    StartCtrl();
    ctrl->ToMoveVCam(2.0f, 3.0f);
    ASSERT_GT(FramesUntil("CutCamEnd"), 0);
    heard.clear();
    const Vector3 overview = VCamPosition();
    Touch(0, gesture::TouchPhase::Began, kCentre);
    RunFrames(1);
    Vector2 at = kCentre;
    for (int i = 0; i < 4; ++i) at = MoveBy(at, {30.0f, 0.0f});
    Touch(0, gesture::TouchPhase::Ended, at);
    RunFrames(2);
    ASSERT_EQ(Count("Tap"), 4u);
    for (const auto& t : Of("Tap")) EXPECT_FALSE(t.b);
    EXPECT_EQ(Count("DragStart") + Count("Drag") + Count("DragEnd"), 0u);
    ExpectNear(VCamPosition(), overview, 1e-6f);
}

// --- close views ---------------------------------------------------------------------------

TEST_F(CameraCtrlCut, ACloseViewArrivesOnceAndHoldsInputForAMoment) {
    StartCtrl();
    ctrl->ToCloseViewVCam(4.0f, 8.0f);
    EXPECT_FLOAT_EQ(brain->defaultBlend(), 0.5f);
    ExpectNear(closeVCam->transform()->position(), CameraFor({4.0f, 0.0f, 8.0f - 3.8f}));
    EXPECT_FLOAT_EQ(closeVCam->m_Lens.OrthographicSize, 8.0f);
    EXPECT_EQ(FramesUntil("CutCloseEnd"), 16);
    EXPECT_FLOAT_EQ(camera->orthographicSize(), 8.0f);
    // No input for 0.3 s after the arrival: a held finger taps nothing.
    Touch(0, gesture::TouchPhase::Began, kCentre);
    RunFrames(7);
    EXPECT_EQ(Count("Tap"), 0u);
    RunFrames(5);
    EXPECT_GE(Count("Tap"), 3u);
    Touch(0, gesture::TouchPhase::Ended, kCentre);
    RunFrames(30);
    EXPECT_EQ(Count("CutCloseEnd"), 1u);
}

TEST_F(CameraCtrlCut, TheArgumentFreeCloseViewUsesTheLastPoint) {
    StartCtrl();
    ctrl->ToMoveVCam(6.0f, 2.0f);
    ASSERT_GT(FramesUntil("CutCamEnd"), 0);
    ctrl->ToCloseViewVCam();
    ExpectNear(moveVCam->transform()->position(), CameraFor({6.0f, 0.0f, 2.0f}));
    EXPECT_GT(FramesUntil("CutCloseEnd"), 0);
}

// A close view begun while the last one's wait runs gets its own arrival and its own wait.
TEST_F(CameraCtrlCut, ACloseViewRightAfterAnotherStillArrives) {
    StartCtrl();
    ctrl->ToCloseViewVCam(4.0f, 8.0f);
    ASSERT_GT(FramesUntil("CutCloseEnd"), 0);
    RunFrames(3);
    ctrl->ToCloseViewVCam(-4.0f, 8.0f);
    EXPECT_EQ(FramesUntil("CutCloseEnd"), 16);
}

TEST_F(CameraCtrlCut, BackToTheOverviewFollowingTheCloseViewOrNot) {
    for (const bool follow : {true, false}) {
        SCOPED_TRACE(follow);
        if (!ctrl) StartCtrl();
        const Vector3 overview = VCamPosition();
        ctrl->ToCloseViewVCam(4.0f, 8.0f);
        ASSERT_GT(FramesUntil("CutCloseEnd"), 0);
        RunFrames(10);
        const Vector3 close = CameraPosition();
        ctrl->ToMapCamera(follow);
        EXPECT_FALSE(moveVCam->gameObject()->activeSelf());
        EXPECT_FALSE(closeVCam->gameObject()->activeSelf());
        ExpectNear(VCamPosition(), follow ? close : overview);
        RunFrames(20);
        EXPECT_EQ(brain->ActiveVirtualCamera(), mapVCam);
        ExpectNear(CameraPosition(), VCamPosition());
        // The map takes drags again.
        const float x = VCamPosition().x;
        Vector2 at = BeginDrag(kCentre);
        at = MoveBy(MoveBy(at, {30.0f, 0.0f}), {30.0f, 0.0f});
        EXPECT_NEAR(VCamPosition().x, x - kStep30, 1e-3f);
        EndWith(at, {0.0f, 0.0f});
        ctrl->ToMapCamera(false);
        mapVCam->transform()->SetPosition(overview);
        RunFrames(20);
    }
}

// Leaving a close view before it arrived must not leave the map deaf to touches.
TEST_F(CameraCtrlCut, LeavingACloseViewBeforeItArrivesGivesTheMapItsInputBack) {
    StartCtrl();
    ctrl->ToCloseViewVCam(4.0f, 8.0f);
    RunFrames(3);
    ctrl->ToMapCamera(false);
    RunFrames(20);
    const float x = VCamPosition().x;
    Vector2 at = BeginDrag(kCentre);
    MoveBy(MoveBy(at, {30.0f, 0.0f}), {30.0f, 0.0f});
    EXPECT_NEAR(VCamPosition().x, x - kStep30, 1e-3f);
    RunFrames(30);
    EXPECT_EQ(Count("CutCloseEnd"), 0u);
}

TEST_F(CameraCtrlWorld, OnClickUIRaisesTheClickEvent) {
    StartCtrl();
    ctrl->OnClickUI();
    EXPECT_EQ(Events(), std::vector<std::string>{"ClickUI"});
}

// --- scripts -------------------------------------------------------------------------------

class CameraCtrlScript : public Fixture {
protected:
    void TearDown() override {
        env.Dispose();
        Fixture::TearDown();
    }
    lua::LuaEnv env;
};

TEST_F(CameraCtrlScript, AScriptMovesTheViewToWhereItTapped) {
    StartCtrl();
    env.DoString(R"(
        said = {}
        local ctrl = GameObject.Find('WorldMap'):GetComponent('CameraCtrl')
        ctrl.mOnSimpleTapEvent:Add(function(point, speed, check)
            said[#said + 1] = string.format('tap %.1f %.1f %s', point.x, point.z, tostring(check))
            ctrl:ToMoveVCam(point.x, point.z)
        end)
        ctrl.mCutCamEndEvent:Add(function() said[#said + 1] = 'arrived' end)
        local ok, hit = ctrl:OnRayToMap(900, 250)
        said[#said + 1] = string.format('ray %s %.1f', tostring(ok), hit.point.x)
    )", "map script");
    Tap({900.0f, 250.0f});
    RunFrames(20);
    const auto said = env.DoString("return said")[0].As<std::vector<std::string>>();
    EXPECT_EQ(said, (std::vector<std::string>{"ray true 8.0", "tap 8.0 0.2 true", "arrived"}));
}

TEST_F(CameraCtrlScript, SceneReferencesTakeOnlyTheirOwnComponentType) {
    StartCtrl();
    env.DoString(R"(
        local ctrl = GameObject.Find('WorldMap'):GetComponent('CameraCtrl')
        ctrl.MapVCamera = GameObject.Find('MapCamera'):GetComponent('Camera')
        assert(ctrl.MapVCamera == GameObject.Find('MapVCamera'):GetComponent('VirtualCamera'))
        ctrl.MoveSpeed = 1.5
    )", "wiring");
    EXPECT_EQ(CountLogged(LogType::Error, "CameraCtrl.MapVCamera refused: Camera is not a VirtualCamera"), 1);
    EXPECT_FLOAT_EQ(ctrl->MoveSpeed, 1.5f);
}

}  // namespace
}  // namespace rook
