#pragma once
// The base of 3D colliders: a shape on a scene object, placed by the object's transform, that
// ray casts can hit. A collider takes part in casts while it is enabled and its object is
// active in the hierarchy; the object's layer decides which layer masks see it. Casts read
// the transform at the moment they run, so a moved object is hit where it now is.

#include <functional>
#include <memory>
#include <string_view>

#include "platform/engine/math/Ray.h"
#include "platform/engine/scene/Behaviour.h"
#include "platform/physics/Bounds.h"
#include "platform/physics/RaycastHit.h"

namespace rook::physics {

class Collider : public engine::Behaviour {
public:
    ~Collider() override;

    std::string_view TypeName() const override { return "Collider"; }

    // The world-space box around the shape as the transform places it now.
    virtual Bounds bounds() const = 0;

    // Casts against this collider alone, whatever its layer. A collider that takes no part
    // in casts (disabled, inactive object, destroyed) is never hit.
    bool Raycast(const engine::Ray& ray, RaycastHit& hit, float maxDistance) const;

    // Enabled, alive, and on an object active in the hierarchy (templates never are).
    bool takesPartInCasts() const;

    // Every collider that exists, in the order they were made; the casts filter them.
    static void ForEach(const std::function<void(Collider&)>& visit);

protected:
    Collider();

    // The nearest point at which `ray` (unit direction, finite) enters the shape, no farther
    // than `maxDistance`: fills point, normal, distance (and triangleIndex) of `hit`. A ray
    // that starts inside a solid shape does not hit it.
    virtual bool IntersectRay(const engine::Ray& ray, float maxDistance, RaycastHit& hit) const = 0;

    // Colliders have no per-frame work.
    bool TakesFixedUpdate() const override { return false; }
    bool TakesUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }

    friend class Physics;
};

}  // namespace rook::physics
