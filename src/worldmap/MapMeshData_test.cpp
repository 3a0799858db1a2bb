// Region meshes: vertices from cell ids, the fan of triangles, and a mesh with its normals,
// bounds and tangents.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/MeshFilter.h"
#include "testing/EngineTest.h"
#include "util/Log.h"
#include "worldmap/MapData.h"
#include "worldmap/MapMeshData.h"

namespace rook {
namespace {

using engine::Vector3;

// Builds regions point by point, calls CreateTerrain and inspects the mesh that results. Points go
// in first, because the vertices, their order and the triangles all follow from the order of the
// AddPoint calls. One test varies the point count, one checks a single triangle in full, and one
// checks how many points reach the log. The fixture supplies the engine environment and the log
// level that the log counts rely on.
class MapMeshDataTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Two tests count Log entries, so the level is set here and not left to an earlier test.
        Log::LogLevel = LogLevel::Info;
    }
};

TEST_F(MapMeshDataTest, TrianglesFanOutFromTheFirstPoint) {
    // n points give n - 2 triangles (0, i, i + 1): five give three. Below three points there is
    // still a mesh, with no triangles.
    struct Case {
        int points;
        std::vector<int> triangles;
    } cases[] = {
        {0, {}}, {2, {}}, {3, {0, 1, 2}}, {5, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        MapMeshData region({0, 1, 0, 1});
        // The cells (0,0), (1,1), (2,4), (3,9), (4,16) lie on a parabola, so no triangle is
        // degenerate.
        for (int i = 0; i < c.points; ++i) region.AddPoint(CellId(i, i * i));
        region.CreateTerrain();
        ASSERT_TRUE(region.mesh());
        EXPECT_EQ(region.mesh()->triangles(), c.triangles);
        EXPECT_EQ(region.mesh()->vertexCount(), c.points);
    }
}

TEST_F(MapMeshDataTest, AMeshOfTheRegionsCellsInItsColourWithItsGeometryComputed) {
    MapMeshData region({0.2f, 0.4f, 0.6f, 1});
    EXPECT_EQ(region.MapType, "州");
    for (int id : {CellId(12, 345), CellId(12, 346), CellId(13, 345)}) region.AddPoint(id);
    region.CreateTerrain();
    auto mesh = region.mesh();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->name(), "州");
    EXPECT_EQ(region.gameObject()->GetComponent<engine::MeshFilter>()->mesh(), mesh);
    // A cell's x and y become the vertex's x and z; the height is 0.2 throughout.
    EXPECT_EQ(mesh->vertices()[0], Vector3(12, 0.2f, 345));
    EXPECT_EQ(mesh->vertices()[2], Vector3(13, 0.2f, 345));
    EXPECT_EQ(mesh->colors()[1], (engine::Color{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_TRUE(mesh->uv().empty());
    // (12,345) -> (12,346) -> (13,345) turns clockwise seen from above: the face looks up.
    for (const auto& n : mesh->normals()) EXPECT_NEAR(glm::distance(n, Vector3(0, 1, 0)), 0.0f, 1e-5f);
    EXPECT_EQ(mesh->bounds().min(), Vector3(12, 0.2f, 345));
    EXPECT_EQ(mesh->bounds().max(), Vector3(13, 0.2f, 346));
    ASSERT_EQ(mesh->tangents().size(), 3u);
    for (const auto& t : mesh->tangents()) {
        EXPECT_NEAR(glm::length(Vector3(t)), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(Vector3(t), Vector3(0, 1, 0)), 0.0f, 1e-5f);
    }
    EXPECT_EQ(CountLogged(engine::LogType::Log, "12   345"), 1);
}

TEST_F(MapMeshDataTest, OnlyTheFirstTwentyPointsAreLogged) {
    MapMeshData region({1, 0, 0, 1});
    for (int i = 0; i < 25; ++i) region.AddPoint(CellId(700 + i, 5));
    region.CreateTerrain();
    // i = 19 is the twentieth point, x = 719; x = 720 is the first past the limit.
    EXPECT_EQ(CountLogged(engine::LogType::Log, "719   5"), 1);
    EXPECT_EQ(CountLogged(engine::LogType::Log, "720   5"), 0);
}

}  // namespace
}  // namespace rook
