#pragma once
// One map region as a coloured mesh: its cells become vertices at height 0.2, all of the
// region's colour, joined as a fan of triangles from the first one.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/assets/Mesh.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Math.h"

namespace rook {
namespace engine {
class GameObject;
}

class MapMeshData {
public:
    explicit MapMeshData(engine::Color color);

    std::string MapType = "州";
    std::vector<int> points;
    engine::Color mainColor;

    void AddPoint(int logicId);
    // Builds the arrays from the points, then the mesh (DrawMesh).
    void CreateTerrain();
    // A new object holding a new mesh "州" made from the arrays built so far.
    void DrawMesh();

    // The last mesh DrawMesh made, and its object; null before.
    std::shared_ptr<engine::Mesh> mesh() const { return mesh_; }
    std::shared_ptr<engine::GameObject> gameObject() const { return object_; }

private:
    std::vector<engine::Vector3> vertices_;
    std::vector<engine::Color> colors_;
    std::vector<int> triangles_;
    std::shared_ptr<engine::Mesh> mesh_;
    std::shared_ptr<engine::GameObject> object_;
};

}  // namespace rook
