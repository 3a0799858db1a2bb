#include "platform/physics/Physics2D.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/scene/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/RayInput.h"

namespace rook::physics {

std::vector<RaycastHit2D> Physics2D::Cast(const engine::Vector2& origin, const engine::Vector2& direction,
                                          float distance, int layerMask, const Collider2D* ignore) {
    std::vector<RaycastHit2D> hits;
    auto unit = detail::UnitRay(engine::Ray2D{origin, direction});
    if (!unit || !detail::UsableLimit(distance)) return hits;
    Collider2D::ForEach([&](Collider2D& c) {
        if (&c == ignore || !c.takesPartInCasts() || !InLayerMask(layerMask, c.gameObject()->layer())) return;
        RaycastHit2D hit;
        if (!c.IntersectRay(*unit, distance, hit)) return;
        hit.fraction = std::isinf(distance) || distance == 0.0f ? 0.0f : hit.distance / distance;
        hit.collider = std::static_pointer_cast<Collider2D>(c.weak_from_this().lock());
        if (hit.collider) hits.push_back(std::move(hit));
    });
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.distance < b.distance; });
    return hits;
}

int Physics2D::Fill(const std::vector<RaycastHit2D>& hits, std::span<RaycastHit2D> results) {
    const std::size_t n = std::min(hits.size(), results.size());
    std::copy_n(hits.begin(), n, results.begin());
    return static_cast<int>(n);
}

RaycastHit2D Physics2D::Raycast(const engine::Vector2& origin, const engine::Vector2& direction, float distance,
                                int layerMask) {
    auto hits = Cast(origin, direction, distance, layerMask, nullptr);
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

int Physics2D::Raycast(const engine::Vector2& origin, const engine::Vector2& direction,
                       std::span<RaycastHit2D> results, float distance, int layerMask) {
    return Fill(Cast(origin, direction, distance, layerMask, nullptr), results);
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(const engine::Vector2& origin, const engine::Vector2& direction,
                                                float distance, int layerMask) {
    return Cast(origin, direction, distance, layerMask, nullptr);
}

}  // namespace rook::physics
