/*
 * Builds a flat coloured mesh from a list of cell ids. Points are added first, CreateTerrain turns
 * them into vertex, colour and triangle arrays, and DrawMesh puts those into a mesh on a new
 * object.
 */
#include "worldmap/MapMeshData.h"

#include <utility>

#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/MeshFilter.h"
#include "util/Log.h"
#include "worldmap/MapData.h"

namespace rook {

MapMeshData::MapMeshData(engine::Color color) : mainColor(color) {}

void MapMeshData::AddPoint(int logicId) { points.push_back(logicId); }

void MapMeshData::CreateTerrain() {
    const std::size_t n = points.size();
    vertices_.assign(n, engine::Vector3(0.0f));
    colors_.assign(n, mainColor);
    for (std::size_t i = 0; i < n; ++i) {
        const int x = CellX(points[i]), y = CellY(points[i]);
        vertices_[i] = engine::Vector3(static_cast<float>(x), 0.2f, static_cast<float>(y));
        if (i < 20) Log::Info(std::to_string(x) + "   " + std::to_string(y));
    }
    triangles_.clear();
    // Sizes are unsigned, so n - 2 would wrap around for fewer than two points. Five points give
    // (0, 1, 2), (0, 2, 3) and (0, 3, 4), nine indices in all.
    if (n >= 3) {
        triangles_.reserve((n - 2) * 3);
        for (std::size_t k = 0; k + 2 < n; ++k) {
            triangles_.push_back(0);
            triangles_.push_back(static_cast<int>(k + 1));
            triangles_.push_back(static_cast<int>(k + 2));
        }
    }
    DrawMesh();
}

void MapMeshData::DrawMesh() {
    object_ = engine::GameObject::Create();
    auto filter = object_->AddComponent<engine::MeshFilter>();
    mesh_ = std::make_shared<engine::Mesh>("州");
    filter->SetMesh(mesh_);
    mesh_->Clear();
    // Vertices are set before the triangles, which refer to them by index.
    mesh_->SetVertices(vertices_);
    mesh_->SetUV({});
    mesh_->SetColors(colors_);
    mesh_->SetTriangles(triangles_);
    mesh_->RecalculateNormals();
    mesh_->RecalculateBounds();
    mesh_->RecalculateTangents();
}

}  // namespace rook
