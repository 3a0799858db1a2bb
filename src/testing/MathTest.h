#pragma once
// Comparisons of vectors and rotations for the engine's tests.

#include <gtest/gtest.h>

#include "platform/engine/math/Math.h"

namespace rook::engine {

inline void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Two rotations are the same when they move the three axes alike.
inline void ExpectSameRotation(const Quaternion& a, const Quaternion& b) {
    for (const Vector3& axis : {kVectorRight, kVectorUp, kVectorForward}) ExpectNear(a * axis, b * axis);
}

}  // namespace rook::engine
