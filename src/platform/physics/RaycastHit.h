#pragma once
// What a 3D ray cast reports about one collider it hit.

#include <memory>

#include "platform/engine/math/Math.h"

namespace rook::engine {
class GameObject;
class Transform;
}  // namespace rook::engine

namespace rook::physics {

class Collider;

struct RaycastHit {
    engine::Vector3 point{0.0f};   // where the ray enters the collider, in world space
    engine::Vector3 normal{0.0f};  // unit normal of the surface there, facing the ray
    float distance = 0.0f;         // from the ray's origin to `point`
    std::shared_ptr<Collider> collider;  // null when nothing was hit
    int triangleIndex = -1;        // the triangle of a mesh collider that was hit; -1 otherwise

    // The hit collider's transform and object; null when nothing was hit.
    std::shared_ptr<engine::Transform> transform() const;
    std::shared_ptr<engine::GameObject> gameObject() const;
};

}  // namespace rook::physics
