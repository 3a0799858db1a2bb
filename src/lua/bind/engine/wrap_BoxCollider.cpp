// 3D colliders for scripts: the box a touch mask or a building is, and the base they share
// (enabled, world bounds, a cast against the one collider). The layer is the object's:
// `collider.gameObject.layer = 10`.

#include <limits>
#include <optional>
#include <tuple>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/math/Ray.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RaycastHit.h"

ROOK_SCRIPT_FACE(BoxCollider) {
    using rook::physics::BoxCollider;
    using rook::physics::Collider;
    using rook::physics::RaycastHit;

    rook::lua::ClassBuilder<Collider>(env, "Collider")
        .Base<rook::engine::Component>()
        .Property("enabled", &Collider::enabled, &Collider::SetEnabled)
        .Property("bounds", &Collider::bounds)
        .Property("takesPartInCasts", &Collider::takesPartInCasts)
        // The hit, an out parameter natively, is the second result: `local ok, hit = c:Raycast(ray)`.
        .Method("Raycast", [](const Collider& c, const rook::engine::Ray& ray, std::optional<float> maxDistance) {
            RaycastHit hit;
            const bool ok = c.Raycast(ray, hit, maxDistance.value_or(std::numeric_limits<float>::infinity()));
            return std::tuple<bool, RaycastHit>{ok, hit};
        });

    rook::lua::ClassBuilder<BoxCollider>(env, "BoxCollider")
        .Base<Collider>()
        .Property("center", &BoxCollider::center, &BoxCollider::SetCenter)
        .Property("size", &BoxCollider::size, &BoxCollider::SetSize);
}
