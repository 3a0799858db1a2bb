#include "platform/physics/BoxCollider.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/engine/assets/AssetJson.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/scene/Transform.h"
#include "platform/physics/RayInput.h"
#include "platform/physics/Slabs.h"

namespace rook::physics {

engine::Vector3 BoxCollider::center() const {
    CheckAlive();
    return center_;
}

void BoxCollider::SetCenter(const engine::Vector3& center) {
    CheckAlive();
    if (!detail::Finite(center)) {
        engine::Console::Error("BoxCollider.center of " + Describe() + " must be finite; kept the old value");
        return;
    }
    center_ = center;
}

engine::Vector3 BoxCollider::size() const {
    CheckAlive();
    return size_;
}

void BoxCollider::SetSize(const engine::Vector3& size) {
    CheckAlive();
    if (!detail::Finite(size)) {
        engine::Console::Error("BoxCollider.size of " + Describe() + " must be finite; kept the old value");
        return;
    }
    size_ = size;
}

OrientedBox BoxCollider::worldBox() const {
    auto t = transform();
    const engine::Quaternion rotation = t->rotation();
    OrientedBox box;
    box.center = t->TransformPoint(center_);
    box.axes[0] = rotation * engine::kVectorRight;
    box.axes[1] = rotation * engine::kVectorUp;
    box.axes[2] = rotation * engine::kVectorForward;
    box.halfSize = glm::abs(size_ * t->lossyScale()) * 0.5f;
    return box;
}

Bounds BoxCollider::bounds() const {
    const OrientedBox box = worldBox();
    // Each world axis gets the reach of the three box axes along it.
    engine::Vector3 extents{0.0f};
    for (int i = 0; i < 3; ++i) extents += glm::abs(box.axes[i]) * box.halfSize[i];
    Bounds b;
    b.center = box.center;
    b.extents = extents;
    return b;
}

bool BoxCollider::IntersectRay(const engine::Ray& ray, float maxDistance, RaycastHit& hit) const {
    // Slabs in the box's own frame (Slabs.h).
    const OrientedBox box = worldBox();
    if (!detail::Finite(box.center) || !detail::Finite(box.halfSize)) return false;
    const auto span = detail::Slabs<3>(ray.origin - box.center, ray.direction, box.axes, box.halfSize);
    if (!span) return false;
    const float enter = span->enter;
    // Behind the origin, or the origin is inside the box, or beyond the limit.
    if (enter < 0.0f || enter > maxDistance || !std::isfinite(enter)) return false;
    hit.distance = enter;
    hit.point = ray.GetPoint(enter);
    hit.normal = span->normal;
    hit.triangleIndex = -1;
    return true;
}

void BoxCollider::Deserialize(const nlohmann::json& fields) {
    const std::string what = "BoxCollider on '" + storedName() + "'";
    SetCenter(engine::AssetJson::Vec3(fields, "center", center_, what));
    SetSize(engine::AssetJson::Vec3(fields, "size", size_, what));
}

void BoxCollider::CopyTo(engine::Component& clone) const {
    auto& box = static_cast<BoxCollider&>(clone);
    box.center_ = center_;
    box.size_ = size_;
}

}  // namespace rook::physics
