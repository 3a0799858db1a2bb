/*
 * Guards reading and replacing the mesh handle with CheckAlive, so both throw on a destroyed
 * component. SetMesh accepts null, which leaves the filter without a mesh.
 */
#include "platform/engine/scene/MeshFilter.h"

#include "platform/engine/scene/ComponentRegistry.h"

#include <utility>

namespace rook::engine {

ROOK_REGISTER_COMPONENT(MeshFilter);

std::shared_ptr<Mesh> MeshFilter::mesh() const {
    CheckAlive();
    return mesh_;
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> mesh) {
    CheckAlive();
    mesh_ = std::move(mesh);
}

void MeshFilter::CopyTo(Component& clone) const { static_cast<MeshFilter&>(clone).mesh_ = mesh_; }

}  // namespace rook::engine
