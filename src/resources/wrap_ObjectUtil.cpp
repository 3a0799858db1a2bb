// ObjectUtil for scripts: every operation class-level, and its scratch vector as a read-only
// class field.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/assets/Sprite.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "resources/ObjectUtil.h"

ROOK_SCRIPT_FACE(ObjectUtil) {
    using rook::ObjectUtil;
    rook::lua::ClassBuilder<ObjectUtil>(env, "ObjectUtil")
        .Function("SetActive", &ObjectUtil::SetActive)
        .Function("GetObjectActive", &ObjectUtil::GetObjectActive)
        .Function("GetTransform", &ObjectUtil::GetTransform)
        .Function("SetObjectTransform", &ObjectUtil::SetObjectTransform)
        .Function("SetScale", &ObjectUtil::SetScale)
        .Function("SetObjectRotation", &ObjectUtil::SetObjectRotation)
        .Function("SetTexture", &ObjectUtil::SetTexture)
        .Function("AttachChild", &ObjectUtil::AttachChild)
        .Function("Destroy", &ObjectUtil::Destroy)
        .Function("LogPos", &ObjectUtil::LogPos)
        .Function("GetCameraTran", &ObjectUtil::GetCameraTran)
        .Function("SetCameraPos", &ObjectUtil::SetCameraPos)
        .Function("LerpCameraPos", &ObjectUtil::LerpCameraPos)
        .StaticProperty("vec3", [] { return ObjectUtil::vec3; });
}
