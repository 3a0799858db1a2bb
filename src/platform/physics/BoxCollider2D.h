#pragma once
// A rectangle in the x-y plane: `offset` and `size` in the object's own units, turned with
// the object's rotation about z and stretched by its scale.

#include <nlohmann/json_fwd.hpp>

#include "platform/physics/Collider2D.h"

namespace rook::physics {

// The rectangle as the transform places it: centre, unit axes and half sizes along them.
struct OrientedRect {
    engine::Vector2 center{0.0f};
    engine::Vector2 axes[2] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    engine::Vector2 halfSize{0.0f};
};

class BoxCollider2D final : public Collider2D {
    ROOK_COMPONENT(BoxCollider2D)

public:
    BoxCollider2D() = default;

    engine::Vector2 size() const;
    // Non-finite values are refused with an error on the console; a negative size counts
    // as its magnitude.
    void SetSize(const engine::Vector2& size);

    OrientedRect worldRect() const;
    Bounds bounds() const override;

    // Template fields: "offset" and "size", each [x, y].
    void Deserialize(const nlohmann::json& fields) override;

protected:
    bool IntersectRay(const engine::Ray2D& ray, float maxDistance, RaycastHit2D& hit) const override;
    void CopyTo(engine::Component& clone) const override;

private:
    engine::Vector2 size_{1.0f};
};

}  // namespace rook::physics
