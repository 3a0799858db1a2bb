// Meshes and mesh filters for scripts: the arrays as lists (vectors and colours are copies),
// the recalculations, and the filter's mesh. Tangents read as {x, y, z, w} lists.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/assets/Mesh.h"
#include "platform/engine/scene/MeshFilter.h"

ROOK_SCRIPT_FACE(Mesh) {
    using rook::engine::Color;
    using rook::engine::Mesh;
    using rook::engine::MeshFilter;
    using rook::engine::Vector2;
    using rook::engine::Vector3;

    rook::lua::ClassBuilder<Mesh>(env, "Mesh")
        .Base<rook::engine::Object>()
        .Constructor([](std::optional<std::string> name) { return std::make_shared<Mesh>(name.value_or("")); })
        .Property("vertices", &Mesh::vertices, [](Mesh& m, std::vector<Vector3> v) { m.SetVertices(std::move(v)); })
        .Property("colors", &Mesh::colors, [](Mesh& m, std::vector<Color> v) { m.SetColors(std::move(v)); })
        .Property("uv", &Mesh::uv, [](Mesh& m, std::vector<Vector2> v) { m.SetUV(std::move(v)); })
        .Property("triangles", &Mesh::triangles, [](Mesh& m, std::vector<int> v) { m.SetTriangles(std::move(v)); })
        .Property("normals", &Mesh::normals, [](Mesh& m, std::vector<Vector3> v) { m.SetNormals(std::move(v)); })
        .Property("tangents",
                  [](const Mesh& m) {
                      std::vector<std::vector<float>> out;
                      out.reserve(m.tangents().size());
                      for (const auto& t : m.tangents()) out.push_back({t.x, t.y, t.z, t.w});
                      return out;
                  })
        .Property("bounds", &Mesh::bounds)
        .Property("vertexCount", &Mesh::vertexCount)
        .Method("Clear", &Mesh::Clear)
        .Method("RecalculateNormals", &Mesh::RecalculateNormals)
        .Method("RecalculateBounds", &Mesh::RecalculateBounds)
        .Method("RecalculateTangents", &Mesh::RecalculateTangents);

    rook::lua::ClassBuilder<MeshFilter>(env, "MeshFilter")
        .Base<rook::engine::Component>()
        .Property("mesh", &MeshFilter::mesh, &MeshFilter::SetMesh);
}
