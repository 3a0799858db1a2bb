#include "platform/physics/BoxCollider2D.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/engine/assets/AssetJson.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/scene/Transform.h"
#include "platform/physics/RayInput.h"
#include "platform/physics/Slabs.h"

namespace rook::physics {

engine::Vector2 BoxCollider2D::size() const {
    CheckAlive();
    return size_;
}

void BoxCollider2D::SetSize(const engine::Vector2& size) {
    CheckAlive();
    if (!detail::Finite(size)) {
        engine::Console::Error("BoxCollider2D.size of " + Describe() + " must be finite; kept the old value");
        return;
    }
    size_ = size;
}

OrientedRect BoxCollider2D::worldRect() const {
    auto t = transform();
    // The turn about z is the direction the object's right axis points in the plane.
    const engine::Vector3 right = t->rotation() * engine::kVectorRight;
    const float angle = std::atan2(right.y, right.x);
    const engine::Vector2 u{std::cos(angle), std::sin(angle)};
    const engine::Vector2 v{-u.y, u.x};
    const engine::Vector3 scale3 = t->lossyScale();
    const engine::Vector2 scale{scale3.x, scale3.y};
    const engine::Vector3 position = t->position();
    const engine::Vector2 scaledOffset = offset_ * scale;

    OrientedRect rect;
    rect.center = engine::Vector2{position.x, position.y} + u * scaledOffset.x + v * scaledOffset.y;
    rect.axes[0] = u;
    rect.axes[1] = v;
    rect.halfSize = glm::abs(size_ * scale) * 0.5f;
    return rect;
}

Bounds BoxCollider2D::bounds() const {
    const OrientedRect rect = worldRect();
    const engine::Vector2 extents = glm::abs(rect.axes[0]) * rect.halfSize.x + glm::abs(rect.axes[1]) * rect.halfSize.y;
    Bounds b;
    b.center = {rect.center, transform()->position().z};
    b.extents = {extents, 0.0f};
    return b;
}

bool BoxCollider2D::IntersectRay(const engine::Ray2D& ray, float maxDistance, RaycastHit2D& hit) const {
    const OrientedRect rect = worldRect();
    if (!detail::Finite(rect.center) || !detail::Finite(rect.halfSize)) return false;
    const auto span = detail::Slabs<2>(ray.origin - rect.center, ray.direction, rect.axes, rect.halfSize);
    if (!span) return false;
    const float enter = span->enter;
    if (span->exit < 0.0f) return false;  // behind the origin
    if (enter <= 0.0f) {
        // The origin is inside (or on the edge of) the rectangle.
        hit.distance = 0.0f;
        hit.point = ray.origin;
        hit.normal = -ray.direction;
        return true;
    }
    if (enter > maxDistance || !std::isfinite(enter)) return false;
    hit.distance = enter;
    hit.point = ray.origin + ray.direction * enter;
    hit.normal = span->normal;
    return true;
}

void BoxCollider2D::Deserialize(const nlohmann::json& fields) {
    const std::string what = "BoxCollider2D on '" + storedName() + "'";
    SetOffset(engine::AssetJson::Vec2(fields, "offset", offset_, what));
    SetSize(engine::AssetJson::Vec2(fields, "size", size_, what));
}

void BoxCollider2D::CopyTo(engine::Component& clone) const {
    Collider2D::CopyTo(clone);
    static_cast<BoxCollider2D&>(clone).size_ = size_;
}

}  // namespace rook::physics
