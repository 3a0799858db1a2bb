// Meshes: the arrays checked against the vertices, and normals, bounds and tangents computed.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/engine/assets/Mesh.h"
#include "testing/EngineTest.h"

namespace rook::engine {
namespace {

class MeshTest : public EngineTest {};

// A unit quad in the x-z plane, wound clockwise seen from above, with texture coordinates.
std::shared_ptr<Mesh> Quad() {
    auto mesh = std::make_shared<Mesh>("quad");
    mesh->SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
    mesh->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    return mesh;
}

TEST_F(MeshTest, NormalsFollowTheWindingAndWeighTheFacesByArea) {
    auto mesh = Quad();
    mesh->RecalculateNormals();
    for (const auto& n : mesh->normals()) EXPECT_NEAR(glm::distance(n, Vector3(0, 1, 0)), 0.0f, 1e-6f);
    // Wound the other way: the faces look down.
    mesh->SetTriangles({0, 2, 1, 0, 3, 2});
    mesh->RecalculateNormals();
    EXPECT_NEAR(glm::distance(mesh->normals()[0], Vector3(0, -1, 0)), 0.0f, 1e-6f);
    // A large up face and a small sideways one sharing vertex 0: the large one dominates.
    auto bent = std::make_shared<Mesh>();
    bent->SetVertices({{0, 0, 0}, {0, 0, 10}, {10, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    bent->SetTriangles({0, 1, 2, 0, 3, 4});
    bent->RecalculateNormals();
    const Vector3 n0 = bent->normals()[0];
    EXPECT_NEAR(glm::length(n0), 1.0f, 1e-6f);
    EXPECT_GT(n0.y, 0.99f);
    EXPECT_GT(std::abs(n0.x), 0.0f);
    // A vertex no triangle uses has no normal.
    bent->SetVertices({{0, 0, 0}, {0, 0, 10}, {10, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5}});
    bent->RecalculateNormals();
    EXPECT_EQ(bent->normals()[5], Vector3(0));
}

TEST_F(MeshTest, BoundsHoldEveryVertex) {
    auto mesh = std::make_shared<Mesh>();
    mesh->RecalculateBounds();
    EXPECT_EQ(mesh->bounds().size(), Vector3(0));
    mesh->SetVertices({{-1, 2, 3}, {4, -5, 6}, {0, 0, -7}});
    mesh->RecalculateBounds();
    EXPECT_EQ(mesh->bounds().min(), Vector3(-1, -5, -7));
    EXPECT_EQ(mesh->bounds().max(), Vector3(4, 2, 6));
}

TEST_F(MeshTest, TangentsRunAlongUAndAreOrthogonalToTheNormal) {
    auto mesh = Quad();
    mesh->RecalculateNormals();
    mesh->RecalculateTangents();
    ASSERT_EQ(mesh->tangents().size(), 4u);
    for (const auto& t : mesh->tangents()) {
        EXPECT_NEAR(glm::distance(Vector3(t), Vector3(1, 0, 0)), 0.0f, 1e-5f) << "u grows along x";
        EXPECT_EQ(std::abs(t.w), 1.0f);
    }
    // No texture coordinates: still unit length and orthogonal to the normal.
    mesh->SetUV({});
    mesh->RecalculateTangents();
    for (std::size_t i = 0; i < 4; ++i) {
        const Vector3 t(mesh->tangents()[i]);
        EXPECT_NEAR(glm::length(t), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(t, mesh->normals()[i]), 0.0f, 1e-5f);
    }
}

TEST_F(MeshTest, ArraysThatDoNotFitTheVerticesAreRefused) {
    auto mesh = Quad();
    struct Case {
        const char* what;
        bool (*set)(Mesh&);
        const char* error;
    } cases[] = {
        {"triangles not in threes", [](Mesh& m) { return m.SetTriangles({0, 1}); }, "not a multiple of 3"},
        {"an index past the vertices", [](Mesh& m) { return m.SetTriangles({0, 1, 4}); }, "outside the 4 vertices"},
        {"a negative index", [](Mesh& m) { return m.SetTriangles({0, -1, 2}); }, "outside the 4 vertices"},
        {"colours of another count", [](Mesh& m) { return m.SetColors({{}, {}}); }, "2 colours for 4 vertices"},
        {"normals of another count", [](Mesh& m) { return m.SetNormals({{}}); }, "1 normals for 4 vertices"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = CountLogged(LogType::Error, c.error);
        EXPECT_FALSE(c.set(*mesh));
        EXPECT_EQ(CountLogged(LogType::Error, c.error), before + 1);
    }
    EXPECT_EQ(mesh->triangles().size(), 6u) << "kept";
    // Fewer vertices: what no longer fits goes.
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}});
    EXPECT_TRUE(mesh->triangles().empty());
    EXPECT_TRUE(mesh->uv().empty());
    mesh->Clear();
    EXPECT_EQ(mesh->vertexCount(), 0);
}

}  // namespace
}  // namespace rook::engine
