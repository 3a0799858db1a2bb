#include "platform/engine/math/Math.h"

#include <algorithm>
#include <cmath>

namespace rook::engine {
namespace {

float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // fmod of a value just below 0 can round up to 360 itself.
    return d >= 360.0f ? 0.0f : d;
}

}  // namespace

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    float len = glm::length(axis);
    if (!(len > 0.0f) || !std::isfinite(len)) return kQuaternionIdentity;
    return glm::angleAxis(glm::radians(degrees), axis / len);
}

Quaternion Euler(const Vector3& degrees) {
    return AngleAxis(degrees.y, kVectorUp) * AngleAxis(degrees.x, kVectorRight) *
           AngleAxis(degrees.z, kVectorForward);
}

Vector3 EulerAngles(const Quaternion& rotation) {
    // With M = Ry * Rx * Rz: M[1][2] = -sin x, M[0][2] / M[2][2] = tan y, M[1][0] / M[1][1] = tan z
    // (row, column). glm stores columns, so element (r, c) is m[c][r].
    glm::mat3 m = glm::mat3_cast(Normalized(rotation));
    auto e = [&m](int r, int c) { return m[c][r]; };
    float sx = std::clamp(-e(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999995f) {
        y = std::atan2(e(0, 2), e(2, 2));
        z = std::atan2(e(1, 0), e(1, 1));
    } else {
        // Looking straight up or down: y and z turn about the same axis; put it all in y.
        z = 0.0f;
        y = std::atan2(-e(2, 0), e(0, 0));
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quaternion Normalized(const Quaternion& rotation) {
    float len = glm::length(rotation);
    if (!(len > 0.0f) || !std::isfinite(len)) return kQuaternionIdentity;
    return rotation / len;
}

}  // namespace rook::engine
