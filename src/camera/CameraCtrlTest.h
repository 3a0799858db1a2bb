#pragma once
// Shared by the world-map camera's tests: a world-map scene on the virtual clock (30 frames a
// second) with a 1000 x 500 screen (aspect 2). The real orthographic camera "MapCamera" with
// its brain, the overview virtual camera (size 5) and two standby ones turned like it, a flat
// touch mask on layer 10 laid on the ground (60 x 40, its right and up axes world x and z), a
// map plane on layer 11 at y = 0, and the object "WorldMap" with a CameraCtrl wired to all of
// them. Every event the component raises is written down. Touches go in through the touch
// source, so the bridge's gesture service recognises them as it would a player's.
//
// With these numbers the overview camera starts at (0, 10, -6.84), looking at about
// (0, 0, 0.16), and may move in x over [-20, 20] at y = 10.

#include <memory>
#include <string>
#include <vector>

#include "camera/CameraCtrl.h"
#include "camera/TactileListener.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/device/Screen.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "platform/engine/time/Engine.h"
#include "platform/gesture/TouchSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/rig/Brain.h"
#include "platform/rig/VirtualCamera.h"
#include "testing/EngineTest.h"

namespace rook::testing {

// One raise of one of the component's events, with its arguments.
struct Heard {
    std::string event;
    engine::Vector3 v{0.0f};
    float f = 0.0f;
    bool b = false;
};

class CameraCtrlTest : public engine::EngineTest {
protected:
    using Vector2 = engine::Vector2;
    using Vector3 = engine::Vector3;
    using TouchPhase = gesture::TouchPhase;
    static constexpr float kFrame = 1.0f / 30;

    void SetUp() override {
        EngineTest::SetUp();
        screenWidth_ = engine::Screen::width();
        screenHeight_ = engine::Screen::height();
        engine::Screen::SetResolution(1000, 500);

        auto cameraObject = engine::GameObject::Create("MapCamera");
        cameraObject->transform()->SetPosition({0.0f, 10.0f, -6.84f});
        cameraObject->transform()->SetEulerAngles({55.0f, 0.0f, 0.0f});
        camera = cameraObject->AddComponent<engine::Camera>();
        camera->SetOrthographic(true);
        brain = cameraObject->AddComponent<rig::Brain>();

        mapVCam = MakeVCam("MapVCamera");
        moveVCam = MakeVCam("StandbyMoveVCamera");
        closeVCam = MakeVCam("StandbyCloseVCamera");

        auto maskObject = engine::GameObject::Create("TouchMask");
        maskObject->SetLayer(10);
        maskObject->transform()->SetEulerAngles({90.0f, 0.0f, 0.0f});
        mask = maskObject->AddComponent<physics::BoxCollider>();
        mask->SetSize({60.0f, 40.0f, 0.0f});

        map = engine::GameObject::Create("Map");
        map->SetLayer(11);
        map->AddComponent<physics::MeshCollider>()->SetPlane(200.0f, 200.0f);

        worldMap = engine::GameObject::Create("WorldMap");
    }

    void TearDown() override {
        TactileListener::Destroy();
        EngineTest::TearDown();
        engine::Screen::SetResolution(screenWidth_, screenHeight_);
    }

    std::shared_ptr<rig::VirtualCamera> MakeVCam(const char* name) {
        auto object = engine::GameObject::Create(name);
        object->transform()->SetEulerAngles({55.0f, 0.0f, 0.0f});
        return object->AddComponent<rig::VirtualCamera>();
    }

    // Adds the component wired to the scene, subscribes to its events and runs the frame that
    // starts it and cuts the brain to the overview.
    void StartCtrl(bool wired = true) {
        ctrl = worldMap->AddComponent<CameraCtrl>();
        if (wired) {
            ctrl->CBrain = brain;
            ctrl->MapVCamera = mapVCam;
            ctrl->StandbyMoveVCamera = moveVCam;
            ctrl->StandbyCloseVCamera = closeVCam;
            ctrl->MapCamera = camera;
            ctrl->TouchMask = mask;
        }
        auto hear = [this](const char* name) { return [this, name]() { heard.push_back({name}); }; };
        auto hearV = [this](const char* name) {
            return [this, name](Vector3 v) { heard.push_back({name, v}); };
        };
        ctrl->mDragStartEvent.Add(hearV("DragStart"));
        ctrl->mDragEvent.Add(hearV("Drag"));
        ctrl->mDragEndEvent.Add(hearV("DragEnd"));
        ctrl->mSliderEndEvent.Add(hear("SliderEnd"));
        ctrl->mOnPinchEvent.Add([this](float size) { heard.push_back({"Pinch", Vector3(0.0f), size}); });
        ctrl->mOnSimpleTapEvent.Add(
            [this](Vector3 p, float speed, bool check) { heard.push_back({"Tap", p, speed, check}); });
        ctrl->mOnLongTapEventStart.Add(hearV("LongTapStart"));
        ctrl->mOnLongTapEventTimer.Add(hearV("LongTapTimer"));
        ctrl->mOnLongTapEndEvent.Add(hear("LongTapEnd"));
        ctrl->mClickUIEvent.Add(hear("ClickUI"));
        ctrl->mCutCamEndEvent.Add(hear("CutCamEnd"));
        ctrl->mCutCloseEndEvent.Add(hear("CutCloseEnd"));
        engine::Engine::Frame();
    }

    void Touch(int finger, TouchPhase phase, Vector2 at) { gesture::TouchSource::Inject(finger, phase, at); }

    // Finger 0 goes down at `from` and moves 20 px right (the frame that starts the drag). It
    // stays down.
    Vector2 BeginDrag(Vector2 from) {
        Touch(0, TouchPhase::Began, from);
        engine::Engine::Frame();
        const Vector2 at = from + Vector2(20.0f, 0.0f);
        Touch(0, TouchPhase::Moved, at);
        engine::Engine::Frame();
        return at;
    }
    Vector2 MoveBy(Vector2 at, Vector2 step) {
        at += step;
        Touch(0, TouchPhase::Moved, at);
        engine::Engine::Frame();
        return at;
    }
    // The last move and the lift in the same frame: the drag ends with that motion.
    void EndWith(Vector2 at, Vector2 lastStep) {
        at += lastStep;
        if (lastStep != Vector2(0.0f)) Touch(0, TouchPhase::Moved, at);
        Touch(0, TouchPhase::Ended, at);
        engine::Engine::Frame();
    }
    // A tap by `finger`: down in one frame, up in the next.
    void Tap(Vector2 at, int finger = 0) {
        Touch(finger, TouchPhase::Began, at);
        engine::Engine::Frame();
        Touch(finger, TouchPhase::Ended, at);
        engine::Engine::Frame();
    }
    // Frames until `event` is heard (at most `limit`); how many ran, or -1.
    int FramesUntil(const std::string& event, int limit = 120) {
        const std::size_t before = Count(event);
        for (int n = 1; n <= limit; ++n) {
            engine::Engine::Frame();
            if (Count(event) > before) return n;
        }
        return -1;
    }

    std::size_t Count(const std::string& event) const {
        std::size_t n = 0;
        for (const Heard& h : heard) n += h.event == event;
        return n;
    }
    std::vector<Heard> Of(const std::string& event) const {
        std::vector<Heard> out;
        for (const Heard& h : heard) {
            if (h.event == event) out.push_back(h);
        }
        return out;
    }
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        for (const Heard& h : heard) out.push_back(h.event);
        return out;
    }

    Vector3 VCamPosition() const { return mapVCam->transform()->position(); }
    Vector3 CameraPosition() const { return camera->transform()->position(); }

    std::shared_ptr<engine::Camera> camera;
    std::shared_ptr<rig::Brain> brain;
    std::shared_ptr<rig::VirtualCamera> mapVCam, moveVCam, closeVCam;
    std::shared_ptr<physics::BoxCollider> mask;
    std::shared_ptr<engine::GameObject> map;
    std::shared_ptr<engine::GameObject> worldMap;
    std::shared_ptr<CameraCtrl> ctrl;
    std::vector<Heard> heard;

private:
    int screenWidth_ = 0;
    int screenHeight_ = 0;
};

}  // namespace rook::testing
