#pragma once
// A triangle mesh as game code builds one: vertices, vertex colours, texture coordinates and
// triangles (three vertex indices each), with normals, bounds and tangents computed from them
// on request. Headless, nothing is uploaded; the arrays are the mesh.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Math.h"
#include "platform/engine/scene/Object.h"
#include "platform/physics/Bounds.h"

namespace rook::engine {

class Mesh final : public Object {
public:
    static constexpr std::string_view kTypeName = "Mesh";
    // More vertices than a 32-bit index buffer of such engines addresses are refused.
    static constexpr std::size_t kMaxVertices = 1u << 24;

    explicit Mesh(std::string name = "");

    std::string_view TypeName() const override { return kTypeName; }

    // Empties every array and the bounds.
    void Clear();

    const std::vector<Vector3>& vertices() const;
    // Setting vertices drops per-vertex arrays of another length, and triangles that no
    // longer fit, as such engines do. Over kMaxVertices: an error, nothing changes.
    bool SetVertices(std::vector<Vector3> vertices);
    const std::vector<Color>& colors() const;
    // Empty, or one per vertex; else an error and false.
    bool SetColors(std::vector<Color> colors);
    const std::vector<Vector2>& uv() const;
    bool SetUV(std::vector<Vector2> uv);
    const std::vector<int>& triangles() const;
    // A multiple of 3 indices, each naming a vertex; else an error and false.
    bool SetTriangles(std::vector<int> triangles);
    const std::vector<Vector3>& normals() const;
    bool SetNormals(std::vector<Vector3> normals);
    // x, y, z the direction along u, w = ±1 the side of the bitangent.
    const std::vector<Vector4>& tangents() const;
    const physics::Bounds& bounds() const;
    int vertexCount() const;

    // Each vertex's normal is the normalised sum of the area-weighted normals of the
    // triangles that use it (a vertex in none gets (0, 0, 0)). Faces wind clockwise seen from
    // the front, as in left-handed engines, so a triangle (0,0,0), (0,0,1), (1,0,0) faces up.
    void RecalculateNormals();
    // The smallest box around the vertices; an empty box at 0 without vertices.
    void RecalculateBounds();
    // From normals and texture coordinates, per triangle then per vertex, made orthogonal
    // to the normal. Without usable coordinates a vertex takes any unit direction
    // orthogonal to its normal, so a tangent is always of length 1 where a normal is.
    void RecalculateTangents();

protected:
    void DestroyNow() override;

private:
    bool FitsVertices(std::size_t n, std::string_view what) const;

    std::vector<Vector3> vertices_;
    std::vector<Color> colors_;
    std::vector<Vector2> uv_;
    std::vector<int> triangles_;
    std::vector<Vector3> normals_;
    std::vector<Vector4> tangents_;
    physics::Bounds bounds_;
};

}  // namespace rook::engine
