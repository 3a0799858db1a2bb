/*
 * Holds mesh arrays under one rule: per-vertex arrays are empty or as long as the vertex array,
 * and triangle indices lie inside it. Setters refuse data that breaks the rule, and SetVertices
 * drops whatever stops fitting. The Recalculate methods index the arrays without further checks
 * and rely on this. Vertices therefore have to be set first, then triangles and texture
 * coordinates, then the Recalculate calls. Computed normals, tangents and bounds are snapshots:
 * moving vertices without changing their count leaves them as they were until recalculated.
 */
#include "platform/engine/assets/Mesh.h"

#include <cmath>
#include <utility>

#include "platform/engine/device/Console.h"

namespace rook::engine {

Mesh::Mesh(std::string name) : Object(std::move(name)) {}

void Mesh::Clear() {
    CheckAlive();
    vertices_.clear();
    colors_.clear();
    uv_.clear();
    triangles_.clear();
    normals_.clear();
    tangents_.clear();
    bounds_ = {};
}

const std::vector<Vector3>& Mesh::vertices() const {
    CheckAlive();
    return vertices_;
}

bool Mesh::SetVertices(std::vector<Vector3> vertices) {
    CheckAlive();
    if (vertices.size() > kMaxVertices) {
        Console::Error(Describe() + ": " + std::to_string(vertices.size()) + " vertices are more than " +
                       std::to_string(kMaxVertices));
        return false;
    }
    vertices_ = std::move(vertices);
    const auto n = vertices_.size();
    // Arrays of the same length survive, so replacing 4 vertices with 4 others keeps colours,
    // texture coordinates and the old normals.
    if (colors_.size() != n) colors_.clear();
    if (uv_.size() != n) uv_.clear();
    if (normals_.size() != n) normals_.clear();
    if (tangents_.size() != n) tangents_.clear();
    // One index out of range drops the whole list, not just its triangle. Going from 4 vertices to
    // 2 makes index 2 of a quad invalid, and no triangles remain.
    for (int index : triangles_) {
        if (index < 0 || static_cast<std::size_t>(index) >= n) {
            triangles_.clear();
            break;
        }
    }
    return true;
}

bool Mesh::FitsVertices(std::size_t n, std::string_view what) const {
    // Zero is accepted so that a caller can remove an optional array by setting an empty one.
    if (n == 0 || n == vertices_.size()) return true;
    Console::Error(Describe() + ": " + std::to_string(n) + " " + std::string(what) + " for " +
                   std::to_string(vertices_.size()) + " vertices");
    return false;
}

const std::vector<Color>& Mesh::colors() const {
    CheckAlive();
    return colors_;
}

bool Mesh::SetColors(std::vector<Color> colors) {
    CheckAlive();
    if (!FitsVertices(colors.size(), "colours")) return false;
    colors_ = std::move(colors);
    return true;
}

const std::vector<Vector2>& Mesh::uv() const {
    CheckAlive();
    return uv_;
}

bool Mesh::SetUV(std::vector<Vector2> uv) {
    CheckAlive();
    if (!FitsVertices(uv.size(), "texture coordinates")) return false;
    uv_ = std::move(uv);
    return true;
}

const std::vector<int>& Mesh::triangles() const {
    CheckAlive();
    return triangles_;
}

bool Mesh::SetTriangles(std::vector<int> triangles) {
    CheckAlive();
    if (triangles.size() % 3 != 0) {
        Console::Error(Describe() + ": " + std::to_string(triangles.size()) + " triangle indices are not a multiple of 3");
        return false;
    }
    // All indices are checked before the member is assigned, so a refused list leaves the previous
    // triangles in place.
    for (int index : triangles) {
        if (index < 0 || static_cast<std::size_t>(index) >= vertices_.size()) {
            Console::Error(Describe() + ": the triangle index " + std::to_string(index) + " is outside the " +
                           std::to_string(vertices_.size()) + " vertices");
            return false;
        }
    }
    triangles_ = std::move(triangles);
    return true;
}

const std::vector<Vector3>& Mesh::normals() const {
    CheckAlive();
    return normals_;
}

bool Mesh::SetNormals(std::vector<Vector3> normals) {
    CheckAlive();
    if (!FitsVertices(normals.size(), "normals")) return false;
    normals_ = std::move(normals);
    return true;
}

const std::vector<Vector4>& Mesh::tangents() const {
    CheckAlive();
    return tangents_;
}

const physics::Bounds& Mesh::bounds() const {
    CheckAlive();
    return bounds_;
}

int Mesh::vertexCount() const {
    CheckAlive();
    // The cast cannot overflow, because SetVertices stops at kMaxVertices, which is 16777216.
    return static_cast<int>(vertices_.size());
}

void Mesh::RecalculateNormals() {
    CheckAlive();
    std::vector<Vector3> sums(vertices_.size(), Vector3(0.0f));
    for (std::size_t t = 0; t + 2 < triangles_.size(); t += 3) {
        const int a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
        // Clockwise from the front in a left-handed frame: (b - a) x (c - a) points out of it.
        const Vector3 face = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        // The cross product is left unnormalised: its length is twice the triangle's area, which
        // gives the weighting. A face summing to (0, 100, 0) and one of (1, 0, 0) at a shared
        // vertex yield (1, 100, 0), nearly straight up.
        sums[a] += face;
        sums[b] += face;
        sums[c] += face;
    }
    for (auto& n : sums) {
        const float length = glm::length(n);
        // Opposite faces can cancel out and unused vertices sum to zero; both get a zero normal
        // instead of a division by zero.
        n = length > 0.0f && std::isfinite(length) ? n / length : Vector3(0.0f);
    }
    normals_ = std::move(sums);
}

void Mesh::RecalculateBounds() {
    CheckAlive();
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    // Starting from a real vertex rather than from zero keeps the origin out of the box of a mesh
    // that lies away from it.
    Vector3 lo = vertices_.front(), hi = vertices_.front();
    for (const auto& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_ = physics::Bounds::FromMinMax(lo, hi);
}

namespace {

// Any unit vector orthogonal to `n`, the same one for the same normal.
Vector3 AnyOrthogonal(const Vector3& n) {
    // An axis nearly parallel to the normal would leave almost nothing after the projection, so y
    // replaces x once |n.x| reaches 0.9. For (0, 1, 0) the result is (1, 0, 0).
    const Vector3 axis = std::abs(n.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    return glm::normalize(axis - n * glm::dot(n, axis));
}

}  // namespace

void Mesh::RecalculateTangents() {
    CheckAlive();
    const auto n = vertices_.size();
    // Existing normals are used as they stand; they are computed here only when their count does
    // not match.
    if (normals_.size() != n) RecalculateNormals();
    std::vector<Vector3> tan(n, Vector3(0.0f)), bitan(n, Vector3(0.0f));
    if (uv_.size() == n) {
        for (std::size_t t = 0; t + 2 < triangles_.size(); t += 3) {
            const int a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
            const Vector3 e1 = vertices_[b] - vertices_[a], e2 = vertices_[c] - vertices_[a];
            const Vector2 d1 = uv_[b] - uv_[a], d2 = uv_[c] - uv_[a];
            const float det = d1.x * d2.y - d2.x * d1.y;
            // A triangle whose texture coordinates enclose no area has no u direction, and
            // dividing by det would blow up. For coordinates (0,0), (0,1), (1,1), det is 0 * 1 - 1
            // * 1 = -1, and the triangle counts.
            if (std::abs(det) < 1e-12f) continue;
            const float r = 1.0f / det;
            const Vector3 sdir = (e1 * d2.y - e2 * d1.y) * r;
            const Vector3 tdir = (e2 * d1.x - e1 * d2.x) * r;
            for (int v : {a, b, c}) {
                tan[v] += sdir;
                bitan[v] += tdir;
            }
        }
    }
    std::vector<Vector4> out(n, Vector4(0.0f));
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3& normal = normals_[i];
        // Without a normal there is nothing to be orthogonal to, so the tangent stays all zero, w
        // included.
        if (glm::length(normal) == 0.0f) continue;
        // Subtracts the part along the normal, which needs a normal of unit length. If too little
        // remains, AnyOrthogonal supplies a direction.
        Vector3 t = tan[i] - normal * glm::dot(normal, tan[i]);
        const float length = glm::length(t);
        t = length > 1e-6f && std::isfinite(length) ? t / length : AnyOrthogonal(normal);
        // w tells whether cross(normal, t) points along growing v. With normal (0, 1, 0), t (1, 0,
        // 0) and v growing along z, the cross product is (0, 0, -1), so w is -1.
        const float w = glm::dot(glm::cross(normal, t), bitan[i]) < 0.0f ? -1.0f : 1.0f;
        out[i] = Vector4(t, w);
    }
    tangents_ = std::move(out);
}

void Mesh::DestroyNow() {
    vertices_ = {};
    colors_ = {};
    uv_ = {};
    triangles_ = {};
    normals_ = {};
    tangents_ = {};
    MarkDestroyed();
}

}  // namespace rook::engine
