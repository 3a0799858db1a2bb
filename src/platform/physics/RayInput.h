#pragma once
// The checks every cast makes on what it is given: a direction is made unit length, and a
// zero or non-finite direction, a non-finite origin or a negative or NaN distance limit
// casts nothing (an infinite limit is unlimited).

#include <cmath>
#include <optional>

#include "platform/engine/math/Ray.h"

namespace rook::physics::detail {

inline bool Finite(const engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Finite(const engine::Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

inline bool UsableLimit(float maxDistance) { return !std::isnan(maxDistance) && maxDistance >= 0.0f; }

inline std::optional<engine::Ray> UnitRay(const engine::Ray& ray) {
    if (!Finite(ray.origin) || !Finite(ray.direction)) return std::nullopt;
    const float length = glm::length(ray.direction);
    if (!(length > 0.0f) || !std::isfinite(length)) return std::nullopt;
    return engine::Ray{ray.origin, ray.direction / length};
}

inline std::optional<engine::Ray2D> UnitRay(const engine::Ray2D& ray) {
    if (!Finite(ray.origin) || !Finite(ray.direction)) return std::nullopt;
    const float length = glm::length(ray.direction);
    if (!(length > 0.0f) || !std::isfinite(length)) return std::nullopt;
    return engine::Ray2D{ray.origin, ray.direction / length};
}

}  // namespace rook::physics::detail
