#pragma once
// Holds the mesh an object shows. A copy of the object shares the original's mesh.

#include <memory>

#include "platform/engine/assets/Mesh.h"
#include "platform/engine/scene/Component.h"

namespace rook::engine {

class MeshFilter final : public Component {
    ROOK_COMPONENT(MeshFilter)

public:
    MeshFilter() = default;

    std::shared_ptr<Mesh> mesh() const;
    void SetMesh(std::shared_ptr<Mesh> mesh);

protected:
    void CopyTo(Component& clone) const override;
    bool TakesFixedUpdate() const override { return false; }
    bool TakesUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }

private:
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace rook::engine
