// Bounds for scripts: the axis-aligned world box a collider covers, a value copied on every
// read, as vectors are.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/physics/Bounds.h"

ROOK_SCRIPT_FACE(Bounds) {
    using rook::engine::Vector3;
    using rook::physics::Bounds;
    rook::lua::ClassBuilder<Bounds>(env, "Bounds")
        .Constructor([](const Vector3& center, const Vector3& size) { return Bounds(center, size); })
        .Function("FromMinMax", &Bounds::FromMinMax)
        .Property("center", [](const Bounds& b) { return b.center; }, [](Bounds& b, const Vector3& c) { b.center = c; })
        .Property("extents", [](const Bounds& b) { return b.extents; },
                  // Extents are half sizes: never negative, as the native constructor keeps them.
                  [](Bounds& b, const Vector3& e) { b.extents = glm::abs(e); })
        .Property("size", &Bounds::size)
        .Property("min", &Bounds::min)
        .Property("max", &Bounds::max)
        .Method("Contains", &Bounds::Contains)
        .Method("Encapsulate", &Bounds::Encapsulate);
}
