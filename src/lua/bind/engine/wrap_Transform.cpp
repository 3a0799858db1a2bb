// Transforms for scripts: position, rotation as Euler angles, scale, the hierarchy, and the
// conversions between local and world space. Vectors are values: `t.position.x = 1` changes
// a copy; scripts write `t.position = Vector3(1, y, z)`.

#include <memory>
#include <optional>
#include <string_view>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/math/Math.h"
#include "platform/engine/scene/Transform.h"

ROOK_SCRIPT_FACE(Transform) {
    using rook::engine::Component;
    using rook::engine::Space;
    using rook::engine::Transform;
    using rook::engine::Vector3;

    rook::lua::ExposeEnum(env, "Space", {{"World", static_cast<int>(Space::World)}, {"Self", static_cast<int>(Space::Self)}});
    rook::lua::ClassBuilder<Transform>(env, "Transform")
        .Base<Component>()
        .Property("position", &Transform::position, &Transform::SetPosition)
        .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
        .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles)
        .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
        .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
        .Property("lossyScale", &Transform::lossyScale)
        .Property("forward", &Transform::forward)
        .Property("right", &Transform::right)
        .Property("up", &Transform::up)
        .Property("parent", &Transform::parent,
                  [](Transform& t, const std::shared_ptr<Transform>& parent) { t.SetParent(parent); })
        .Property("root", &Transform::root)
        .Property("childCount", &Transform::childCount)
        .Method("SetParent", [](Transform& t, const std::shared_ptr<Transform>& parent, std::optional<bool> worldPositionStays) {
            t.SetParent(parent, worldPositionStays.value_or(true));
        })
        .Method("GetChild", &Transform::GetChild)
        .Method("Find", &Transform::Find)
        .Method("IsChildOf", &Transform::IsChildOf)
        .Method("DetachChildren", &Transform::DetachChildren)
        .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
        .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
        .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
        .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
        .Method("Translate", [](Transform& t, const Vector3& by, std::optional<Space> space) {
            t.Translate(by, space.value_or(Space::Self));
        })
        .Method("Rotate", [](Transform& t, const Vector3& degrees, std::optional<Space> space) {
            t.Rotate(degrees, space.value_or(Space::Self));
        })
        .Method("TransformPoint", &Transform::TransformPoint)
        .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
        .Method("TransformDirection", &Transform::TransformDirection)
        .Method("InverseTransformDirection", &Transform::InverseTransformDirection);
}
