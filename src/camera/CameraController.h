#pragma once
// The game camera: a 2D orthographic camera moved over a rectangle of the x-y plane. A drag
// pans it, a drag let go while moving leaves a braked glide, a pinch zooms the rig's virtual
// camera, a tap is reported to scripts. It listens to the gesture service directly while it
// is enabled; the handlers only set targets, and the camera moves in the physics step.

#include <deque>
#include <memory>
#include <vector>

#include "lua/bind/Event.h"
#include "platform/engine/math/AnimationCurve.h"
#include "platform/engine/math/Math.h"
#include "platform/engine/scene/Behaviour.h"
#include "platform/gesture/Gesture.h"
#include "platform/gesture/GestureService.h"

namespace rook::engine {
class Camera;
class Transform;
}  // namespace rook::engine
namespace rook::rig {
class VirtualCamera;
}
namespace rook::physics {
class BoxCollider2D;
}

namespace rook {

class CameraController : public engine::Behaviour {
    ROOK_COMPONENT(CameraController)
public:
    using Vector2 = engine::Vector2;
    using Vector3 = engine::Vector3;
    using VectorEvent = Event<Vector3>;

    CameraController();

    // Set in the scene.
    std::shared_ptr<engine::Camera> mCamera;            // its orthographic size is the zoom base and the view
    std::shared_ptr<rig::VirtualCamera> vCamera;        // receives the zoomed size
    float ZoomSpeed = 0.01f;
    float MinZoomSize = 1.7f;
    float MaxZoomSize = 14.0f;
    std::shared_ptr<physics::BoxCollider2D> mCameraCollider;  // the area the view centre stays in

    // Flags and plain properties for scripts.
    bool IsDragging = false;
    bool IsPinching = false;
    bool IsSmoothingEnabled = false;
    bool IsMoving = false;
    std::shared_ptr<engine::Transform> Target;
    float ScreenRatio = 0.0f;  // screen width / height, read at start
    // Recent per-step velocities of a drag, oldest first.
    std::vector<Vector3> DragCameraMoveVector;

    VectorEvent OnClickEvent;
    VectorEvent OnDragStartEvent;
    VectorEvent OnDragingEvent;
    VectorEvent OnDragEndEvent;
    // Never raised; scripts may subscribe to them all the same.
    VectorEvent OnTouchStartEvent;
    VectorEvent OnTouchDownEvent;
    VectorEvent OnTouchUpEvent;
    VectorEvent OnPressMoveEvent;
    VectorEvent OnReleaseEvent;

    // The view extents from mCamera's orthographic size as it is now.
    void InitCameraSize();
    // The drag base, unclamped; the camera itself does not move.
    void ResetPosition(const Vector3& position);
    // Size and position from the virtual camera on t's object (size only, position only).
    void ResetVCamera(const std::shared_ptr<engine::Transform>& t);
    void ResetVCameraSize(const std::shared_ptr<engine::Transform>& t);
    void ResetVCameraPos(const std::shared_ptr<engine::Transform>& t);
    // A 2D ray from the camera area straight down (the area itself ignored): whether it met a
    // collider. `hitPos` is always `pos` (z 0 for the two-component form).
    bool RayCastGround(const Vector3& pos, Vector3& hitPos) const;
    bool RayCastGround(const Vector2& pos, Vector3& hitPos) const;
    // Kept for scripts that call them; they do nothing.
    void ZoomIn() {}
    void ZoomOut() {}
    void FocusIn() {}
    void FocusOut() {}

    // The gesture handlers, subscribed while enabled.
    void OnETDragStart(const gesture::Gesture& g);
    void OnETDrag(const gesture::Gesture& g);
    void OnETDragEnd(const gesture::Gesture& g);
    void OnETPinch(const gesture::Gesture& g);
    void OnETPinchEnd(const gesture::Gesture& g);
    void OnETTap(const gesture::Gesture& g);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void FixedUpdate() override;
    bool TakesUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }
    void CopyTo(engine::Component& clone) const override;

private:
    // p kept inside the camera area shrunk by half the view; unchanged without an area.
    Vector3 CalcBoundaryPosition(const Vector3& p) const;
    void Move(float dt);
    void Brake();
    std::shared_ptr<gesture::GestureService> FindGestureService() const;
    void Subscribe();

    // Tuning.
    float autoScrollVelocityMax = 60.0f;
    float dampFactorTimeMultiplier = 2.0f;
    float autoScrollDamp = 300.0f;
    engine::AnimationCurve autoScrollDampCurve;
    float camFollowFactor = 2.0f;
    std::size_t momentumSamplesCount = 5;

    // Run-time state.
    float aspectRatio = 0.0f;
    float cameraHeight = 0.0f;
    float halfCameraHeight = 0.0f;
    float cameraWidth = 0.0f;
    float halfCameraWidth = 0.0f;
    Vector3 targetPositionClamped{0.0f};
    Vector3 dragStartCamPos{0.0f};
    Vector3 cameraScrollVelocity{0.0f};
    float timeRealDragStop = 0.0f;
    bool isPinchTiltMode = false;

    // What OnEnable subscribed, to take the same set off in OnDisable.
    std::weak_ptr<gesture::GestureService> service_;
    std::vector<std::pair<gesture::GestureType, gesture::GestureEvent::Token>> subscriptions_;
};

}  // namespace rook
