// Camera for scripts: its lens and clip settings as fields, the screen, viewport and world
// mappings and the rays that picking casts, and the class-wide main camera. Values a camera
// cannot take are refused by the camera itself with an error line, as native callers see.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"

ROOK_SCRIPT_FACE(Camera) {
    using rook::engine::Camera;
    rook::lua::ClassBuilder<Camera>(env, "Camera")
        .Base<rook::engine::Component>()
        .StaticProperty("main", &Camera::main)
        .StaticProperty("allCameras", &Camera::allCameras)
        .StaticProperty("allCamerasCount", &Camera::allCamerasCount)
        .Property("enabled", &Camera::enabled, &Camera::SetEnabled)
        .Property("orthographic", &Camera::orthographic, &Camera::SetOrthographic)
        .Property("orthographicSize", &Camera::orthographicSize, &Camera::SetOrthographicSize)
        .Property("fieldOfView", &Camera::fieldOfView, &Camera::SetFieldOfView)
        .Property("aspect", &Camera::aspect, &Camera::SetAspect)
        .Method("ResetAspect", &Camera::ResetAspect)
        .Property("nearClipPlane", &Camera::nearClipPlane, &Camera::SetNearClipPlane)
        .Property("farClipPlane", &Camera::farClipPlane, &Camera::SetFarClipPlane)
        .Property("depth", &Camera::depth, &Camera::SetDepth)
        .Property("mainTagged", &Camera::mainTagged, &Camera::SetMainTagged)
        .Property("pixelWidth", &Camera::pixelWidth)
        .Property("pixelHeight", &Camera::pixelHeight)
        .Method("ScreenPointToRay", &Camera::ScreenPointToRay)
        .Method("ViewportPointToRay", &Camera::ViewportPointToRay)
        .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
        .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
        .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
        .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
        .Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint)
        .Method("ViewportToScreenPoint", &Camera::ViewportToScreenPoint);
}
