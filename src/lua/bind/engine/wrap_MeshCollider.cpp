// Surface colliders for scripts: map ground as triangles, or the flat plane most ground is.
// Vertices are Vector3s in the object's space and triangles 0-based vertex indices, three a
// triangle, as natively; a surface that does not hold together is refused (false, an error
// line) and the old one kept.

#include <vector>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"

ROOK_SCRIPT_FACE(MeshCollider) {
    using rook::engine::Vector3;
    using rook::physics::MeshCollider;
    rook::lua::ClassBuilder<MeshCollider>(env, "MeshCollider")
        .Base<rook::physics::Collider>()
        .Property("vertices", &MeshCollider::vertices)
        .Property("triangles", &MeshCollider::triangles)
        .Method("SetMesh", [](MeshCollider& m, std::vector<Vector3> vertices, std::vector<int> triangles) {
            return m.SetMesh(std::move(vertices), std::move(triangles));
        })
        .Method("SetPlane", &MeshCollider::SetPlane);
}
