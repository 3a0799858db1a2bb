#pragma once
// 3D ray casts against the colliders of the scene. A cast sees the colliders that are
// enabled, on objects active in the hierarchy, whose object's layer is in the mask, where
// their transforms place them at the moment of the cast.
//
// A direction need not be unit length; a zero or non-finite ray, or a negative or NaN
// maximum distance, hits nothing. A hit at exactly the maximum distance counts.

#include <limits>
#include <vector>

#include "platform/engine/math/Ray.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/RaycastHit.h"

namespace rook::physics {

class Physics {
public:
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr int DefaultRaycastLayers = kDefaultRaycastLayers;
    static constexpr int AllLayers = kAllLayers;

    // The nearest hit. On a miss `hit` is reset (no collider) and the answer is false.
    static bool Raycast(const engine::Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers);
    static bool Raycast(const engine::Ray& ray, float maxDistance = Infinity, int layerMask = DefaultRaycastLayers);
    static bool Raycast(const engine::Vector3& origin, const engine::Vector3& direction, RaycastHit& hit,
                        float maxDistance = Infinity, int layerMask = DefaultRaycastLayers);

    // One hit per collider the ray enters, nearest first; colliders at the same distance
    // come in the order they were made.
    static std::vector<RaycastHit> RaycastAll(const engine::Ray& ray, float maxDistance = Infinity,
                                              int layerMask = DefaultRaycastLayers);

private:
    // Every hit within the limit, in the order the colliders were made.
    static std::vector<RaycastHit> Cast(const engine::Ray& ray, float maxDistance, int layerMask);
};

}  // namespace rook::physics
