// Tile maps: cells across block edges and below zero, the extent, clearing and copies.

#include <gtest/gtest.h>

#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Tilemap.h"
#include "testing/EngineTest.h"

namespace rook::engine {
namespace {

class TilemapTest : public EngineTest {
protected:
    std::shared_ptr<Tilemap> map = GameObject::Create("Grid")->AddComponent<Tilemap>();
    std::shared_ptr<TileBase> grass = std::make_shared<TileBase>("grass"), sand = std::make_shared<TileBase>("sand");
};

TEST_F(TilemapTest, CellsKeepTheirTilesAcrossBlocksAndSigns) {
    const Vector3Int cells[] = {{0, 0, 0}, {63, 63, 0}, {64, 0, 0}, {-1, -1, 0}, {-64, -65, 0}, {1499, 1499, 0}, {3, 3, 2}};
    for (const auto& c : cells) map->SetTile(c, grass);
    map->SetTile({64, 0, 0}, sand);
    for (const auto& c : cells) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z);
        EXPECT_EQ(map->GetTile(c), c == Vector3Int(64, 0, 0) ? sand : grass);
    }
    EXPECT_FALSE(map->HasTile({1, 0, 0}));
    EXPECT_FALSE(map->HasTile({3, 3, 0})) << "z is a cell coordinate too";
    EXPECT_EQ(map->GetUsedTilesCount(), 7);
    EXPECT_EQ(map->origin(), Vector3Int(-64, -65, 0));
    EXPECT_EQ(map->size(), Vector3Int(1499 + 64 + 1, 1499 + 65 + 1, 3));
}

TEST_F(TilemapTest, ClearingACellKeepsTheExtentAndClearAllForgetsIt) {
    EXPECT_EQ(map->size(), Vector3Int(0));
    map->SetTile({2, 3, 0}, grass);
    map->SetTile({5, 9, 0}, grass);
    map->SetTile({5, 9, 0}, nullptr);
    map->SetTile({100, 100, 0}, nullptr);
    EXPECT_EQ(map->GetUsedTilesCount(), 1);
    EXPECT_EQ(map->size(), Vector3Int(4, 7, 1));
    map->ClearAllTiles();
    EXPECT_EQ(map->GetUsedTilesCount(), 0);
    EXPECT_EQ(map->size(), Vector3Int(0));
    EXPECT_FALSE(map->HasTile({2, 3, 0}));
}

TEST_F(TilemapTest, CellsFarOutAreRefused) {
    map->SetTile({Tilemap::kMaxCoordinate + 1, 0, 0}, grass);
    EXPECT_EQ(CountLogged(LogType::Error, "is outside the map"), 1);
    EXPECT_EQ(map->GetUsedTilesCount(), 0);
    EXPECT_FALSE(map->HasTile({Tilemap::kMaxCoordinate + 1, 0, 0}));
}

TEST_F(TilemapTest, ACopyOfTheObjectHasItsOwnCells) {
    map->SetTile({1, 1, 0}, grass);
    auto copy = GameObject::Instantiate(map->gameObject())->GetComponent<Tilemap>();
    ASSERT_TRUE(copy);
    copy->SetTile({1, 1, 0}, sand);
    EXPECT_EQ(map->GetTile({1, 1, 0}), grass);
    EXPECT_EQ(copy->GetTile({1, 1, 0}), sand);
    EXPECT_EQ(copy->size(), Vector3Int(1, 1, 1));
}

}  // namespace
}  // namespace rook::engine
