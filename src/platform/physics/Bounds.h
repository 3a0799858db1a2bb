#pragma once
// An axis-aligned box in world space: what a collider covers, as its centre and half sizes.

#include <algorithm>

#include "platform/engine/math/Math.h"

namespace rook::physics {

struct Bounds {
    engine::Vector3 center{0.0f};
    engine::Vector3 extents{0.0f};  // half the size, never negative

    Bounds() = default;
    Bounds(const engine::Vector3& c, const engine::Vector3& size) : center(c), extents(glm::abs(size) * 0.5f) {}

    engine::Vector3 size() const { return extents * 2.0f; }
    engine::Vector3 min() const { return center - extents; }
    engine::Vector3 max() const { return center + extents; }

    // The smallest box holding both min and max corners given.
    static Bounds FromMinMax(const engine::Vector3& lo, const engine::Vector3& hi) {
        return Bounds((lo + hi) * 0.5f, hi - lo);
    }
    // Grows the box to hold `point`.
    void Encapsulate(const engine::Vector3& point) { *this = FromMinMax(glm::min(min(), point), glm::max(max(), point)); }
    bool Contains(const engine::Vector3& point) const {
        const engine::Vector3 d = glm::abs(point - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
};

}  // namespace rook::physics
