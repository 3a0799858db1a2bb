#pragma once
// The touch-gesture bridge: one persistent component on the object "TactileListener" that owns
// the gesture service, forwards each of its notifications to scripts as an event carrying a few
// plain numbers, and offers the service's switches, two physics raycasts and three camera-rig
// utilities. Scripts reach it through TactileListener.Instance; the launcher's restart destroys
// it, and the next use builds a fresh one. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "lua/bind/Event.h"
#include "platform/engine/math/Math.h"
#include "platform/engine/math/Ray.h"
#include "platform/engine/scene/Behaviour.h"
#include "platform/gesture/Gesture.h"
#include "platform/physics/RaycastHit.h"

namespace rook::gesture {
class GestureService;
struct PickRequest;
}
namespace rook::rig {
class VirtualCamera;
class Brain;
}  // namespace rook::rig

namespace rook {

class TactileListener : public engine::Behaviour {
    ROOK_COMPONENT(TactileListener)
public:
    TactileListener() = default;

    // The live listener, made (with its object, its gesture service and the default settings)
    // when there is none.
    static std::shared_ptr<TactileListener> Instance();
    // Destroys the live listener's object at once; the next Instance builds a new one. The
    // launcher's restart calls it before it recreates the Lua environment.
    static void Destroy();

    // Registers one handler per gesture kind with the service. Calling it again registers
    // them a second time, so every event is then raised twice.
    void InitDelegate();
    // Two-finger swipe off, minimum pinch length 0, twist off, taps first.
    void InitTactile();

    // The service switches.
    std::shared_ptr<gesture::GestureService> GetTactile() const;
    void SetThisEnable(bool isEnable);
    void AddCamera(const std::shared_ptr<engine::Component>& camera, bool isGUi);
    void RemoveTouchCamera(const std::shared_ptr<engine::Component>& camera);
    void SetIsAutoSelete(bool isAuto);
    void Set3DPickAbleLayers(int layer);
    // -1 switches 2D picking off and keeps the stored mask; any other value is the mask, on.
    void Set2DPickAbleLayers(int layer);
    void SetLongTapTime(float time);
    void Set2FingersGestureSwitch(bool isOpen);
    void SetPinchSwitch(bool isOpen);
    void SetTwistSwitch(bool isOpen);
    void Set2FingersSwipeSwitch(bool isOpen);

    // Physics raycasts: with a limit and a layer mask, and unlimited on the default layers.
    bool Raycast(const engine::Ray& ray, physics::RaycastHit& hit, float maxDistance, int layerMask) const;
    bool Raycast(const engine::Ray& ray, physics::RaycastHit& hit) const;

    // Camera-rig utilities; a null or destroyed camera or brain is refused with an error.
    void SetFollowOffset(const std::shared_ptr<rig::VirtualCamera>& camera, const engine::Vector3& offset);
    void SetVCameraOrtSize(const std::shared_ptr<rig::VirtualCamera>& camera, float ortSize);
    float GetVCameraOrtSize(const std::shared_ptr<rig::VirtualCamera>& camera) const;
    void SetBrainTime(const std::shared_ptr<rig::Brain>& brain, float time);

    // Events. (x, y): the finger's screen position in pixels from the bottom left; (dx, dy):
    // its motion since the previous frame; dt: the gesture's frame time.
    Event<float, float> OnTouchStartEvent;
    Event<float, float> OnTouchDownEvent;
    Event<float, float> OnTouchUpEvent;
    Event<float, float> OnSimpleTapEvent;
    Event<float, float> OnLongTapStartEvent;
    Event<float, float, float> OnLongTapEvent;
    Event<> OnLongTapEndEvent;
    Event<float, float> OnDragStartEvent;
    Event<float, float> OnDragEvent;
    Event<float, float> OnDragEndEvent;
    Event<float, float> OnSwipeStartEvent;
    Event<float, float> OnSwipeEvent;
    Event<float, float> OnSwipeEndEvent;
    Event<float, float> OnPinchInEvent;
    Event<float, float> OnPinchOutEvent;
    Event<> OnPinchEndEvent;
    Event<> OnTouchStart2FingersEvent;
    Event<> OnTouchEnd2FingersEvent;
    Event<> OnSwipe2FingersStartEvent;
    Event<> OnSwipe2FingersEvent;
    Event<> OnSwipe2FingersEndEvent;
    Event<> OnCancelEvent;
    Event<> OnCancel2FingersEvent;
    Event<> OnClickUIEvent;
    Event<> OnUIElementTouchUp;
    Event<float> OnLateUpdate;
    // Kept for scripts that subscribe to them; nothing raises them.
    Event<float, float> OnPinchEvent;
    Event<lua::LuaRef> OnAllEvent;

protected:
    void Update() override;
    void OnDestroy() override;
    bool TakesFixedUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }

private:
    using Handler = void (TactileListener::*)(const gesture::Gesture&);
    void Register(gesture::GestureType type, Handler handler);
    void Unregister();
    // The picker the service asks what is under a finger: a physics raycast through the
    // picking camera (the main camera when none is named).
    static std::shared_ptr<engine::GameObject> Pick(const gesture::PickRequest& request);

    void HandleTouchStart(const gesture::Gesture& g);
    void HandleTouchDown(const gesture::Gesture& g);
    void HandleTouchUp(const gesture::Gesture& g);
    void HandleSimpleTap(const gesture::Gesture& g);
    void HandleDoubleTap(const gesture::Gesture& g);
    void HandleLongTapStart(const gesture::Gesture& g);
    void HandleLongTap(const gesture::Gesture& g);
    void HandleLongTapEnd(const gesture::Gesture& g);
    void HandleDragStart(const gesture::Gesture& g);
    void HandleDrag(const gesture::Gesture& g);
    void HandleDragEnd(const gesture::Gesture& g);
    void HandleSwipeStart(const gesture::Gesture& g);
    void HandleSwipe(const gesture::Gesture& g);
    void HandleSwipeEnd(const gesture::Gesture& g);
    void HandlePinchIn(const gesture::Gesture& g);
    void HandlePinchOut(const gesture::Gesture& g);
    void HandlePinchEnd(const gesture::Gesture& g);
    void HandleTouchStart2Fingers(const gesture::Gesture& g);
    void HandleTouchEnd2Fingers(const gesture::Gesture& g);
    void HandleSwipe2FingersStart(const gesture::Gesture& g);
    void HandleSwipe2Fingers(const gesture::Gesture& g);
    void HandleSwipe2FingersEnd(const gesture::Gesture& g);
    void HandleCancel(const gesture::Gesture& g);
    void HandleCancel2Fingers(const gesture::Gesture& g);
    void HandleOverUIElement(const gesture::Gesture& g);
    void HandleUIElementTouchUp(const gesture::Gesture& g);

    // Whether the listener still forwards (not destroyed).
    bool Forwarding() const;

    struct Subscription {
        gesture::GestureType type;
        std::uint64_t token;
    };
    std::weak_ptr<gesture::GestureService> service_;
    std::vector<Subscription> subscriptions_;
    // The service raises DoubleTap and then SimpleTap for the second tap of a pair; the
    // double is the one forwarded, so the simple tap of that finger in that frame is dropped.
    int doubleTapFrame_ = -1;
    int doubleTapFinger_ = -1;
};

}  // namespace rook
