#pragma once
// Vector math as game scripts expect it of such an engine: left-handed, y up, z forward,
// x right; angles in degrees; Euler angles applied Z first, then X, then Y.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rook::engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

inline constexpr Vector3 kVectorZero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 kVectorOne{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 kVectorRight{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 kVectorUp{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 kVectorForward{0.0f, 0.0f, 1.0f};
inline const Quaternion kQuaternionIdentity{1.0f, 0.0f, 0.0f, 0.0f};

enum class Space { World, Self };

// A rotation of `degrees` about `axis` (clockwise when looking along the axis).
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Rotation by z degrees about z, then x about x, then y about y.
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
// The Euler angles of a rotation, each in [0, 360).
Vector3 EulerAngles(const Quaternion& rotation);
// A unit quaternion; a degenerate one (zero or not finite) becomes the identity.
Quaternion Normalized(const Quaternion& rotation);

}  // namespace rook::engine
