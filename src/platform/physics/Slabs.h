#pragma once
// The slab test shared by the oriented box and the oriented rectangle: a ray is inside the
// shape where it is inside every pair of opposite faces, so it enters at the latest of the
// pairs' entries and leaves at the earliest of their exits. The callers decide what an entry
// behind the origin means (a 3D cast from inside a box sees past it; a 2D one hits at once).

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace rook::physics::detail {

template <int N>
struct SlabSpan {
    float enter;                   // along the ray, possibly negative
    float exit;
    glm::vec<N, float> normal;     // outward normal of the face entered through
};

// `offset` is the ray's origin less the shape's centre; `axes` its N unit axes and `halfSize`
// its half extent along each. Nothing when the line misses the shape.
template <int N>
std::optional<SlabSpan<N>> Slabs(const glm::vec<N, float>& offset, const glm::vec<N, float>& direction,
                                 const glm::vec<N, float> (&axes)[N], const glm::vec<N, float>& halfSize) {
    SlabSpan<N> span{-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                     glm::vec<N, float>(0.0f)};
    for (int i = 0; i < N; ++i) {
        const float along = glm::dot(offset, axes[i]);
        const float speed = glm::dot(direction, axes[i]);
        const float half = halfSize[i];
        if (std::abs(speed) < 1e-12f) {
            if (std::abs(along) > half) return std::nullopt;  // parallel to this slab and outside it
            continue;
        }
        float near = (-half - along) / speed;
        float far = (half - along) / speed;
        // Moving along +axis the ray meets the face at -half first, whose outward normal is -axis.
        const glm::vec<N, float> nearNormal = speed > 0.0f ? -axes[i] : axes[i];
        if (near > far) std::swap(near, far);
        if (near > span.enter) {
            span.enter = near;
            span.normal = nearNormal;
        }
        span.exit = std::min(span.exit, far);
        if (span.enter > span.exit) return std::nullopt;
    }
    return span;
}

}  // namespace rook::physics::detail
