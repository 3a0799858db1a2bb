#pragma once
// The base of 2D colliders: a shape in the x-y plane on a scene object. The object's world
// position (x, y), its world rotation about z and its world scale in x and y place it; a
// turn out of the plane is not followed. Like 3D colliders, a 2D collider takes part in
// casts while enabled on an object active in the hierarchy, on the object's layer, and casts
// read the transform at the moment they run.
//
// 2D shapes are areas: a ray that starts inside one hits it at once (distance 0, at the
// origin, with the normal against the ray).

#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string_view>

#include "platform/engine/math/Ray.h"
#include "platform/engine/scene/Behaviour.h"
#include "platform/physics/Bounds.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/RaycastHit2D.h"

namespace rook::physics {

class Collider2D : public engine::Behaviour {
public:
    ~Collider2D() override;

    std::string_view TypeName() const override { return "Collider2D"; }

    // The shape's position relative to the object, in the object's own (scaled) units.
    engine::Vector2 offset() const;
    // Non-finite values are refused with an error on the console; the old value stays.
    void SetOffset(const engine::Vector2& offset);

    // The axis-aligned world box around the shape: x and y as placed, z the object's world z
    // with no depth.
    virtual Bounds bounds() const = 0;

    // Casts from the centre of this collider's world bounds along `direction`, seeing every
    // other collider as Physics2D::Raycast does; this one is ignored. Fills `results`
    // nearest first and answers how many it filled.
    int Raycast(const engine::Vector2& direction, std::span<RaycastHit2D> results,
                float distance = std::numeric_limits<float>::infinity(), int layerMask = kDefaultRaycastLayers) const;

    bool takesPartInCasts() const;
    static void ForEach(const std::function<void(Collider2D&)>& visit);

protected:
    Collider2D();

    // Where `ray` (unit direction) meets the shape within `maxDistance`: point, normal and
    // distance of `hit`.
    virtual bool IntersectRay(const engine::Ray2D& ray, float maxDistance, RaycastHit2D& hit) const = 0;

    bool TakesFixedUpdate() const override { return false; }
    bool TakesUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }
    void CopyTo(engine::Component& clone) const override;

    engine::Vector2 offset_{0.0f};

    friend class Physics2D;
};

}  // namespace rook::physics
