// CameraController for scripts: its scene fields, flags and properties read and written as
// fields, the operations as methods, and the events. The camera, virtual camera and camera
// area read as the components they are and are set from any component of that type; a
// component of another type is refused with an error and the old value kept.

#include <memory>
#include <string>
#include <tuple>

#include "camera/CameraController.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/scene/Transform.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/rig/VirtualCamera.h"

namespace {

using rook::CameraController;
using rook::engine::Component;

template <class C, std::shared_ptr<C> CameraController::*Member>
void SetComponent(CameraController& self, const std::shared_ptr<Component>& value, const char* field, const char* type) {
    if (!value) {
        self.*Member = nullptr;
        return;
    }
    auto typed = std::dynamic_pointer_cast<C>(value);
    if (!typed) {
        rook::engine::Console::Write(rook::engine::LogType::Error, std::string("CameraController.") + field + " refused: " +
                                                                       std::string(value->TypeName()) + " is not a " + type);
        return;
    }
    self.*Member = std::move(typed);
}

}  // namespace

ROOK_SCRIPT_FACE(CameraController) {
    using rook::engine::Vector2;
    using rook::engine::Vector3;
    using rook::physics::BoxCollider2D;
    using rook::rig::VirtualCamera;
    using Camera = rook::engine::Camera;

    rook::lua::ClassBuilder<CameraController>(env, "CameraController")
        .Base<Component>()
        .Property("mCamera", [](const CameraController& c) { return std::shared_ptr<Component>(c.mCamera); },
                  [](CameraController& c, const std::shared_ptr<Component>& v) {
                      SetComponent<Camera, &CameraController::mCamera>(c, v, "mCamera", "Camera");
                  })
        .Property("vCamera", [](const CameraController& c) { return std::shared_ptr<Component>(c.vCamera); },
                  [](CameraController& c, const std::shared_ptr<Component>& v) {
                      SetComponent<VirtualCamera, &CameraController::vCamera>(c, v, "vCamera", "VirtualCamera");
                  })
        .Property("mCameraCollider", [](const CameraController& c) { return std::shared_ptr<Component>(c.mCameraCollider); },
                  [](CameraController& c, const std::shared_ptr<Component>& v) {
                      SetComponent<BoxCollider2D, &CameraController::mCameraCollider>(c, v, "mCameraCollider", "BoxCollider2D");
                  })
        .Field("ZoomSpeed", &CameraController::ZoomSpeed)
        .Field("MinZoomSize", &CameraController::MinZoomSize)
        .Field("MaxZoomSize", &CameraController::MaxZoomSize)
        .Field("IsDragging", &CameraController::IsDragging)
        .Field("IsPinching", &CameraController::IsPinching)
        .Field("IsSmoothingEnabled", &CameraController::IsSmoothingEnabled)
        .Field("IsMoving", &CameraController::IsMoving)
        .Field("Target", &CameraController::Target)
        .Field("ScreenRatio", &CameraController::ScreenRatio)
        .Field("DragCameraMoveVector", &CameraController::DragCameraMoveVector)
        .Event("OnClickEvent", &CameraController::OnClickEvent)
        .Event("OnDragStartEvent", &CameraController::OnDragStartEvent)
        .Event("OnDragingEvent", &CameraController::OnDragingEvent)
        .Event("OnDragEndEvent", &CameraController::OnDragEndEvent)
        .Event("OnTouchStartEvent", &CameraController::OnTouchStartEvent)
        .Event("OnTouchDownEvent", &CameraController::OnTouchDownEvent)
        .Event("OnTouchUpEvent", &CameraController::OnTouchUpEvent)
        .Event("OnPressMoveEvent", &CameraController::OnPressMoveEvent)
        .Event("OnReleaseEvent", &CameraController::OnReleaseEvent)
        .Method("InitCameraSize", &CameraController::InitCameraSize)
        .Method("ResetPosition", &CameraController::ResetPosition)
        .Method("ResetVCamera", &CameraController::ResetVCamera)
        .Method("ResetVCameraSize", &CameraController::ResetVCameraSize)
        .Method("ResetVCameraPos", &CameraController::ResetVCameraPos)
        // The out position comes back as a second result: local hit, hitPos = c:RayCastGround(p)
        .Method("RayCastGround",
                [](const CameraController& c, const Vector3& pos) {
                    Vector3 hit;
                    const bool found = c.RayCastGround(pos, hit);
                    return std::tuple<bool, Vector3>(found, hit);
                })
        .Method("RayCastGround",
                [](const CameraController& c, const Vector2& pos) {
                    Vector3 hit;
                    const bool found = c.RayCastGround(pos, hit);
                    return std::tuple<bool, Vector3>(found, hit);
                })
        .Method("ZoomIn", &CameraController::ZoomIn)
        .Method("ZoomOut", &CameraController::ZoomOut)
        .Method("FocusIn", &CameraController::FocusIn)
        .Method("FocusOut", &CameraController::FocusOut)
        .Method("OnETDragStart", &CameraController::OnETDragStart)
        .Method("OnETDrag", &CameraController::OnETDrag)
        .Method("OnETDragEnd", &CameraController::OnETDragEnd)
        .Method("OnETPinch", &CameraController::OnETPinch)
        .Method("OnETPinchEnd", &CameraController::OnETPinchEnd)
        .Method("OnETTap", &CameraController::OnETTap);
}
