// CameraCtrl for scripts: the scene references and tuning values as fields, the operations as
// methods, the events with Add / Remove. The scene references read as the components they are
// and are set from any component of the right type; a component of another type is refused
// with an error and the old value kept. OnRayToMap's hit, an out parameter of the native call,
// comes back as the second result: `local ok, hit = ctrl:OnRayToMap(x, y)`.

#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "camera/CameraCtrl.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/LuaRef.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/device/Console.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RaycastHit.h"
#include "platform/rig/Brain.h"
#include "platform/rig/VirtualCamera.h"

namespace {

using rook::CameraCtrl;
using rook::engine::Component;
using rook::physics::RaycastHit;

template <class C, std::shared_ptr<C> CameraCtrl::*Member>
void SetComponent(CameraCtrl& self, const std::shared_ptr<Component>& value, const char* field, const char* type) {
    if (!value) {
        self.*Member = nullptr;
        return;
    }
    auto typed = std::dynamic_pointer_cast<C>(value);
    if (!typed) {
        rook::engine::Console::Write(rook::engine::LogType::Error, std::string("CameraCtrl.") + field + " refused: " +
                                                                       std::string(value->TypeName()) + " is not a " + type);
        return;
    }
    self.*Member = std::move(typed);
}

// A scene reference as a field of Component type, checked on assignment.
template <class C, std::shared_ptr<C> CameraCtrl::*Member>
void Reference(rook::lua::ClassBuilder<CameraCtrl>& face, const char* field, const char* type) {
    face.Property(field, [](const CameraCtrl& c) { return std::shared_ptr<Component>(c.*Member); },
                  [field, type](CameraCtrl& c, const std::shared_ptr<Component>& v) {
                      SetComponent<C, Member>(c, v, field, type);
                  });
}

std::tuple<bool, RaycastHit> RayToMap(const CameraCtrl& c, float x, float y) {
    RaycastHit hit;
    const bool ok = c.OnRayToMap(x, y, hit);
    return {ok, hit};
}

}  // namespace

ROOK_SCRIPT_FACE(CameraCtrl) {
    using rook::engine::Camera;
    using rook::physics::BoxCollider;
    using rook::rig::Brain;
    using rook::rig::VirtualCamera;
    using C = CameraCtrl;

    rook::lua::ClassBuilder<C> face(env, "CameraCtrl");
    face.Base<Component>();
    Reference<Brain, &C::CBrain>(face, "CBrain", "Brain");
    Reference<VirtualCamera, &C::MapVCamera>(face, "MapVCamera", "VirtualCamera");
    Reference<VirtualCamera, &C::StandbyMoveVCamera>(face, "StandbyMoveVCamera", "VirtualCamera");
    Reference<VirtualCamera, &C::StandbyCloseVCamera>(face, "StandbyCloseVCamera", "VirtualCamera");
    Reference<Camera, &C::MapCamera>(face, "MapCamera", "Camera");
    Reference<BoxCollider, &C::TouchMask>(face, "TouchMask", "BoxCollider");
    face.Field("MoveSpeed", &C::MoveSpeed)
        .Field("PhoneZoomSpeed", &C::PhoneZoomSpeed)
        .Field("MaxCameraSize", &C::MaxCameraSize)
        .Field("MinCameraSize", &C::MinCameraSize)
        .Field("AttenuationTimeFactor", &C::AttenuationTimeFactor)
        .Field("mLastSpeedFactor", &C::mLastSpeedFactor)
        .Field("mMaxLastDragSpeed", &C::mMaxLastDragSpeed)
        .Field("mLoseDragCount", &C::mLoseDragCount)
        .Event("mDragStartEvent", &C::mDragStartEvent)
        .Event("mDragEvent", &C::mDragEvent)
        .Event("mDragEndEvent", &C::mDragEndEvent)
        .Event("mSliderEndEvent", &C::mSliderEndEvent)
        .Event("mOnPinchEvent", &C::mOnPinchEvent)
        .Event("mOnSimpleTapEvent", &C::mOnSimpleTapEvent)
        .Event("mOnLongTapEventStart", &C::mOnLongTapEventStart)
        .Event("mOnLongTapEventTimer", &C::mOnLongTapEventTimer)
        .Event("mOnLongTapEndEvent", &C::mOnLongTapEndEvent)
        .Event("mClickUIEvent", &C::mClickUIEvent)
        .Event("mCutCamEndEvent", &C::mCutCamEndEvent)
        .Event("mCutCloseEndEvent", &C::mCutCloseEndEvent)
        .Method("SetPassiveMoveSpeed", &C::SetPassiveMoveSpeed)
        .Method("SetPassiveMoveDir", &C::SetPassiveMoveDir)
        .Method("SetExpediteMultiple", &C::SetExpediteMultiple)
        .Method("OnRayToMap", [](const C& c, float x, float y) { return RayToMap(c, x, y); })
        // A placeholder may stand where the out parameter goes.
        .Method("OnRayToMap", [](const C& c, float x, float y, std::optional<rook::lua::LuaRef>) { return RayToMap(c, x, y); })
        .Method("OnClickUI", &C::OnClickUI)
        .Method("ToMoveVCam", &C::ToMoveVCam)
        .Method("SceneOffsetToMapOffset", &C::SceneOffsetToMapOffset)
        .Method("ToCloseViewVCam", [](C& c, float x, float z) { c.ToCloseViewVCam(x, z); })
        .Method("ToCloseViewVCam", [](C& c) { c.ToCloseViewVCam(); })
        .Method("ToMapCamera", &C::ToMapCamera);
}
