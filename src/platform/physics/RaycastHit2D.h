#pragma once
// What a 2D ray cast reports about one collider it hit. It reads as false when nothing was hit.

#include <memory>

#include "platform/engine/math/Math.h"

namespace rook::engine {
class GameObject;
class Transform;
}  // namespace rook::engine

namespace rook::physics {

class Collider2D;

struct RaycastHit2D {
    engine::Vector2 point{0.0f};   // where the ray meets the collider
    engine::Vector2 normal{0.0f};  // unit normal of the edge there, facing the ray
    float distance = 0.0f;         // from the ray's origin to `point`
    // distance ÷ the cast's distance limit; 0 for an unlimited cast, which has no length to
    // measure against.
    float fraction = 0.0f;
    std::shared_ptr<Collider2D> collider;  // null when nothing was hit

    explicit operator bool() const { return collider != nullptr; }
    std::shared_ptr<engine::Transform> transform() const;
    std::shared_ptr<engine::GameObject> gameObject() const;
};

}  // namespace rook::physics
