#pragma once
// A ray in world space, as cameras cast them from screen points and physics tests them.

#include "platform/engine/math/Math.h"

namespace rook::engine {

struct Ray {
    Vector3 origin{0.0f};
    Vector3 direction{0.0f, 0.0f, 1.0f};  // unit length

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A ray in the plane, for 2D casts.
struct Ray2D {
    Vector2 origin{0.0f};
    Vector2 direction{1.0f, 0.0f};  // unit length
};

}  // namespace rook::engine
