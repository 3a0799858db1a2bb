#include "camera/TactileListener.h"

#include <cmath>

#include "platform/engine/camera/Camera.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Time.h"
#include "platform/gesture/GestureService.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Physics2D.h"
#include "platform/rig/Brain.h"
#include "platform/rig/VirtualCamera.h"
#include "util/Log.h"

namespace rook {

using gesture::Gesture;
using gesture::GestureType;

namespace {

// The one listener. Weak: its object belongs to the scene, and a world torn down (a test's
// end, a shutdown) takes it along without leaving a dangling singleton behind.
std::weak_ptr<TactileListener>& Live() {
    static std::weak_ptr<TactileListener> live;
    return live;
}

bool Usable(const std::shared_ptr<engine::Object>& object) { return object && !object->destroyed(); }

}  // namespace

std::shared_ptr<TactileListener> TactileListener::Instance() {
    if (auto live = Live().lock(); live && !live->destroyed()) return live;
    auto object = engine::GameObject::Create("TactileListener");
    auto listener = object->AddComponent<TactileListener>();
    auto service = object->AddComponent<gesture::GestureService>();
    listener->service_ = service;
    service->SetPicker(&TactileListener::Pick);
    // No UI hit test is connected: nothing answers "over a UI element" yet, so no finger is.
    // The handlers are registered as soon as the service they subscribe to exists.
    listener->InitDelegate();
    object->DontDestroyOnLoad();
    listener->InitTactile();
    Live() = listener;
    return listener;
}

void TactileListener::Destroy() {
    Log::Debug("TactileListener.Destroy");
    auto live = Live().lock();
    Live().reset();
    if (!live || live->destroyed()) return;
    if (auto object = live->gameObject(); Usable(object)) engine::Object::DestroyImmediate(object);
}

bool TactileListener::Forwarding() const { return !destroyed(); }

std::shared_ptr<gesture::GestureService> TactileListener::GetTactile() const {
    auto service = service_.lock();
    return Usable(service) ? service : nullptr;
}

void TactileListener::Register(GestureType type, Handler handler) {
    auto service = GetTactile();
    if (!service) return;
    // Held weakly: a subscriber may destroy the listener in the middle of a raise, and the
    // service still calls the rest of that raise's handlers.
    std::weak_ptr<engine::Object> self = weak_from_this();
    const auto token = service->On(type).Add([self, this, handler](const Gesture& g) {
        const auto alive = self.lock();
        if (alive && Forwarding()) (this->*handler)(g);
    });
    subscriptions_.push_back({type, token});
}

void TactileListener::Unregister() {
    auto service = service_.lock();
    if (service) {
        for (const auto& s : subscriptions_) service->On(s.type).Remove(s.token);
    }
    subscriptions_.clear();
}

void TactileListener::InitDelegate() {
    Register(GestureType::PinchIn, &TactileListener::HandlePinchIn);
    Register(GestureType::PinchOut, &TactileListener::HandlePinchOut);
    Register(GestureType::Drag, &TactileListener::HandleDrag);
    Register(GestureType::DragStart, &TactileListener::HandleDragStart);
    Register(GestureType::DragEnd, &TactileListener::HandleDragEnd);
    Register(GestureType::SimpleTap, &TactileListener::HandleSimpleTap);
    Register(GestureType::DoubleTap, &TactileListener::HandleDoubleTap);
    Register(GestureType::LongTapStart, &TactileListener::HandleLongTapStart);
    Register(GestureType::LongTapEnd, &TactileListener::HandleLongTapEnd);
    Register(GestureType::LongTap, &TactileListener::HandleLongTap);
    Register(GestureType::PinchEnd, &TactileListener::HandlePinchEnd);
    Register(GestureType::TouchStart2Fingers, &TactileListener::HandleTouchStart2Fingers);
    Register(GestureType::DragEnd2Fingers, &TactileListener::HandleTouchEnd2Fingers);
    Register(GestureType::TouchStart, &TactileListener::HandleTouchStart);
    Register(GestureType::TouchUp, &TactileListener::HandleTouchUp);
    Register(GestureType::OverUIElement, &TactileListener::HandleOverUIElement);
    Register(GestureType::UIElementTouchUp, &TactileListener::HandleUIElementTouchUp);
    Register(GestureType::Swipe, &TactileListener::HandleSwipe);
    Register(GestureType::SwipeStart, &TactileListener::HandleSwipeStart);
    Register(GestureType::SwipeEnd, &TactileListener::HandleSwipeEnd);
    Register(GestureType::Swipe2Fingers, &TactileListener::HandleSwipe2Fingers);
    Register(GestureType::SwipeEnd2Fingers, &TactileListener::HandleSwipe2FingersEnd);
    Register(GestureType::SwipeStart2Fingers, &TactileListener::HandleSwipe2FingersStart);
    Register(GestureType::Cancel, &TactileListener::HandleCancel);
    Register(GestureType::Cancel2Fingers, &TactileListener::HandleCancel2Fingers);
    Register(GestureType::TouchDown, &TactileListener::HandleTouchDown);
}

void TactileListener::InitTactile() {
    auto service = GetTactile();
    if (!service) return;
    service->SetEnableTwoFingerSwipe(false);
    service->SetMinPinchLength(0);
    service->SetEnableTwist(false);
    service->SetPriorityMode(gesture::GesturePriority::Tap);
}

// --- switches ---------------------------------------------------------------------------

void TactileListener::SetThisEnable(bool isEnable) {
    if (auto s = GetTactile()) s->SetEnable(isEnable);
}
void TactileListener::AddCamera(const std::shared_ptr<engine::Component>& camera, bool isGUi) {
    if (!Usable(camera)) {
        Log::Error("TactileListener.AddCamera: no camera given");
        return;
    }
    if (auto s = GetTactile()) s->AddCamera(camera, isGUi);
}
void TactileListener::RemoveTouchCamera(const std::shared_ptr<engine::Component>& camera) {
    if (!camera) return;
    if (auto s = GetTactile()) s->RemoveCamera(camera);
}
void TactileListener::SetIsAutoSelete(bool isAuto) {
    if (auto s = GetTactile()) s->SetAutoSelect(isAuto);
}
void TactileListener::Set3DPickAbleLayers(int layer) {
    if (auto s = GetTactile()) s->SetPickableLayers3D(layer);
}
void TactileListener::Set2DPickAbleLayers(int layer) {
    auto s = GetTactile();
    if (!s) return;
    if (layer == -1) {
        s->SetEnable2D(false);
        return;
    }
    s->SetEnable2D(true);
    s->SetPickableLayers2D(layer);
}
void TactileListener::SetLongTapTime(float time) {
    if (auto s = GetTactile()) s->SetLongTapTime(time);
}
void TactileListener::Set2FingersGestureSwitch(bool isOpen) {
    if (auto s = GetTactile()) s->SetEnableTwoFingers(isOpen);
}
void TactileListener::SetPinchSwitch(bool isOpen) {
    if (auto s = GetTactile()) s->SetEnablePinch(isOpen);
}
void TactileListener::SetTwistSwitch(bool isOpen) {
    if (auto s = GetTactile()) s->SetEnableTwist(isOpen);
}
void TactileListener::Set2FingersSwipeSwitch(bool isOpen) {
    if (auto s = GetTactile()) s->SetEnableTwoFingerSwipe(isOpen);
}

// --- raycasts and picking ---------------------------------------------------------------

bool TactileListener::Raycast(const engine::Ray& ray, physics::RaycastHit& hit, float maxDistance,
                              int layerMask) const {
    return physics::Physics::Raycast(ray, hit, maxDistance, layerMask);
}

bool TactileListener::Raycast(const engine::Ray& ray, physics::RaycastHit& hit) const {
    return physics::Physics::Raycast(ray, hit);
}

std::shared_ptr<engine::GameObject> TactileListener::Pick(const gesture::PickRequest& request) {
    std::shared_ptr<engine::Camera> camera = request.camera ? std::dynamic_pointer_cast<engine::Camera>(request.camera)
                                                            : engine::Camera::main();
    if (!Usable(camera)) return nullptr;
    const engine::Vector3 screen(request.screenPosition.x, request.screenPosition.y, 0.0f);
    if (!request.twoD) {
        physics::RaycastHit hit;
        if (!physics::Physics::Raycast(camera->ScreenPointToRay(screen), hit, physics::Physics::Infinity,
                                       request.layerMask)) {
            return nullptr;
        }
        return hit.gameObject();
    }
    // 2D shapes are areas in the x-y plane: what lies under the finger is what contains the
    // world point there, which a cast of no length from that point finds.
    const engine::Vector3 world = camera->ScreenToWorldPoint(screen);
    const auto hit = physics::Physics2D::Raycast(engine::Vector2(world.x, world.y), engine::Vector2(0.0f, 1.0f), 0.0f,
                                                 request.layerMask);
    return hit ? hit.gameObject() : nullptr;
}

// --- camera rig -------------------------------------------------------------------------

void TactileListener::SetFollowOffset(const std::shared_ptr<rig::VirtualCamera>& camera,
                                      const engine::Vector3& offset) {
    if (!Usable(camera)) {
        Log::Error("TactileListener.SetFollowOffset: no virtual camera given");
        return;
    }
    camera->body().m_FollowOffset = offset;
}

void TactileListener::SetVCameraOrtSize(const std::shared_ptr<rig::VirtualCamera>& camera, float ortSize) {
    if (!Usable(camera)) {
        Log::Error("TactileListener.SetVCameraOrtSize: no virtual camera given");
        return;
    }
    camera->m_Lens.OrthographicSize = ortSize;
}

float TactileListener::GetVCameraOrtSize(const std::shared_ptr<rig::VirtualCamera>& camera) const {
    if (!Usable(camera)) {
        Log::Error("TactileListener.GetVCameraOrtSize: no virtual camera given");
        return 0.0f;
    }
    return camera->m_Lens.OrthographicSize;
}

void TactileListener::SetBrainTime(const std::shared_ptr<rig::Brain>& brain, float time) {
    if (!Usable(brain)) {
        Log::Error("TactileListener.SetBrainTime: no brain given");
        return;
    }
    brain->SetDefaultBlend(time);
}

// --- lifecycle --------------------------------------------------------------------------

void TactileListener::Update() { OnLateUpdate.Raise(engine::Time::deltaTime()); }

void TactileListener::OnDestroy() {
    Unregister();
    if (Live().lock().get() == this) Live().reset();
}

// --- handlers ---------------------------------------------------------------------------
// Drags are the single-finger events: a drag record of a gesture with more than one finger on
// the screen (two-finger gestures switched off, or a third finger) is not forwarded.

namespace {
bool SingleFinger(const Gesture& g) { return g.touchCount <= 1; }
}  // namespace

void TactileListener::HandleTouchStart(const Gesture& g) { OnTouchStartEvent.Raise(g.position.x, g.position.y); }
void TactileListener::HandleTouchDown(const Gesture& g) { OnTouchDownEvent.Raise(g.position.x, g.position.y); }
void TactileListener::HandleTouchUp(const Gesture& g) { OnTouchUpEvent.Raise(g.position.x, g.position.y); }

void TactileListener::HandleSimpleTap(const Gesture& g) {
    if (doubleTapFrame_ == engine::Time::frameCount() && doubleTapFinger_ == g.fingerIndex) return;
    OnSimpleTapEvent.Raise(g.position.x, g.position.y);
}
void TactileListener::HandleDoubleTap(const Gesture& g) {
    doubleTapFrame_ = engine::Time::frameCount();
    doubleTapFinger_ = g.fingerIndex;
    OnSimpleTapEvent.Raise(g.position.x, g.position.y);
}

void TactileListener::HandleLongTapStart(const Gesture& g) { OnLongTapStartEvent.Raise(g.position.x, g.position.y); }
void TactileListener::HandleLongTap(const Gesture& g) { OnLongTapEvent.Raise(g.position.x, g.position.y, g.deltaTime); }
void TactileListener::HandleLongTapEnd(const Gesture&) { OnLongTapEndEvent.Raise(); }

void TactileListener::HandleDragStart(const Gesture& g) {
    if (SingleFinger(g)) OnDragStartEvent.Raise(g.position.x, g.position.y);
}
void TactileListener::HandleDrag(const Gesture& g) {
    if (SingleFinger(g)) OnDragEvent.Raise(g.position.x, g.position.y);
}
void TactileListener::HandleDragEnd(const Gesture& g) {
    if (SingleFinger(g)) OnDragEndEvent.Raise(g.deltaPosition.x, g.deltaPosition.y);
}

void TactileListener::HandleSwipeStart(const Gesture& g) { OnSwipeStartEvent.Raise(g.position.x, g.position.y); }
void TactileListener::HandleSwipe(const Gesture& g) { OnSwipeEvent.Raise(g.position.x, g.position.y); }
void TactileListener::HandleSwipeEnd(const Gesture& g) { OnSwipeEndEvent.Raise(g.position.x, g.position.y); }

// The service signs its pinch delta (closing negative); the events already say the direction,
// and their subscribers take the delta as an amount, so both carry its size.
void TactileListener::HandlePinchIn(const Gesture& g) { OnPinchInEvent.Raise(std::fabs(g.deltaPinch), g.deltaTime); }
void TactileListener::HandlePinchOut(const Gesture& g) { OnPinchOutEvent.Raise(std::fabs(g.deltaPinch), g.deltaTime); }
void TactileListener::HandlePinchEnd(const Gesture&) { OnPinchEndEvent.Raise(); }

void TactileListener::HandleTouchStart2Fingers(const Gesture&) { OnTouchStart2FingersEvent.Raise(); }
void TactileListener::HandleTouchEnd2Fingers(const Gesture&) { OnTouchEnd2FingersEvent.Raise(); }
void TactileListener::HandleSwipe2FingersStart(const Gesture&) { OnSwipe2FingersStartEvent.Raise(); }
void TactileListener::HandleSwipe2Fingers(const Gesture&) { OnSwipe2FingersEvent.Raise(); }
void TactileListener::HandleSwipe2FingersEnd(const Gesture&) { OnSwipe2FingersEndEvent.Raise(); }
void TactileListener::HandleCancel(const Gesture&) { OnCancelEvent.Raise(); }
void TactileListener::HandleCancel2Fingers(const Gesture&) { OnCancel2FingersEvent.Raise(); }
void TactileListener::HandleOverUIElement(const Gesture&) { OnClickUIEvent.Raise(); }
void TactileListener::HandleUIElementTouchUp(const Gesture&) { OnUIElementTouchUp.Raise(); }

}  // namespace rook
