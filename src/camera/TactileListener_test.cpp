// The touch-gesture bridge: real fingers through the touch source, frames on the virtual clock,
// and scripts that subscribe to the bridge's events from Lua.

#include "camera/TactileListener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "lua/bind/LuaEnv.h"
#include "lua/bind/LuaError.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/device/Screen.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "platform/engine/time/Engine.h"
#include "platform/gesture/GestureService.h"
#include "platform/gesture/TouchSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/rig/Brain.h"
#include "platform/rig/VirtualCamera.h"
#include "testing/EngineTest.h"
#include "testing/GestureTest.h"

namespace rook {
namespace {

using gesture::TouchPhase;
using gesture::TouchSource;

using Finger = gesture::FingerEvent;  // frame counted from 1

// Scripts subscribe to every event of the bridge that carries numbers and write one line per
// raise into `heard`; the held kinds (touch down, long tap) only when asked for.
constexpr const char* kSubscribe = R"(
    heard = {}
    local l = TactileListener.Instance
    local function hear(name)
        l[name]:Add(function(...)
            local parts = { name }
            for _, v in ipairs({ ... }) do parts[#parts + 1] = string.format('%g', v) end
            heard[#heard + 1] = table.concat(parts, ' ')
        end)
    end
    for _, name in ipairs({ 'OnTouchStartEvent', 'OnTouchUpEvent', 'OnSimpleTapEvent', 'OnLongTapStartEvent',
        'OnLongTapEndEvent', 'OnDragStartEvent', 'OnDragEvent', 'OnDragEndEvent', 'OnSwipeStartEvent', 'OnSwipeEvent',
        'OnSwipeEndEvent', 'OnPinchInEvent', 'OnPinchOutEvent', 'OnPinchEndEvent', 'OnTouchStart2FingersEvent',
        'OnTouchEnd2FingersEvent', 'OnSwipe2FingersStartEvent', 'OnSwipe2FingersEvent', 'OnSwipe2FingersEndEvent',
        'OnCancelEvent', 'OnCancel2FingersEvent', 'OnClickUIEvent', 'OnUIElementTouchUp', 'OnPinchEvent',
        'OnAllEvent' }) do
        hear(name)
    end
    if withHeld then hear('OnTouchDownEvent'); hear('OnLongTapEvent') end
)";

class TactileListenerTest : public engine::EngineTest {
protected:
    void TearDown() override {
        TactileListener::Destroy();
        env.Dispose();
        EngineTest::TearDown();
    }

    void Subscribe(bool withHeld = false) {
        env.SetGlobal("withHeld", withHeld);
        env.DoString(kSubscribe, "subscribe");
    }

    static void Play(std::initializer_list<Finger> events) { gesture::PlayFingerEvents(std::vector<Finger>(events)); }
    static void Play(const std::vector<Finger>& events) { gesture::PlayFingerEvents(events); }

    std::vector<std::string> Heard() { return env.DoString("return heard")[0].As<std::vector<std::string>>(); }
    std::vector<std::string> HeardFrom(const char* chunk) { return env.DoString(chunk)[0].As<std::vector<std::string>>(); }

    lua::LuaEnv env;
};

std::vector<std::string> Lines(std::initializer_list<const char*> lines) { return {lines.begin(), lines.end()}; }

// --- what each gesture raises, with its numbers --------------------------------------------

struct Scenario {
    const char* name;
    std::vector<Finger> fingers;
    std::vector<std::string> heard;
};

TEST_F(TactileListenerTest, EachGestureRaisesItsEventsWithTheirNumbers) {
    constexpr auto B = TouchPhase::Began;
    constexpr auto M = TouchPhase::Moved;
    constexpr auto E = TouchPhase::Ended;
    constexpr auto C = TouchPhase::Canceled;
    const std::vector<Scenario> scenarios = {
        {"simple tap", {{1, 0, B, 100, 200}, {2, 0, E, 100, 200}},
         Lines({"OnTouchStartEvent 100 200", "OnTouchUpEvent 100 200", "OnSimpleTapEvent 100 200"})},
        // The second tap of a pair is one tap to scripts, at the double tap's position.
        {"double tap", {{1, 0, B, 100, 200}, {2, 0, E, 100, 200}, {4, 0, B, 110, 205}, {5, 0, E, 110, 205}},
         Lines({"OnTouchStartEvent 100 200", "OnTouchUpEvent 100 200", "OnSimpleTapEvent 100 200",
                "OnTouchStartEvent 110 205", "OnTouchUpEvent 110 205", "OnSimpleTapEvent 110 205"})},
        // A drag's end carries the last motion, not the position.
        {"one-finger drag",
         {{1, 0, B, 100, 100}, {2, 0, M, 125, 100}, {3, 0, M, 145, 110}, {4, 0, E, 160, 115}},
         Lines({"OnTouchStartEvent 100 100", "OnDragStartEvent 125 100", "OnDragEvent 145 110",
                "OnTouchUpEvent 160 115", "OnDragEvent 160 115", "OnDragEndEvent 15 5"})},
        {"two-finger drag",
         {{1, 0, B, 100, 100}, {1, 1, B, 300, 100}, {2, 0, M, 100, 150}, {2, 1, M, 300, 150},
          {3, 0, M, 100, 200}, {3, 1, M, 300, 200}, {4, 0, E, 100, 200}, {4, 1, E, 300, 200}},
         Lines({"OnTouchStartEvent 100 100", "OnTouchStartEvent 300 100", "OnTouchStart2FingersEvent",
                "OnTouchUpEvent 100 200", "OnTouchUpEvent 300 200", "OnTouchEnd2FingersEvent"})},
        // The events name the direction; both carry the size of the distance's change.
        {"pinch out then in",
         {{1, 0, B, 400, 900}, {1, 1, B, 600, 900}, {2, 0, M, 380, 900}, {2, 1, M, 620, 900},
          {3, 0, M, 390, 900}, {3, 1, M, 610, 900}, {4, 0, E, 390, 900}, {4, 1, E, 610, 900}},
         Lines({"OnTouchStartEvent 400 900", "OnTouchStartEvent 600 900", "OnTouchStart2FingersEvent",
                "OnPinchOutEvent 40 0.0333333", "OnPinchInEvent 20 0.0333333", "OnTouchUpEvent 390 900",
                "OnTouchUpEvent 610 900", "OnPinchEndEvent", "OnTouchEnd2FingersEvent"})},
        {"cancelled drag", {{1, 0, B, 100, 100}, {2, 0, M, 120, 100}, {3, 0, C, 120, 100}},
         Lines({"OnTouchStartEvent 100 100", "OnDragStartEvent 120 100", "OnDragEndEvent 0 0", "OnCancelEvent"})},
        // The finger left behind lifts without a tap: it was part of the two-finger touch.
        {"cancelled two-finger touch",
         {{1, 0, B, 100, 100}, {1, 1, B, 300, 100}, {3, 1, C, 300, 100}, {4, 0, E, 100, 100}},
         Lines({"OnTouchStartEvent 100 100", "OnTouchStartEvent 300 100", "OnTouchStart2FingersEvent",
                "OnCancel2FingersEvent", "OnTouchUpEvent 100 100"})},
    };
    for (const auto& s : scenarios) {
        SCOPED_TRACE(s.name);
        Subscribe();
        Play(s.fingers);
        EXPECT_EQ(Heard(), s.heard);
        TactileListener::Destroy();
    }
}

TEST_F(TactileListenerTest, FastDragRaisesSwipesAlongsideTheDrag) {
    Subscribe();
    // 60 px a frame at 30 frames a second is 1800 px/s, past the swipe speed.
    Play({{1, 0, TouchPhase::Began, 100, 100},
          {2, 0, TouchPhase::Moved, 160, 100},
          {3, 0, TouchPhase::Moved, 220, 100},
          {4, 0, TouchPhase::Ended, 220, 100}});
    EXPECT_EQ(Heard(), Lines({"OnTouchStartEvent 100 100", "OnDragStartEvent 160 100", "OnSwipeStartEvent 160 100",
                              "OnDragEvent 220 100", "OnSwipeEvent 220 100", "OnTouchUpEvent 220 100",
                              "OnSwipeEndEvent 220 100", "OnDragEndEvent 0 0"}));
}

TEST_F(TactileListenerTest, HeldFingerRaisesTouchDownAndLongTapEveryFrame) {
    Subscribe(true);
    TactileListener::Instance()->SetLongTapTime(0.1f);
    // Down in frame 1, held through frame 6, up in frame 7.
    Play({{1, 0, TouchPhase::Began, 50, 60}, {7, 0, TouchPhase::Ended, 50, 60}});
    const auto heard = Heard();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), "OnTouchStartEvent 50 60");
    int downs = 0, longTaps = 0, starts = 0, ends = 0;
    for (const auto& line : heard) {
        downs += line == "OnTouchDownEvent 50 60";
        longTaps += line == "OnLongTapEvent 50 60 0.0333333";
        starts += line == "OnLongTapStartEvent 50 60";
        ends += line == "OnLongTapEndEvent";
        EXPECT_NE(line.rfind("OnSimpleTapEvent", 0), 0u) << "a long tap is no tap";
    }
    EXPECT_EQ(downs, 5);  // frames 2..6
    EXPECT_EQ(starts, 1);
    EXPECT_GT(longTaps, 0);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(heard.back(), "OnLongTapEndEvent");
}

TEST_F(TactileListenerTest, DragsWithMoreThanOneFingerDownRaiseNoDragEvents) {
    Subscribe();
    // Two-finger gestures off: each finger drags alone, but two are on the screen.
    env.DoString("TactileListener.Instance:Set2FingersGestureSwitch(false)");
    Play({{1, 0, TouchPhase::Began, 100, 100},
          {1, 1, TouchPhase::Began, 300, 100},
          {2, 0, TouchPhase::Moved, 100, 150},
          {2, 1, TouchPhase::Moved, 300, 150},
          {3, 0, TouchPhase::Ended, 100, 150},
          {3, 1, TouchPhase::Ended, 300, 150}});
    const auto heard = Heard();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "OnTouchUpEvent 100 150"), 1) << "the fingers were seen";
    for (const auto& line : heard) EXPECT_EQ(line.find("OnDrag"), std::string::npos) << line;
}

TEST_F(TactileListenerTest, RegisteringTheHandlersAgainRaisesEveryEventTwice) {
    Subscribe();
    env.DoString("TactileListener.Instance:InitDelegate()");
    Play({{1, 0, TouchPhase::Began, 10, 20}, {2, 0, TouchPhase::Ended, 10, 20}});
    EXPECT_EQ(Heard(), Lines({"OnTouchStartEvent 10 20", "OnTouchStartEvent 10 20", "OnTouchUpEvent 10 20",
                              "OnTouchUpEvent 10 20", "OnSimpleTapEvent 10 20", "OnSimpleTapEvent 10 20"}));
}

TEST_F(TactileListenerTest, ASubscriberThatDestroysTheListenerStopsTheRestOfTheRaise) {
    env.DoString(R"(
        starts = 0
        local l = TactileListener.Instance
        l:InitDelegate()
        l.OnTouchStartEvent:Add(function()
            starts = starts + 1
            TactileListener.Destroy()
        end)
        l = nil
        collectgarbage()
    )");
    Play({{1, 0, TouchPhase::Began, 10, 20}, {2, 0, TouchPhase::Ended, 10, 20}});
    EXPECT_EQ(env.DoString("return starts")[0].As<int>(), 1) << "the second registration forwards nothing more";
    EXPECT_EQ(engine::GameObject::Find("TactileListener"), nullptr);
}

TEST_F(TactileListenerTest, ScriptsRemoveTheirSubscriptions) {
    env.DoString(R"(
        taps = 0
        local function onTap() taps = taps + 1 end
        TactileListener.Instance.OnSimpleTapEvent:Add(onTap)
        remove = function() TactileListener.Instance.OnSimpleTapEvent:Remove(onTap) end
    )");
    Play({{1, 0, TouchPhase::Began, 10, 20}, {2, 0, TouchPhase::Ended, 10, 20}});
    env.DoString("remove()");
    Play({{1, 0, TouchPhase::Began, 10, 20}, {2, 0, TouchPhase::Ended, 10, 20}});
    EXPECT_EQ(env.DoString("return taps")[0].As<int>(), 1);
}

TEST_F(TactileListenerTest, LateUpdateCarriesTheFrameTimeEveryFrame) {
    env.DoString(R"(
        times = {}
        TactileListener.Instance.OnLateUpdate:Add(function(dt) times[#times + 1] = string.format('%g', dt) end)
    )");
    RunFrames(3);
    EXPECT_EQ(HeardFrom("return times"), Lines({"0.0333333", "0.0333333", "0.0333333"}));
}

// --- the one instance ------------------------------------------------------------------

TEST_F(TactileListenerTest, InstanceIsOneUntilDestroyedThenANewOneWithTheDefaults) {
    auto values = env.DoString(R"(
        local a = TactileListener.Instance
        local b = TactileListener.Instance
        a:SetTwistSwitch(true)
        a:Set2FingersSwipeSwitch(true)
        oldTaps = 0
        a.OnSimpleTapEvent:Add(function() oldTaps = oldTaps + 1 end)
        TactileListener.Destroy()
        local c = TactileListener.Instance
        newTaps = 0
        c.OnSimpleTapEvent:Add(function() newTaps = newTaps + 1 end)
        return rawequal(a, b), IsNull(a), rawequal(a, c), IsNull(c)
    )");
    EXPECT_TRUE(values[0].As<bool>()) << "two reads are one listener";
    EXPECT_TRUE(values[1].As<bool>()) << "the destroyed listener";
    EXPECT_FALSE(values[2].As<bool>()) << "a new listener after Destroy";
    EXPECT_FALSE(values[3].As<bool>());

    const auto listener = TactileListener::Instance();
    const auto object = listener->gameObject();
    EXPECT_EQ(object->name(), "TactileListener");
    EXPECT_TRUE(object->isDontDestroyOnLoad());
    EXPECT_EQ(engine::GameObject::Find("TactileListener"), object) << "the old object is gone";
    const auto service = listener->GetTactile();
    ASSERT_NE(service, nullptr);
    EXPECT_FALSE(service->enableTwist());
    EXPECT_FALSE(service->enableTwoFingerSwipe());
    EXPECT_EQ(service->minPinchLength(), 0.0f);
    EXPECT_EQ(service->priorityMode(), gesture::GesturePriority::Tap);

    Play({{1, 0, TouchPhase::Began, 10, 20}, {2, 0, TouchPhase::Ended, 10, 20}});
    EXPECT_EQ(env.DoString("return oldTaps")[0].As<int>(), 0) << "a destroyed listener forwards nothing";
    EXPECT_EQ(env.DoString("return newTaps")[0].As<int>(), 1);
}

TEST_F(TactileListenerTest, DestroyWithoutAListenerDoesNothing) {
    TactileListener::Destroy();
    TactileListener::Destroy();
    EXPECT_EQ(engine::GameObject::Find("TactileListener"), nullptr);
    EXPECT_EQ(CountLogged(engine::LogType::Error, ""), 0);
}

TEST_F(TactileListenerTest, InitTactileRestoresTheDefaults) {
    const auto listener = TactileListener::Instance();
    const auto service = listener->GetTactile();
    service->SetEnableTwist(true);
    service->SetEnableTwoFingerSwipe(true);
    service->SetMinPinchLength(25);
    service->SetPriorityMode(gesture::GesturePriority::Drag);
    env.DoString("TactileListener.Instance:InitTactile()");
    EXPECT_FALSE(service->enableTwist());
    EXPECT_FALSE(service->enableTwoFingerSwipe());
    EXPECT_EQ(service->minPinchLength(), 0.0f);
    EXPECT_EQ(service->priorityMode(), gesture::GesturePriority::Tap);
}

// --- switches --------------------------------------------------------------------------

TEST_F(TactileListenerTest, SwitchesReachTheService) {
    const auto service = TactileListener::Instance()->GetTactile();
    struct Case {
        const char* call;
        bool (*check)(const gesture::GestureService&);
    };
    const Case cases[] = {
        {"SetThisEnable(false)", [](const gesture::GestureService& s) { return !s.enable(); }},
        {"SetThisEnable(true)", [](const gesture::GestureService& s) { return s.enable(); }},
        {"SetIsAutoSelete(true)", [](const gesture::GestureService& s) { return s.autoSelect(); }},
        {"SetIsAutoSelete(false)", [](const gesture::GestureService& s) { return !s.autoSelect(); }},
        {"Set3DPickAbleLayers(1024)", [](const gesture::GestureService& s) { return s.pickableLayers3D() == 1024; }},
        {"SetLongTapTime(0.5)", [](const gesture::GestureService& s) { return s.longTapTime() == 0.5f; }},
        {"Set2FingersGestureSwitch(false)", [](const gesture::GestureService& s) { return !s.enableTwoFingers(); }},
        {"Set2FingersGestureSwitch(true)", [](const gesture::GestureService& s) { return s.enableTwoFingers(); }},
        {"SetPinchSwitch(false)", [](const gesture::GestureService& s) { return !s.enablePinch(); }},
        {"SetPinchSwitch(true)", [](const gesture::GestureService& s) { return s.enablePinch(); }},
        {"SetTwistSwitch(true)", [](const gesture::GestureService& s) { return s.enableTwist(); }},
        {"SetTwistSwitch(false)", [](const gesture::GestureService& s) { return !s.enableTwist(); }},
        {"Set2FingersSwipeSwitch(true)", [](const gesture::GestureService& s) { return s.enableTwoFingerSwipe(); }},
        {"Set2FingersSwipeSwitch(false)", [](const gesture::GestureService& s) { return !s.enableTwoFingerSwipe(); }},
        // A mask sets the mask and switches 2D picking on; -1 only switches it off.
        {"Set2DPickAbleLayers(5)",
         [](const gesture::GestureService& s) { return s.enable2D() && s.pickableLayers2D() == 5; }},
        {"Set2DPickAbleLayers(-1)",
         [](const gesture::GestureService& s) { return !s.enable2D() && s.pickableLayers2D() == 5; }},
        {"Set2DPickAbleLayers(0)",
         [](const gesture::GestureService& s) { return s.enable2D() && s.pickableLayers2D() == 0; }},
    };
    for (const auto& c : cases) {
        env.DoString(std::string("TactileListener.Instance:") + c.call);
        EXPECT_TRUE(c.check(*service)) << c.call;
    }
    EXPECT_TRUE(env.DoString("return rawequal(TactileListener.Instance:GetTactile(), "
                             "TactileListener.Instance.gameObject:GetComponent('GestureService'))")[0]
                    .As<bool>());
}

TEST_F(TactileListenerTest, SwitchedOffRecognitionForwardsNothing) {
    Subscribe();
    env.DoString("TactileListener.Instance:SetThisEnable(false)");
    Play({{1, 0, TouchPhase::Began, 10, 20}, {2, 0, TouchPhase::Ended, 10, 20}});
    EXPECT_TRUE(Heard().empty());
}

// --- picking through the cameras --------------------------------------------------------

class TactilePickTest : public TactileListenerTest {
protected:
    static std::shared_ptr<engine::GameObject> Box(const char* name, engine::Vector3 at, int layer) {
        auto o = engine::GameObject::Create(name);
        o->transform()->SetPosition(at);
        o->AddComponent<physics::BoxCollider>();
        o->SetLayer(layer);
        return o;
    }
    static std::shared_ptr<engine::GameObject> Box2D(const char* name, engine::Vector3 at, int layer) {
        auto o = engine::GameObject::Create(name);
        o->transform()->SetPosition(at);
        o->AddComponent<physics::BoxCollider2D>();
        o->SetLayer(layer);
        return o;
    }
    // What the service picked for the finger that went down at `at` (its TouchStart record).
    static std::shared_ptr<engine::GameObject> PickedAt(float x, float y) {
        TouchSource::Inject(0, TouchPhase::Began, {x, y});
        engine::Engine::Frame();
        std::shared_ptr<engine::GameObject> picked;
        for (const auto& g : TactileListener::Instance()->GetTactile()->frameGestures()) {
            if (g.type == gesture::GestureType::TouchStart) picked = g.pickedObject;
        }
        TouchSource::Inject(0, TouchPhase::Ended, {x, y});
        engine::Engine::Frame();
        engine::Engine::Frame();
        return picked;
    }
};

TEST_F(TactilePickTest, AutoSelectPicksThroughThePickingCameraOnThe3DLayers) {
    auto cameraObject = engine::GameObject::Create("Cam");
    auto camera = cameraObject->AddComponent<engine::Camera>();
    auto near = Box("Near", {0, 0, 10}, 3);
    auto far = Box("Far", {0, 0, 20}, 4);
    auto listener = TactileListener::Instance();
    const float cx = engine::Screen::width() / 2.0f, cy = engine::Screen::height() / 2.0f;

    EXPECT_EQ(PickedAt(cx, cy), nullptr) << "automatic picking is off until switched on";
    listener->SetIsAutoSelete(true);
    EXPECT_EQ(PickedAt(cx, cy), near) << "the main camera, when none is named";
    listener->AddCamera(camera, false);
    EXPECT_EQ(PickedAt(cx, cy), near);
    listener->Set3DPickAbleLayers(1 << 4);
    EXPECT_EQ(PickedAt(cx, cy), far) << "the layer mask is a mask";
    EXPECT_EQ(PickedAt(cx + 300, cy), nullptr);
    listener->Set3DPickAbleLayers(1 << 7);
    EXPECT_EQ(PickedAt(cx, cy), nullptr);
}

TEST_F(TactilePickTest, TwoDPickingFindsTheShapeUnderTheFingerOnlyWhenOn) {
    auto cameraObject = engine::GameObject::Create("Cam2D");
    cameraObject->transform()->SetPosition({0, 0, -10});
    auto camera = cameraObject->AddComponent<engine::Camera>();
    camera->SetOrthographic(true);
    auto tile = Box2D("Tile", {2, 1, 0}, 6);
    auto listener = TactileListener::Instance();
    listener->SetIsAutoSelete(true);
    listener->AddCamera(camera, true);
    // The tile's centre on the screen, and a point well beside it.
    const engine::Vector3 onTile = camera->WorldToScreenPoint({2, 1, 0});
    const engine::Vector3 beside = camera->WorldToScreenPoint({-2, -1, 0});

    EXPECT_EQ(PickedAt(onTile.x, onTile.y), nullptr) << "2D picking is off by default";
    listener->Set2DPickAbleLayers(1 << 6);
    EXPECT_EQ(PickedAt(onTile.x, onTile.y), tile);
    EXPECT_EQ(PickedAt(beside.x, beside.y), nullptr);
    listener->Set2DPickAbleLayers(-1);
    EXPECT_EQ(PickedAt(onTile.x, onTile.y), nullptr);
    listener->Set2DPickAbleLayers(1 << 2);
    EXPECT_EQ(PickedAt(onTile.x, onTile.y), nullptr) << "not on the tile's layer";
}

// --- raycasts and rig utilities from scripts --------------------------------------------

TEST_F(TactileListenerTest, RaycastsFromScripts) {
    auto wall = engine::GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 0, 10});
    wall->AddComponent<physics::BoxCollider>();
    wall->SetLayer(5);
    struct Case {
        const char* call;
        const char* answer;
    };
    const Case cases[] = {
        {"l:Raycast(ray)", "true Wall 9.5"},
        {"l:Raycast(ray, nil)", "true Wall 9.5"},
        {"l:Raycast(ray, 100, 32)", "true Wall 9.5"},
        {"l:Raycast(ray, nil, 100, 32)", "true Wall 9.5"},
        {"l:Raycast(ray, 5, -1)", "false"},
        {"l:Raycast(ray, 100, 1)", "false"},
        {"l:Raycast(Ray(Vector3(0, 0, 0), Vector3(0, 0, -1)))", "false"},
    };
    for (const auto& c : cases) {
        const std::string chunk = std::string(R"(
            local l = TactileListener.Instance
            local ray = Ray(Vector3(0, 0, 0), Vector3(0, 0, 2))
            local ok, hit = )") + c.call + R"(
            if not ok then return tostring(ok) end
            return string.format('%s %s %g', tostring(ok), hit.gameObject.name, hit.distance)
        )";
        EXPECT_EQ(env.DoString(chunk)[0].As<std::string>(), c.answer) << c.call;
    }
}

TEST_F(TactileListenerTest, RigUtilitiesWriteTheVirtualCameraAndTheBrain) {
    auto rigObject = engine::GameObject::Create("Rig");
    auto vcam = rigObject->AddComponent<rig::VirtualCamera>();
    auto brainObject = engine::GameObject::Create("Main");
    brainObject->AddComponent<engine::Camera>();
    auto brain = brainObject->AddComponent<rig::Brain>();
    auto values = env.DoString(R"(
        local l = TactileListener.Instance
        local vcam = GameObject.Find('Rig'):GetComponent('VirtualCamera')
        l:SetFollowOffset(vcam, Vector3(1, 2, -3))
        l:SetVCameraOrtSize(vcam, 7.5)
        l:SetBrainTime(GameObject.Find('Main'):GetComponent('Brain'), 0.25)
        return l:GetVCameraOrtSize(vcam)
    )");
    EXPECT_EQ(values[0].As<float>(), 7.5f);
    EXPECT_EQ(vcam->m_Lens.OrthographicSize, 7.5f);
    EXPECT_EQ(vcam->body().m_FollowOffset, engine::Vector3(1, 2, -3));
    EXPECT_EQ(brain->defaultBlend(), 0.25f);
}

TEST_F(TactileListenerTest, RigUtilitiesRefuseWhatIsNoVirtualCameraOrBrain) {
    auto values = env.DoString(R"(
        local l = TactileListener.Instance
        local t = GameObject('Plain').transform
        l:SetFollowOffset(t, Vector3(1, 2, 3))
        l:SetVCameraOrtSize(nil, 3)
        l:SetBrainTime(t, 1)
        return l:GetVCameraOrtSize(t)
    )");
    EXPECT_EQ(values[0].As<float>(), 0.0f);
    EXPECT_EQ(CountLogged(engine::LogType::Error, "TactileListener.SetFollowOffset: no virtual camera given"), 1);
    EXPECT_EQ(CountLogged(engine::LogType::Error, "TactileListener.SetVCameraOrtSize: no virtual camera given"), 1);
    EXPECT_EQ(CountLogged(engine::LogType::Error, "TactileListener.SetBrainTime: no brain given"), 1);
    EXPECT_EQ(CountLogged(engine::LogType::Error, "TactileListener.GetVCameraOrtSize: no virtual camera given"), 1);
}

}  // namespace
}  // namespace rook
