#include "platform/physics/Collider.h"

#include <algorithm>
#include <vector>

#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RayInput.h"

namespace rook::physics {

// Templates name collider types. Registering them here, in the file every use of a collider
// links in, keeps them known even where native code never adds one by type.
ROOK_REGISTER_COMPONENT(BoxCollider);
ROOK_REGISTER_COMPONENT(MeshCollider);

namespace {

// Colliders register themselves for their whole lifetime; casts are rare next to frames, so
// a plain list that casts filter is cheaper than keeping it in step with every activation.
std::vector<Collider*>& Registry() {
    static std::vector<Collider*> colliders;
    return colliders;
}

}  // namespace

std::shared_ptr<engine::Transform> RaycastHit::transform() const {
    return engine::IsAlive(collider) ? collider->transform() : nullptr;
}

std::shared_ptr<engine::GameObject> RaycastHit::gameObject() const {
    return engine::IsAlive(collider) ? collider->gameObject() : nullptr;
}

Collider::Collider() { Registry().push_back(this); }

Collider::~Collider() { std::erase(Registry(), this); }

void Collider::ForEach(const std::function<void(Collider&)>& visit) {
    // By index into the live list: a visitor that makes or drops colliders can at worst
    // skip one, never reach a freed one.
    auto& colliders = Registry();
    for (std::size_t i = 0; i < colliders.size(); ++i) visit(*colliders[i]);
}

bool Collider::takesPartInCasts() const {
    // A component not yet attached (a clone being filled in) counts as inactive.
    return !destroyed() && isActiveAndEnabled();
}

bool Collider::Raycast(const engine::Ray& ray, RaycastHit& hit, float maxDistance) const {
    hit = RaycastHit{};
    auto unit = detail::UnitRay(ray);
    if (!unit || !detail::UsableLimit(maxDistance) || !takesPartInCasts()) return false;
    RaycastHit found;
    if (!IntersectRay(*unit, maxDistance, found)) return false;
    found.collider = std::static_pointer_cast<Collider>(std::const_pointer_cast<engine::Object>(weak_from_this().lock()));
    if (!found.collider) return false;
    hit = found;
    return true;
}

}  // namespace rook::physics
