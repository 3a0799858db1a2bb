#include "platform/physics/Physics.h"

#include <algorithm>

#include "platform/engine/scene/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RayInput.h"

namespace rook::physics {

namespace {

std::shared_ptr<Collider> Handle(Collider& c) {
    return std::static_pointer_cast<Collider>(c.weak_from_this().lock());
}

}  // namespace

std::vector<RaycastHit> Physics::Cast(const engine::Ray& ray, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits;
    auto unit = detail::UnitRay(ray);
    if (!unit || !detail::UsableLimit(maxDistance)) return hits;
    Collider::ForEach([&](Collider& c) {
        if (!c.takesPartInCasts() || !InLayerMask(layerMask, c.gameObject()->layer())) return;
        RaycastHit hit;
        if (!c.IntersectRay(*unit, maxDistance, hit)) return;
        hit.collider = Handle(c);
        if (hit.collider) hits.push_back(std::move(hit));
    });
    return hits;
}

bool Physics::Raycast(const engine::Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits = Cast(ray, maxDistance, layerMask);
    auto nearest = std::min_element(hits.begin(), hits.end(),
                                    [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    if (nearest == hits.end()) {
        hit = RaycastHit{};
        return false;
    }
    hit = std::move(*nearest);
    return true;
}

bool Physics::Raycast(const engine::Ray& ray, float maxDistance, int layerMask) {
    RaycastHit ignored;
    return Raycast(ray, ignored, maxDistance, layerMask);
}

bool Physics::Raycast(const engine::Vector3& origin, const engine::Vector3& direction, RaycastHit& hit,
                      float maxDistance, int layerMask) {
    return Raycast(engine::Ray{origin, direction}, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const engine::Ray& ray, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits = Cast(ray, maxDistance, layerMask);
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

}  // namespace rook::physics
