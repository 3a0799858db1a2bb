#include "camera/CameraController.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <sstream>

#include "platform/engine/camera/Camera.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/device/Screen.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/SceneManager.h"
#include "platform/engine/scene/Transform.h"
#include "platform/engine/time/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/RaycastHit2D.h"
#include "platform/rig/VirtualCamera.h"

namespace rook {

using engine::Time;
using gesture::Gesture;
using gesture::GestureType;

ROOK_REGISTER_COMPONENT(CameraController);

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

std::string Number(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

}  // namespace

CameraController::CameraController()
    // Braking factor by 1 - speed / max: gentle while fast, strong near the end of a glide.
    : autoScrollDampCurve({{0.0f, 1.0f, 0.0f, 0.0f}, {0.7f, 0.9f, -0.5f, -0.5f}, {1.0f, 0.01f, -0.85f, -0.85f}}) {}

void CameraController::InitCameraSize() {
    if (!engine::IsAlive(mCamera)) return;
    const float size = mCamera->orthographicSize();
    cameraHeight = 2.0f * size;
    halfCameraHeight = size;
    cameraWidth = cameraHeight * aspectRatio;
    halfCameraWidth = cameraWidth / 2.0f;
}

void CameraController::ResetPosition(const Vector3& position) { dragStartCamPos = position; }

void CameraController::ResetVCamera(const std::shared_ptr<engine::Transform>& t) {
    ResetVCameraSize(t);
    ResetVCameraPos(t);
}

void CameraController::ResetVCameraSize(const std::shared_ptr<engine::Transform>& t) {
    if (!engine::IsAlive(t) || !engine::IsAlive(vCamera)) return;
    auto source = t->gameObject()->GetComponent<rig::VirtualCamera>();
    if (!engine::IsAlive(source)) return;
    vCamera->m_Lens.OrthographicSize = source->m_Lens.OrthographicSize;
}

void CameraController::ResetVCameraPos(const std::shared_ptr<engine::Transform>& t) {
    if (!engine::IsAlive(t)) return;
    transform()->SetPosition(t->position());
}

bool CameraController::RayCastGround(const Vector3& pos, Vector3& hitPos) const {
    hitPos = pos;
    if (!engine::IsAlive(mCameraCollider)) return false;
    std::array<physics::RaycastHit2D, 1> hits;
    mCameraCollider->Raycast(Vector2(0.0f, -1.0f), hits);
    return static_cast<bool>(hits[0]);
}

bool CameraController::RayCastGround(const Vector2& pos, Vector3& hitPos) const {
    return RayCastGround(Vector3(pos.x, pos.y, 0.0f), hitPos);
}

CameraController::Vector3 CameraController::CalcBoundaryPosition(const Vector3& p) const {
    if (!engine::IsAlive(mCameraCollider)) return p;
    const physics::Bounds b = mCameraCollider->bounds();
    const Vector3 min = b.min();
    const Vector3 max = b.max();
    // The lower bound last: an area narrower than the view pins the centre to its low edge.
    const float x = std::max(min.x + halfCameraWidth, std::min(max.x - halfCameraWidth, p.x));
    const float y = std::max(min.y + halfCameraHeight, std::min(max.y - halfCameraHeight, p.y));
    return {x, y, p.z};
}

void CameraController::OnETDragStart(const Gesture&) {
    engine::Console::Log("开始拖拽");
    cameraScrollVelocity = Vector3(0.0f);
    dragStartCamPos = transform()->position();
    targetPositionClamped = dragStartCamPos;
    IsDragging = true;
    DragCameraMoveVector.clear();
    OnDragStartEvent.Raise(dragStartCamPos);
}

void CameraController::OnETDrag(const Gesture& g) {
    // Pixels to world units; the camera goes against the finger, as if the map were dragged.
    Vector3 p = dragStartCamPos - Vector3(g.deltaPosition.x, g.deltaPosition.y, 0.0f) * 0.01f;
    p = CalcBoundaryPosition(p);
    targetPositionClamped = p;
    dragStartCamPos = p;
    OnDragingEvent.Raise(p);
}

void CameraController::OnETDragEnd(const Gesture& g) {
    // A failing subscriber must not leave the camera dragging for good: the drag ends all the
    // same, and the failure goes on to the gesture service, which reports it.
    std::exception_ptr failure;
    try {
        OnDragEndEvent.Raise(Vector3(g.position.x, g.position.y, 0.0f));
    } catch (...) {
        failure = std::current_exception();
    }
    Vector3 v(0.0f);
    if (!DragCameraMoveVector.empty()) {
        for (const Vector3& s : DragCameraMoveVector) v += s;
        v /= static_cast<float>(DragCameraMoveVector.size());
    }
    if (glm::dot(v, v) >= autoScrollVelocityMax * autoScrollVelocityMax) {
        v = glm::normalize(v) * autoScrollVelocityMax;
    }
    cameraScrollVelocity = v;
    timeRealDragStop = Time::realtimeSinceStartup();
    DragCameraMoveVector.clear();
    IsDragging = false;
    if (failure) std::rethrow_exception(failure);
}

void CameraController::OnETPinch(const Gesture& g) {
    IsPinching = true;
    isPinchTiltMode = true;
    if (!engine::IsAlive(mCamera)) return;
    // Spreading the fingers (a positive delta) makes the view smaller: it zooms in.
    const float size = mCamera->orthographicSize() * (1.0f + g.deltaPinch * ZoomSpeed * -0.1f);
    engine::Console::Log("realSize=" + Number(size));
    const float clamped = std::max(MinZoomSize, std::min(MaxZoomSize, size));
    if (engine::IsAlive(vCamera)) vCamera->m_Lens.OrthographicSize = clamped;
}

void CameraController::OnETPinchEnd(const Gesture&) {
    IsPinching = false;
    isPinchTiltMode = false;
}

void CameraController::OnETTap(const Gesture& g) {
    Vector3 hit;
    if (RayCastGround(g.position, hit)) engine::Console::Log("Cast Ground");
    OnClickEvent.Raise(Vector3(g.position.x, g.position.y, 0.0f));
}

std::shared_ptr<gesture::GestureService> CameraController::FindGestureService() const {
    // The service beside this component or above it, else the first one in the world.
    if (auto own = gameObject()->GetComponentInParent<gesture::GestureService>()) return own;
    for (const auto& root : engine::SceneManager::GetAllRootGameObjects()) {
        if (auto s = root->GetComponentInChildren<gesture::GestureService>()) return s;
    }
    return nullptr;
}

void CameraController::OnEnable() { Subscribe(); }

void CameraController::Subscribe() {
    if (!subscriptions_.empty()) return;
    auto service = FindGestureService();
    if (!service) return;
    service_ = service;
    auto subscribe = [&](GestureType type, void (CameraController::*handler)(const Gesture&)) {
        subscriptions_.emplace_back(type, service->On(type).Add([this, handler](const Gesture& g) { (this->*handler)(g); }));
    };
    auto ignore = [&](GestureType type) { subscriptions_.emplace_back(type, service->On(type).Add([](const Gesture&) {})); };
    subscribe(GestureType::DragStart, &CameraController::OnETDragStart);
    subscribe(GestureType::Drag, &CameraController::OnETDrag);
    subscribe(GestureType::DragEnd, &CameraController::OnETDragEnd);
    subscribe(GestureType::PinchIn, &CameraController::OnETPinch);
    subscribe(GestureType::PinchOut, &CameraController::OnETPinch);
    subscribe(GestureType::PinchEnd, &CameraController::OnETPinchEnd);
    subscribe(GestureType::SimpleTap, &CameraController::OnETTap);
    ignore(GestureType::TouchStart);
    ignore(GestureType::TouchDown);
    ignore(GestureType::TouchUp);
    ignore(GestureType::TouchStart2Fingers);
}

void CameraController::OnDisable() {
    if (auto service = service_.lock(); service && !service->destroyed()) {
        for (const auto& [type, token] : subscriptions_) service->On(type).Remove(token);
    }
    subscriptions_.clear();
    service_.reset();
}

void CameraController::Start() {
    IsDragging = false;
    IsPinching = false;
    IsSmoothingEnabled = false;
    isPinchTiltMode = false;
    timeRealDragStop = 0.0f;
    DragCameraMoveVector.clear();
    const int height = engine::Screen::height();
    ScreenRatio = height > 0 ? static_cast<float>(engine::Screen::width()) / static_cast<float>(height) : 1.0f;
    aspectRatio = ScreenRatio;
    InitCameraSize();
    // A controller enabled before the scene's gesture service existed finds it now.
    Subscribe();
}

void CameraController::FixedUpdate() {
    Move(Time::deltaTime());
    Brake();
}

void CameraController::Move(float dt) {
    if (IsPinching && isPinchTiltMode) return;
    const auto t = transform();
    const Vector3 old = t->position();
    if (!IsDragging && !IsPinching) {
        t->SetPosition(CalcBoundaryPosition(Vector3(old.x - cameraScrollVelocity.x * dt, old.y - cameraScrollVelocity.y * dt, old.z)));
        return;
    }
    const Vector3 now = IsSmoothingEnabled ? old + (targetPositionClamped - old) * Clamp01(dt * camFollowFactor)
                                           : targetPositionClamped;
    t->SetPosition(now);
    if (dt <= 0.0f) return;  // a step without time has no velocity to record
    DragCameraMoveVector.push_back((old - now) / dt);
    if (DragCameraMoveVector.size() > momentumSamplesCount) DragCameraMoveVector.erase(DragCameraMoveVector.begin());
}

void CameraController::Brake() {
    Vector3& v = cameraScrollVelocity;
    const float speedSquared = glm::dot(v, v);
    if (!(speedSquared > std::numeric_limits<float>::min())) return;
    const float f = Clamp01((Time::realtimeSinceStartup() - timeRealDragStop) * dampFactorTimeMultiplier);
    const float s = std::sqrt(speedSquared) / autoScrollVelocityMax;
    const Vector3 step = glm::normalize(v) * f * autoScrollDamp * Time::fixedDeltaTime() * autoScrollDampCurve.Evaluate(1.0f - s);
    if (glm::dot(step, step) >= speedSquared) {
        v = Vector3(0.0f);
    } else {
        v -= step;
    }
}

void CameraController::CopyTo(engine::Component& clone) const {
    auto& c = static_cast<CameraController&>(clone);
    c.mCamera = mCamera;
    c.vCamera = vCamera;
    c.ZoomSpeed = ZoomSpeed;
    c.MinZoomSize = MinZoomSize;
    c.MaxZoomSize = MaxZoomSize;
    c.mCameraCollider = mCameraCollider;
    c.IsSmoothingEnabled = IsSmoothingEnabled;
    c.Target = Target;
}

}  // namespace rook
