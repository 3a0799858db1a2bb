#pragma once
// Shared by the game camera's tests: the gesture world of GestureTest with a 1000 x 500 screen
// (aspect 2), an orthographic camera of size 5 (so the view is 20 x 10 units), a virtual
// camera, and the object "Rig" at (0, 0, -10) carrying a CameraController wired to both.
// A probe on the rig writes down the rig's position and the real time after every physics
// step, so the tests see each step's motion.

#include <memory>
#include <vector>

#include "camera/CameraController.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/device/Screen.h"
#include "platform/engine/scene/Behaviour.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "platform/engine/time/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/rig/VirtualCamera.h"
#include "testing/GestureTest.h"

namespace rook::testing {

struct StepSample {
    float realTime;
    engine::Vector3 position;
};

// Added after the controller on the same object, so its physics step runs right after the
// controller's and sees where that step left the rig.
class StepProbe : public engine::Behaviour {
    ROOK_COMPONENT(StepProbe)
public:
    std::vector<StepSample> steps;

protected:
    void FixedUpdate() override { steps.push_back({engine::Time::realtimeSinceStartup(), transform()->position()}); }
    bool TakesUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }
};

class CameraControllerTest : public gesture::GestureTest {
protected:
    static constexpr float kFixedStep = 0.02f;

    void SetUp() override {
        GestureTest::SetUp();
        screenWidth_ = engine::Screen::width();
        screenHeight_ = engine::Screen::height();
        engine::Screen::SetResolution(1000, 500);
        auto cameraObject = engine::GameObject::Create("Main Camera");
        camera = cameraObject->AddComponent<engine::Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(5.0f);
        vcam = engine::GameObject::Create("VCam")->AddComponent<rig::VirtualCamera>();
        rigObject = engine::GameObject::Create("Rig");
        rigObject->transform()->SetPosition({0.0f, 0.0f, -10.0f});
        controller = rigObject->AddComponent<CameraController>();
        controller->mCamera = camera;
        controller->vCamera = vcam;
        probe = rigObject->AddComponent<StepProbe>();
    }

    void TearDown() override {
        GestureTest::TearDown();
        engine::Screen::SetResolution(screenWidth_, screenHeight_);
    }

    // A camera area: a 2D box of `size` centred at `centre`.
    std::shared_ptr<physics::BoxCollider2D> MakeArea(engine::Vector2 size, engine::Vector2 centre = {0.0f, 0.0f}) {
        auto area = engine::GameObject::Create("Area")->AddComponent<physics::BoxCollider2D>();
        area->transform()->SetPosition({centre.x, centre.y, 0.0f});
        area->SetSize(size);
        return area;
    }

    // One frame with these finger events injected before it.
    void Frame(std::initializer_list<gesture::FingerEvent> events = {}) {
        for (const auto& e : events) gesture::TouchSource::Inject(e.finger, e.phase, {e.x, e.y});
        engine::Engine::Frame();
    }

    // Finger 0 goes down at `from`, moves 20 px right (the frame that starts the drag), then
    // by `step` in each of `frames` frames. The finger stays down.
    engine::Vector2 Drag(engine::Vector2 from, engine::Vector2 step, int frames) {
        using gesture::TouchPhase;
        Frame({{0, 0, TouchPhase::Began, from.x, from.y}});
        engine::Vector2 at = from + engine::Vector2(20.0f, 0.0f);
        Frame({{0, 0, TouchPhase::Moved, at.x, at.y}});
        for (int i = 0; i < frames; ++i) {
            at += step;
            Frame({{0, 0, TouchPhase::Moved, at.x, at.y}});
        }
        return at;
    }

    void Release(engine::Vector2 at) { Frame({{0, 0, gesture::TouchPhase::Ended, at.x, at.y}}); }

    engine::Vector3 RigPosition() const { return rigObject->transform()->position(); }

    std::shared_ptr<engine::Camera> camera;
    std::shared_ptr<rig::VirtualCamera> vcam;
    std::shared_ptr<engine::GameObject> rigObject;
    std::shared_ptr<CameraController> controller;
    std::shared_ptr<StepProbe> probe;

private:
    int screenWidth_ = 0;
    int screenHeight_ = 0;
};

}  // namespace rook::testing
