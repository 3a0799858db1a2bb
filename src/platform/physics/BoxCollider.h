#pragma once
// A box: `center` and `size` in the object's own space, so the box turns with the object's
// world rotation and stretches with its world (lossy) scale. A flat box (a size of 0 on one
// axis) is a rectangle that rays hit from either side.

#include <nlohmann/json_fwd.hpp>

#include "platform/physics/Collider.h"

namespace rook::physics {

// A box as the transform places it: world centre, unit axes and half sizes along them.
struct OrientedBox {
    engine::Vector3 center{0.0f};
    engine::Vector3 axes[3] = {engine::kVectorRight, engine::kVectorUp, engine::kVectorForward};
    engine::Vector3 halfSize{0.0f};
};

class BoxCollider final : public Collider {
    ROOK_COMPONENT(BoxCollider)

public:
    BoxCollider() = default;

    engine::Vector3 center() const;
    // Non-finite values are refused with an error on the console; the old value stays.
    void SetCenter(const engine::Vector3& center);
    engine::Vector3 size() const;
    // Non-finite values are refused as for SetCenter; a negative size counts as its magnitude.
    void SetSize(const engine::Vector3& size);

    OrientedBox worldBox() const;
    Bounds bounds() const override;

    // Template fields: "center" and "size", each [x, y, z].
    void Deserialize(const nlohmann::json& fields) override;

protected:
    bool IntersectRay(const engine::Ray& ray, float maxDistance, RaycastHit& hit) const override;
    void CopyTo(engine::Component& clone) const override;

private:
    engine::Vector3 center_{0.0f};
    engine::Vector3 size_{1.0f};
};

}  // namespace rook::physics
