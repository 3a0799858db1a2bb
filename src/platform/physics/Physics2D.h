#pragma once
// 2D ray casts in the x-y plane against the 2D colliders of the scene: those enabled on
// objects active in the hierarchy whose layer is in the mask, where their transforms place
// them at the moment of the cast. A direction need not be unit length; a zero or
// non-finite ray, or a negative or NaN distance, hits nothing.

#include <limits>
#include <span>
#include <vector>

#include "platform/engine/math/Math.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/RaycastHit2D.h"

namespace rook::physics {

class Collider2D;

class Physics2D {
public:
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr int DefaultRaycastLayers = kDefaultRaycastLayers;
    static constexpr int AllLayers = kAllLayers;

    // The nearest hit; an empty record (reading false) on a miss.
    static RaycastHit2D Raycast(const engine::Vector2& origin, const engine::Vector2& direction,
                                float distance = Infinity, int layerMask = DefaultRaycastLayers);
    // Fills `results` with the nearest hits, nearest first, and answers how many it filled.
    static int Raycast(const engine::Vector2& origin, const engine::Vector2& direction, std::span<RaycastHit2D> results,
                       float distance = Infinity, int layerMask = DefaultRaycastLayers);
    // Every hit, nearest first; colliders at the same distance in the order they were made.
    static std::vector<RaycastHit2D> RaycastAll(const engine::Vector2& origin, const engine::Vector2& direction,
                                                float distance = Infinity, int layerMask = DefaultRaycastLayers);

private:
    friend class Collider2D;
    // Every hit, nearest first, leaving out `ignore`.
    static std::vector<RaycastHit2D> Cast(const engine::Vector2& origin, const engine::Vector2& direction,
                                          float distance, int layerMask, const Collider2D* ignore);
    static int Fill(const std::vector<RaycastHit2D>& hits, std::span<RaycastHit2D> results);
};

}  // namespace rook::physics
