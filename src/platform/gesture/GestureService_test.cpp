// The gesture service as a component: where it runs in the frame, picking through its cameras
// and layers, the UI test, its switches, and handlers that misbehave.

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/scene/Behaviour.h"
#include "testing/GestureTest.h"

namespace rook::gesture {
namespace {

using P = TouchPhase;
using T = GestureType;

// Stands in for a camera: the picker below only tells cameras apart.
class GestureTestCamera : public engine::Behaviour {
    ROOK_COMPONENT(GestureTestCamera)
};

// Reads the service's current record in its own Update.
class GestureTestReader : public engine::Behaviour {
    ROOK_COMPONENT(GestureTestReader)
public:
    std::shared_ptr<GestureService> service;
    std::vector<std::string> seen;

protected:
    void Update() override {
        const Gesture* g = service->GetCurrentGesture();
        seen.emplace_back(g ? GestureTypeName(g->type) : "-");
    }
};

class GestureServiceTest : public GestureTest {
protected:
    std::shared_ptr<engine::Component> Camera(const std::string& name) {
        return engine::GameObject::Create(name)->AddComponent<GestureTestCamera>();
    }
    void Tap(float x, float y) { Play({{1, 0, P::Began, x, y}, {2, 0, P::Ended, x, y}}); }
};

TEST_F(GestureServiceTest, RecordsAreRaisedBeforeUpdateAndReadableAllFrame) {
    // The reader woke before the service: in a plain Update order it would run first.
    auto reader = engine::GameObject::Create("Reader")->AddComponent<GestureTestReader>();
    reader->service = service;
    engine::Engine::Frame();  // the reader starts
    reader->seen.clear();
    Tap(100, 100);
    EXPECT_EQ(reader->seen, Names({"TouchStart", "SimpleTap", "-", "-"}));
}

TEST_F(GestureServiceTest, FrameGesturesListsTheFrameInOrder) {
    Play({{1, 0, P::Began, 100, 100}});
    TouchSource::Inject(0, P::Ended, {100, 100});
    engine::Engine::Frame();
    std::vector<std::string> kinds;
    for (const Gesture& g : service->frameGestures()) kinds.emplace_back(GestureTypeName(g.type));
    EXPECT_EQ(kinds, Names({"TouchUp", "SimpleTap"}));
}

TEST_F(GestureServiceTest, PickingAsksEachCameraOn3DThen2DLayers) {
    auto ui = Camera("UICam");
    auto world = Camera("WorldCam");
    auto house = engine::GameObject::Create("House");
    std::vector<std::string> asked;
    service->SetPicker([&](const PickRequest& r) -> std::shared_ptr<engine::GameObject> {
        asked.push_back(r.camera->name() + (r.twoD ? " 2D " : " 3D ") + std::to_string(r.layerMask));
        EXPECT_EQ(r.screenPosition, engine::Vector2(300, 400));
        return r.camera == world && r.twoD ? house : nullptr;
    });
    service->SetAutoSelect(true);
    service->AddCamera(ui, true);
    service->AddCamera(world, false);
    service->SetPickableLayers3D(0x400);
    service->SetEnable2D(true);
    service->SetPickableLayers2D(0x20);
    Tap(300, 400);
    EXPECT_EQ(asked, Names({"UICam 3D 1024", "UICam 2D 32", "WorldCam 3D 1024", "WorldCam 2D 32"}));
    const Gesture tap = Of(T::SimpleTap).at(0);
    EXPECT_EQ(tap.pickedObject, house);
    EXPECT_EQ(tap.pickedCamera, world);
    EXPECT_FALSE(tap.isGuiCamera);
    EXPECT_EQ(Of(T::TouchUp).at(0).pickedObject, house);  // the whole touch carries it
}

TEST_F(GestureServiceTest, AGuiCameraHitIsMarked) {
    auto ui = Camera("UICam");
    auto button = engine::GameObject::Create("Button");
    service->SetPicker([&](const PickRequest& r) { return r.camera == ui ? button : nullptr; });
    service->SetAutoSelect(true);
    service->AddCamera(ui, false);
    service->AddCamera(ui, true);  // again: only the flag changes
    EXPECT_EQ(service->cameras().size(), 1u);
    Tap(1, 1);
    EXPECT_TRUE(Of(T::SimpleTap).at(0).isGuiCamera);
}

struct PickCase {
    const char* name;
    bool autoSelect;
    bool cameras;         // one camera added (else none)
    bool removeIt;
    bool destroyIt;
    std::vector<std::string> asked;
};

class PickingCases : public GestureServiceTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickingCases, AskThePickerOnlyWhereItShould) {
    const auto& c = GetParam();
    std::vector<std::string> asked;
    service->SetPicker([&](const PickRequest& r) -> std::shared_ptr<engine::GameObject> {
        asked.push_back(r.camera ? r.camera->name() : "main");
        return nullptr;
    });
    service->SetAutoSelect(c.autoSelect);
    if (c.cameras) {
        auto cam = Camera("Cam");
        service->AddCamera(cam, false);
        if (c.removeIt) service->RemoveCamera(cam);
        if (c.destroyIt) engine::Object::DestroyImmediate(cam->gameObject());
    }
    Tap(1, 1);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(Of(T::SimpleTap).at(0).pickedObject, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Gestures, PickingCases,
                         ::testing::Values(PickCase{"Off", false, true, false, false, {}},
                                           PickCase{"NoCameraAsksForTheMainOne", true, false, false, false, {"main"}},
                                           PickCase{"RemovedCamera", true, true, true, false, {"main"}},
                                           PickCase{"DestroyedCameraSeesNothing", true, true, false, true, {}},
                                           PickCase{"OneCamera", true, true, false, false, {"Cam"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GestureServiceTest, AFingerOnTheUIBelongsToTheUI) {
    service->SetUIHitTest([](engine::Vector2 p) { return p.x < 200; });
    Play({{1, 0, P::Began, 100, 100}, {2, 0, P::Moved, 150, 100}, {3, 0, P::Ended, 150, 100}});
    EXPECT_EQ(Kinds(), Names({"TouchStart", "OverUIElement", "TouchUp", "UIElementTouchUp"}));
    EXPECT_TRUE(Of(T::TouchUp).at(0).isOverUIElement);
    records.clear();
    Play({{1, 0, P::Began, 100, 100}, {2, 0, P::Moved, 300, 100}, {3, 0, P::Ended, 300, 100}});
    EXPECT_EQ(Kinds(), Names({"TouchStart", "OverUIElement", "TouchUp"}));  // released off the UI
    records.clear();
    Tap(500, 100);
    EXPECT_EQ(Kinds(), Names({"TouchStart", "TouchUp", "SimpleTap"}));
}

TEST_F(GestureServiceTest, SwitchedOffMidTouchItForgetsTheFingerUntilItLeaves) {
    Play({{1, 0, P::Began, 100, 100}});
    service->SetEnable(false);
    Play({{1, 0, P::Moved, 150, 100}});
    service->SetEnable(true);
    Play({{1, 0, P::Ended, 150, 100}});
    EXPECT_EQ(Kinds(), Names({"TouchStart"}));
    Tap(100, 100);
    EXPECT_EQ(Of(T::SimpleTap).size(), 1u);
}

TEST_F(GestureServiceTest, ADisabledServiceOrAnInactiveObjectRaisesNothing) {
    service->SetEnabled(false);
    Tap(1, 1);
    EXPECT_TRUE(records.empty());
    service->SetEnabled(true);
    object_->SetActive(false);
    Tap(1, 1);
    EXPECT_TRUE(records.empty());
    object_->SetActive(true);
    Tap(1, 1);
    EXPECT_EQ(Of(T::SimpleTap).size(), 1u);
}

TEST_F(GestureServiceTest, TwoServicesEachSeeEveryTouch) {
    auto other = engine::GameObject::Create("Other")->AddComponent<GestureService>();
    int taps = 0;
    other->On(T::SimpleTap).Add([&](const Gesture&) { ++taps; });
    Tap(1, 1);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(Of(T::SimpleTap).size(), 1u);
}

TEST_F(GestureServiceTest, AFailingHandlerIsReportedAndRecognitionGoesOn) {
    service->On(T::TouchUp).Add([](const Gesture&) { throw std::runtime_error("boom"); });
    Tap(1, 1);
    EXPECT_EQ(CountLogged(engine::LogType::Error, "TouchUp of GestureService on 'Gestures' failed: boom"), 1);
    EXPECT_EQ(Of(T::SimpleTap).size(), 1u);
}

TEST_F(GestureServiceTest, AHandlerThatDestroysTheServiceEndsItsRecords) {
    service->On(T::TouchUp).Add([this](const Gesture&) { engine::Object::DestroyImmediate(object_); });
    Tap(1, 1);
    EXPECT_TRUE(Of(T::SimpleTap).empty());
    Tap(1, 1);
    EXPECT_EQ(Of(T::TouchStart).size(), 1u);
}

TEST_F(GestureServiceTest, RemovedSubscribersHearNothingMore) {
    int taps = 0;
    auto token = service->On(T::SimpleTap).Add([&](const Gesture&) { ++taps; });
    Tap(1, 1);
    service->On(T::SimpleTap).Remove(token);
    Tap(1, 1);
    EXPECT_EQ(taps, 1);
}

struct RefusedSetting {
    const char* name;
    void (GestureService::*set)(float);
    float (GestureService::*get)() const;
    float bad;
};

class RefusedSettings : public GestureServiceTest, public ::testing::WithParamInterface<RefusedSetting> {};

TEST_P(RefusedSettings, KeepTheOldValueWithAnError) {
    const auto& c = GetParam();
    const float before = (service.get()->*c.get)();
    (service.get()->*c.set)(c.bad);
    EXPECT_EQ((service.get()->*c.get)(), before);
    EXPECT_EQ(CountLogged(engine::LogType::Error, "refused"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, RefusedSettings,
    ::testing::Values(
        RefusedSetting{"NegativeLongTap", &GestureService::SetLongTapTime, &GestureService::longTapTime, -1},
        RefusedSetting{"NaNLongTap", &GestureService::SetLongTapTime, &GestureService::longTapTime,
                       std::numeric_limits<float>::quiet_NaN()},
        RefusedSetting{"NegativePinch", &GestureService::SetMinPinchLength, &GestureService::minPinchLength, -3},
        RefusedSetting{"InfinitePinch", &GestureService::SetMinPinchLength, &GestureService::minPinchLength,
                       std::numeric_limits<float>::infinity()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GestureServiceTest, SettingsAsAWholeAreCheckedAndApplied) {
    GestureSettings s = service->settings();
    s.tapMaxMove = -1;
    service->SetSettings(s);
    EXPECT_EQ(service->settings().tapMaxMove, 10);
    s.tapMaxMove = 50;
    service->SetSettings(s);
    Play({{1, 0, P::Began, 100, 100}, {2, 0, P::Moved, 140, 100}, {3, 0, P::Ended, 140, 100}});
    EXPECT_EQ(Of(T::SimpleTap).size(), 1u);
}

TEST_F(GestureServiceTest, ACopyKeepsTheSettingsButNotTheSubscribers) {
    service->SetLongTapTime(0.2f);
    service->SetEnablePinch(false);
    service->SetPickableLayers2D(0x30);
    service->AddCamera(Camera("Cam"), true);
    auto copy = engine::GameObject::Instantiate(object_, nullptr)->GetComponent<GestureService>();
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->longTapTime(), 0.2f);
    EXPECT_FALSE(copy->enablePinch());
    EXPECT_EQ(copy->pickableLayers2D(), 0x30);
    EXPECT_EQ(copy->cameras().size(), 1u);
    EXPECT_TRUE(copy->On(T::SimpleTap).isEmpty());
}

TEST_F(GestureServiceTest, EveryKindHasAName) {
    for (int k = 0; k < kGestureTypeCount; ++k) {
        EXPECT_NE(GestureTypeName(static_cast<GestureType>(k)), "?") << k;
    }
    EXPECT_EQ(GestureTypeName(T::TouchStart2Fingers), "TouchStart2Fingers");
}

}  // namespace
}  // namespace rook::gesture
