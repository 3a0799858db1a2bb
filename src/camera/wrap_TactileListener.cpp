// TactileListener for scripts: TactileListener.Instance, TactileListener.Destroy(), the
// service switches, raycasts and rig utilities on the instance, and its events (Add / Remove).
//
// Cameras, virtual cameras and brains reach scripts as components (GetComponent("Camera")),
// so the rig utilities take a component and check what it is. A raycast's hit, an out
// parameter of the engine call, comes back as the second result: `local ok, hit =
// listener:Raycast(ray)`; a placeholder may stand where the out parameter goes.

#include <memory>
#include <optional>
#include <tuple>

#include "camera/TactileListener.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "lua/bind/LuaRef.h"
#include "platform/engine/math/Ray.h"
#include "platform/gesture/GestureService.h"
#include "platform/physics/RaycastHit.h"
#include "platform/rig/Brain.h"
#include "platform/rig/VirtualCamera.h"

namespace {

using rook::TactileListener;
using rook::engine::Component;
using rook::engine::Ray;
using rook::physics::RaycastHit;
using Hit = std::tuple<bool, RaycastHit>;

template <class T>
std::shared_ptr<T> As(const std::shared_ptr<Component>& c) {
    return std::dynamic_pointer_cast<T>(c);
}

}  // namespace

ROOK_SCRIPT_FACE(TactileListener) {
    using L = TactileListener;
    rook::lua::ClassBuilder<L>(env, "TactileListener")
        .Base<Component>()
        .StaticProperty("Instance", &L::Instance)
        .Function("Destroy", &L::Destroy)
        .Method("InitDelegate", &L::InitDelegate)
        .Method("InitTactile", &L::InitTactile)
        // The service is no script class of its own: scripts see it as the component it is.
        .Method("GetTactile", [](const L& l) -> std::shared_ptr<Component> { return l.GetTactile(); })
        .Method("SetThisEnable", &L::SetThisEnable)
        .Method("AddCamera", &L::AddCamera)
        .Method("RemoveTouchCamera", &L::RemoveTouchCamera)
        .Method("SetIsAutoSelete", &L::SetIsAutoSelete)
        .Method("Set3DPickAbleLayers", &L::Set3DPickAbleLayers)
        .Method("Set2DPickAbleLayers", &L::Set2DPickAbleLayers)
        .Method("SetLongTapTime", &L::SetLongTapTime)
        .Method("Set2FingersGestureSwitch", &L::Set2FingersGestureSwitch)
        .Method("SetPinchSwitch", &L::SetPinchSwitch)
        .Method("SetTwistSwitch", &L::SetTwistSwitch)
        .Method("Set2FingersSwipeSwitch", &L::Set2FingersSwipeSwitch)
        .Method("Raycast",
                [](const L& l, const Ray& ray, float maxDistance, int layerMask) {
                    RaycastHit hit;
                    const bool ok = l.Raycast(ray, hit, maxDistance, layerMask);
                    return Hit{ok, hit};
                })
        .Method("Raycast",
                [](const L& l, const Ray& ray, const rook::lua::LuaRef&, float maxDistance, int layerMask) {
                    RaycastHit hit;
                    const bool ok = l.Raycast(ray, hit, maxDistance, layerMask);
                    return Hit{ok, hit};
                })
        .Method("Raycast",
                [](const L& l, const Ray& ray, std::optional<rook::lua::LuaRef>) {
                    RaycastHit hit;
                    const bool ok = l.Raycast(ray, hit);
                    return Hit{ok, hit};
                })
        .Method("SetFollowOffset",
                [](L& l, const std::shared_ptr<Component>& camera, const rook::engine::Vector3& offset) {
                    l.SetFollowOffset(As<rook::rig::VirtualCamera>(camera), offset);
                })
        .Method("SetVCameraOrtSize",
                [](L& l, const std::shared_ptr<Component>& camera, float size) {
                    l.SetVCameraOrtSize(As<rook::rig::VirtualCamera>(camera), size);
                })
        .Method("GetVCameraOrtSize",
                [](const L& l, const std::shared_ptr<Component>& camera) {
                    return l.GetVCameraOrtSize(As<rook::rig::VirtualCamera>(camera));
                })
        .Method("SetBrainTime",
                [](L& l, const std::shared_ptr<Component>& brain, float time) {
                    l.SetBrainTime(As<rook::rig::Brain>(brain), time);
                })
        .Event("OnTouchStartEvent", &L::OnTouchStartEvent)
        .Event("OnTouchDownEvent", &L::OnTouchDownEvent)
        .Event("OnTouchUpEvent", &L::OnTouchUpEvent)
        .Event("OnSimpleTapEvent", &L::OnSimpleTapEvent)
        .Event("OnLongTapStartEvent", &L::OnLongTapStartEvent)
        .Event("OnLongTapEvent", &L::OnLongTapEvent)
        .Event("OnLongTapEndEvent", &L::OnLongTapEndEvent)
        .Event("OnDragStartEvent", &L::OnDragStartEvent)
        .Event("OnDragEvent", &L::OnDragEvent)
        .Event("OnDragEndEvent", &L::OnDragEndEvent)
        .Event("OnSwipeStartEvent", &L::OnSwipeStartEvent)
        .Event("OnSwipeEvent", &L::OnSwipeEvent)
        .Event("OnSwipeEndEvent", &L::OnSwipeEndEvent)
        .Event("OnPinchInEvent", &L::OnPinchInEvent)
        .Event("OnPinchOutEvent", &L::OnPinchOutEvent)
        .Event("OnPinchEndEvent", &L::OnPinchEndEvent)
        .Event("OnTouchStart2FingersEvent", &L::OnTouchStart2FingersEvent)
        .Event("OnTouchEnd2FingersEvent", &L::OnTouchEnd2FingersEvent)
        .Event("OnSwipe2FingersStartEvent", &L::OnSwipe2FingersStartEvent)
        .Event("OnSwipe2FingersEvent", &L::OnSwipe2FingersEvent)
        .Event("OnSwipe2FingersEndEvent", &L::OnSwipe2FingersEndEvent)
        .Event("OnCancelEvent", &L::OnCancelEvent)
        .Event("OnCancel2FingersEvent", &L::OnCancel2FingersEvent)
        .Event("OnClickUIEvent", &L::OnClickUIEvent)
        .Event("OnUIElementTouchUp", &L::OnUIElementTouchUp)
        .Event("OnLateUpdate", &L::OnLateUpdate)
        .Event("OnPinchEvent", &L::OnPinchEvent)
        .Event("OnAllEvent", &L::OnAllEvent);
}
