#include "platform/engine/math/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include "testing/MathTest.h"

namespace rook::engine {
namespace {

struct AxisCase {
    Vector3 euler;
    Vector3 input;
    Vector3 expected;
};

TEST(Math, EulerFollowsLeftHandedYUpConventions) {
    const AxisCase cases[] = {
        {{0, 90, 0}, kVectorForward, kVectorRight},       // turning right
        {{0, -90, 0}, kVectorForward, -kVectorRight},     // turning left
        {{90, 0, 0}, kVectorForward, -kVectorUp},         // pitching down
        {{0, 0, 90}, kVectorRight, kVectorUp},            // rolling counter-clockwise
        {{90, 90, 0}, kVectorForward, -kVectorUp},        // X before Y: still looking down
        {{0, 90, 90}, kVectorRight, kVectorUp},           // Z before Y: up stays up
        {{90, 0, 90}, kVectorRight, kVectorForward},      // Z then X: up, then forward
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        ExpectNear(Euler(c.euler) * c.input, c.expected);
    }
}

TEST(Math, EulerAnglesRoundTripIntoZeroTo360) {
    const std::pair<Vector3, Vector3> cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-30, 45, 170}, {330, 45, 170}},
        {{80, 350, 5}, {80, 350, 5}},
        {{0, 720, 0}, {0, 0, 0}},
        {{300, -10, -170}, {300, 350, 190}},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(::testing::Message() << input.x << "," << input.y << "," << input.z);
        Vector3 angles = EulerAngles(Euler(input));
        ExpectNear(angles, expected, 2e-3f);
        for (float a : {angles.x, angles.y, angles.z}) {
            EXPECT_GE(a, 0.0f);
            EXPECT_LT(a, 360.0f);
        }
    }
}

TEST(Math, EulerAnglesKeepTheRotationWhenLookingStraightUpOrDown) {
    for (const Vector3 input : {Vector3(90, 30, 20), Vector3(-90, 30, 20), Vector3(90, 0, 45)}) {
        Vector3 angles = EulerAngles(Euler(input));
        EXPECT_NEAR(angles.z, 0.0f, 1e-3f);
        ExpectSameRotation(Euler(angles), Euler(input));
    }
}

TEST(Math, OddAnglesStillRoundTripAsRotations) {
    for (float x = -170; x < 180; x += 37) {
        for (float y = -350; y < 360; y += 71) {
            for (float z = -180; z < 180; z += 53) {
                Quaternion q = Euler(x, y, z);
                ExpectSameRotation(Euler(EulerAngles(q)), q);
            }
        }
    }
}

TEST(Math, DegenerateInputGivesIdentity) {
    ExpectSameRotation(Normalized(Quaternion(0, 0, 0, 0)), kQuaternionIdentity);
    ExpectSameRotation(Normalized(Quaternion(NAN, 0, 0, 0)), kQuaternionIdentity);
    ExpectSameRotation(AngleAxis(45, kVectorZero), kQuaternionIdentity);
    // A non-unit axis is normalised, not scaled into the angle.
    ExpectSameRotation(AngleAxis(90, Vector3(0, 5, 0)), Euler(0, 90, 0));
}

}  // namespace
}  // namespace rook::engine
