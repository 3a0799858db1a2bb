// Vector3 for scripts: a value (copied on every read, as such engines' vectors are), with
// x, y, z, the usual constants and operations, and arithmetic operators.

#include <glm/geometric.hpp>

#include <cstdio>
#include <string>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/math/Math.h"

namespace {

using rook::engine::Vector3;

std::string Show(const Vector3& v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return text;
}

Vector3 Normalized(const Vector3& v) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : Vector3(0.0f);
}

template <float Vector3::*Axis>
float Get(const Vector3& v) {
    return v.*Axis;
}

template <float Vector3::*Axis>
void Set(Vector3& v, float value) {
    v.*Axis = value;
}

}  // namespace

ROOK_SCRIPT_FACE(Vector3) {
    using rook::lua::ClassBuilder;
    ClassBuilder<Vector3>(env, "Vector3")
        .Constructor([] { return Vector3(0.0f); })
        .Constructor([](float x, float y, std::optional<float> z) { return Vector3(x, y, z.value_or(0.0f)); })
        .Property("x", &Get<&Vector3::x>, &Set<&Vector3::x>)
        .Property("y", &Get<&Vector3::y>, &Set<&Vector3::y>)
        .Property("z", &Get<&Vector3::z>, &Set<&Vector3::z>)
        .Property("magnitude", [](const Vector3& v) { return glm::length(v); })
        .Property("sqrMagnitude", [](const Vector3& v) { return glm::dot(v, v); })
        .Property("normalized", &Normalized)
        .StaticProperty("zero", [] { return rook::engine::kVectorZero; })
        .StaticProperty("one", [] { return rook::engine::kVectorOne; })
        .StaticProperty("up", [] { return rook::engine::kVectorUp; })
        .StaticProperty("down", [] { return -rook::engine::kVectorUp; })
        .StaticProperty("right", [] { return rook::engine::kVectorRight; })
        .StaticProperty("left", [] { return -rook::engine::kVectorRight; })
        .StaticProperty("forward", [] { return rook::engine::kVectorForward; })
        .StaticProperty("back", [] { return -rook::engine::kVectorForward; })
        .Function("Distance", [](const Vector3& a, const Vector3& b) { return glm::distance(a, b); })
        .Function("Dot", [](const Vector3& a, const Vector3& b) { return glm::dot(a, b); })
        .Function("Cross", [](const Vector3& a, const Vector3& b) { return glm::cross(a, b); })
        .Function("Lerp", [](const Vector3& a, const Vector3& b, float t) { return a + (b - a) * glm::clamp(t, 0.0f, 1.0f); })
        .Function("Normalize", &Normalized)
        .Meta("__add", [](const Vector3& a, const Vector3& b) { return a + b; })
        .Meta("__sub", [](const Vector3& a, const Vector3& b) { return a - b; })
        .Meta("__mul", [](const Vector3& v, float k) { return v * k; })
        .Meta("__mul", [](float k, const Vector3& v) { return v * k; })
        .Meta("__div", [](const Vector3& v, float k) { return v / k; })
        .Meta("__unm", [](const Vector3& v) { return -v; })
        .ToString(&Show);
}
