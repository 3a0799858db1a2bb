// Ray and RaycastHit for scripts: values (copied on every read) that the shell's raycasts take
// and answer. Scripts make a ray from an origin and a direction; a hit is only read.

#include <glm/geometric.hpp>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/math/Ray.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RaycastHit.h"

namespace {

using rook::engine::Ray;
using rook::engine::Vector3;
using rook::physics::RaycastHit;

// Casts take any direction but a ray reads as its unit direction, as the engine keeps it.
Vector3 Unit(const Vector3& v) {
    const float length = glm::length(v);
    return length > 0.0f ? v / length : v;
}

}  // namespace

ROOK_SCRIPT_FACE(Ray) {
    rook::lua::ClassBuilder<Ray>(env, "Ray")
        .Constructor([](const Vector3& origin, const Vector3& direction) { return Ray{origin, Unit(direction)}; })
        .Property("origin", [](const Ray& r) { return r.origin; }, [](Ray& r, const Vector3& v) { r.origin = v; })
        .Property("direction", [](const Ray& r) { return r.direction; },
                  [](Ray& r, const Vector3& v) { r.direction = Unit(v); })
        .Method("GetPoint", &Ray::GetPoint);
}

ROOK_SCRIPT_FACE(RaycastHit) {
    rook::lua::ClassBuilder<RaycastHit>(env, "RaycastHit")
        .Property("point", [](const RaycastHit& h) { return h.point; })
        .Property("normal", [](const RaycastHit& h) { return h.normal; })
        .Property("distance", [](const RaycastHit& h) { return h.distance; })
        .Property("triangleIndex", [](const RaycastHit& h) { return h.triangleIndex; })
        .Property("collider", [](const RaycastHit& h) { return h.collider; })
        .Property("transform", [](const RaycastHit& h) { return h.transform(); })
        .Property("gameObject", [](const RaycastHit& h) { return h.gameObject(); });
}
