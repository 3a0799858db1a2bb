#include "platform/physics/MeshCollider.h"

#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/assets/AssetJson.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/scene/Transform.h"
#include "platform/physics/RayInput.h"

namespace rook::physics {

const std::vector<engine::Vector3>& MeshCollider::vertices() const {
    CheckAlive();
    return vertices_;
}

const std::vector<int>& MeshCollider::triangles() const {
    CheckAlive();
    return triangles_;
}

bool MeshCollider::SetMesh(std::vector<engine::Vector3> vertices, std::vector<int> triangles) {
    CheckAlive();
    auto refuse = [&](const std::string& why) {
        engine::Console::Error("MeshCollider of " + Describe() + ": " + why + "; kept the old surface");
        return false;
    };
    for (const auto& v : vertices) {
        if (!detail::Finite(v)) return refuse("a vertex is not finite");
    }
    if (triangles.size() % 3 != 0) {
        return refuse(std::to_string(triangles.size()) + " triangle indices are not a multiple of 3");
    }
    for (int index : triangles) {
        if (index < 0 || static_cast<std::size_t>(index) >= vertices.size()) {
            return refuse("triangle index " + std::to_string(index) + " is outside the " +
                          std::to_string(vertices.size()) + " vertices");
        }
    }
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    return true;
}

bool MeshCollider::SetPlane(float width, float depth) {
    const float x = width * 0.5f;
    const float z = depth * 0.5f;
    // Wound so that each triangle's normal (b − a) × (c − a) points up.
    return SetMesh({{-x, 0.0f, -z}, {-x, 0.0f, z}, {x, 0.0f, z}, {x, 0.0f, -z}}, {0, 1, 2, 0, 2, 3});
}

Bounds MeshCollider::bounds() const {
    auto t = transform();
    if (vertices_.empty()) return Bounds(t->position(), engine::kVectorZero);
    const engine::Matrix4x4 toWorld = t->localToWorldMatrix();
    engine::Vector3 lo{std::numeric_limits<float>::infinity()};
    engine::Vector3 hi{-std::numeric_limits<float>::infinity()};
    for (const auto& v : vertices_) {
        const engine::Vector3 w{toWorld * engine::Vector4(v, 1.0f)};
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    return Bounds::FromMinMax(lo, hi);
}

bool MeshCollider::IntersectRay(const engine::Ray& ray, float maxDistance, RaycastHit& hit) const {
    if (triangles_.empty()) return false;
    const engine::Matrix4x4 toWorld = transform()->localToWorldMatrix();
    std::vector<engine::Vector3> world;
    world.reserve(vertices_.size());
    for (const auto& v : vertices_) world.emplace_back(toWorld * engine::Vector4(v, 1.0f));

    bool found = false;
    float best = maxDistance;
    for (std::size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        const engine::Vector3& a = world[static_cast<std::size_t>(triangles_[i])];
        const engine::Vector3& b = world[static_cast<std::size_t>(triangles_[i + 1])];
        const engine::Vector3& c = world[static_cast<std::size_t>(triangles_[i + 2])];
        // Möller–Trumbore: solve origin + t·direction = a + u·(b − a) + v·(c − a).
        const engine::Vector3 e1 = b - a;
        const engine::Vector3 e2 = c - a;
        const engine::Vector3 p = glm::cross(ray.direction, e2);
        const float det = glm::dot(e1, p);
        const engine::Vector3 faceNormal = glm::cross(e1, e2);
        const float area = glm::length(faceNormal);
        // Degenerate triangles, and rays running in the triangle's plane, hit nothing.
        if (!(area > 0.0f) || std::abs(det) <= 1e-7f * area) continue;
        const float inv = 1.0f / det;
        const engine::Vector3 s = ray.origin - a;
        const float u = glm::dot(s, p) * inv;
        if (u < 0.0f || u > 1.0f) continue;
        const engine::Vector3 q = glm::cross(s, e1);
        const float v = glm::dot(ray.direction, q) * inv;
        if (v < 0.0f || u + v > 1.0f) continue;
        const float t = glm::dot(e2, q) * inv;
        if (t < 0.0f || t > best || !std::isfinite(t)) continue;
        if (found && t == best) continue;  // a shared edge: the first triangle keeps it
        found = true;
        best = t;
        engine::Vector3 n = faceNormal / area;
        if (glm::dot(n, ray.direction) > 0.0f) n = -n;
        hit.distance = t;
        hit.point = ray.GetPoint(t);
        hit.normal = n;
        hit.triangleIndex = static_cast<int>(i / 3);
    }
    return found;
}

void MeshCollider::Deserialize(const nlohmann::json& fields) {
    const std::string what = "MeshCollider on '" + storedName() + "'";
    if (fields.contains("plane")) {
        auto size = engine::AssetJson::Floats(fields["plane"], 2);
        if (size) {
            SetPlane((*size)[0], (*size)[1]);
        } else {
            engine::AssetJson::Warn(what, "plane", "[width, depth]");
        }
        return;
    }
    if (!fields.contains("vertices") && !fields.contains("triangles")) return;
    std::vector<engine::Vector3> vertices;
    for (const auto& entry : engine::AssetJson::List(fields, "vertices", what)) {
        auto xyz = engine::AssetJson::Floats(entry, 3);
        if (!xyz) {
            engine::AssetJson::Warn(what, "vertices", "a list of [x, y, z]");
            return;
        }
        vertices.emplace_back((*xyz)[0], (*xyz)[1], (*xyz)[2]);
    }
    std::vector<int> triangles;
    for (const auto& entry : engine::AssetJson::List(fields, "triangles", what)) {
        if (!entry.is_number_integer()) {
            engine::AssetJson::Warn(what, "triangles", "a list of vertex indices");
            return;
        }
        const auto index = entry.get<long long>();
        triangles.push_back(index < 0 || index > std::numeric_limits<int>::max() ? -1 : static_cast<int>(index));
    }
    SetMesh(std::move(vertices), std::move(triangles));
}

void MeshCollider::CopyTo(engine::Component& clone) const {
    auto& mesh = static_cast<MeshCollider&>(clone);
    mesh.vertices_ = vertices_;
    mesh.triangles_ = triangles_;
}

}  // namespace rook::physics
