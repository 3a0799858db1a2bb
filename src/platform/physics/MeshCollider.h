#pragma once
// A surface of triangles, for map ground and other terrain: vertices in the object's own
// space and a list of vertex indices, three per triangle. The transform places it whole
// (position, rotation, scale and the parents' skew). A surface has no inside: rays hit a
// triangle from either side, and the reported normal faces the ray.

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/physics/Collider.h"

namespace rook::physics {

class MeshCollider final : public Collider {
    ROOK_COMPONENT(MeshCollider)

public:
    MeshCollider() = default;

    const std::vector<engine::Vector3>& vertices() const;
    const std::vector<int>& triangles() const;
    // Replaces the surface. Refused with an error on the console, keeping the old surface,
    // when a vertex is not finite, the index count is not a multiple of 3, or an index is
    // outside the vertices.
    bool SetMesh(std::vector<engine::Vector3> vertices, std::vector<int> triangles);
    // A flat rectangle in the object's x-z plane, centred on it, facing up: the usual ground.
    bool SetPlane(float width, float depth);

    Bounds bounds() const override;

    // Template fields: "vertices" ([[x, y, z], ...]) and "triangles" ([i, j, k, ...]), or
    // "plane" ([width, depth]).
    void Deserialize(const nlohmann::json& fields) override;

protected:
    bool IntersectRay(const engine::Ray& ray, float maxDistance, RaycastHit& hit) const override;
    void CopyTo(engine::Component& clone) const override;

private:
    std::vector<engine::Vector3> vertices_;
    std::vector<int> triangles_;
};

}  // namespace rook::physics
