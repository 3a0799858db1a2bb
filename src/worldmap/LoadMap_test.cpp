// Painting the world map's regions: the scan's rules on float pixels, a scene's LoadMap on real
// 1500 x 1500 textures, and the whole chain from a bundle (template, images, tiles, data asset).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/assets/AssetBundle.h"
#include "platform/engine/assets/DataAsset.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Tilemap.h"
#include "platform/engine/scene/Transform.h"
#include "testing/BundleTest.h"
#include "util/Log.h"
#include "worldmap/LoadMap.h"
#include "worldmap/MapScan.h"

namespace rook {
namespace {

using engine::Color;
using engine::Color32;
using engine::GameObject;
using engine::Texture2D;
using engine::TileBase;
using engine::Tilemap;

constexpr int N = LoadMap::kGridSize;

// Binary mode keeps the bytes as they are in the file, without newline translation.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A transparent 1500 x 1500 texture with the given cells set.
std::shared_ptr<Texture2D> Regions(const std::string& name, const std::vector<std::tuple<int, int, Color32>>& cells,
                                   int size = N) {
    // Pixels are stored row by row, so cell (x, y) is at y * size + x; (3, 7) in a full-size
    // texture is pixel 10503. A smaller size serves the test of rejected textures.
    auto texture = std::make_shared<Texture2D>(size, size, name);
    std::vector<Color32> pixels(static_cast<std::size_t>(size) * size);
    for (const auto& [x, y, c] : cells) pixels[static_cast<std::size_t>(y) * size + x] = c;
    texture->SetPixels32(pixels);
    return texture;
}

// Builds a "Map" object with the tile map on a child, because LoadMap searches below the object it
// sits on. Tests use the helper Start to add the component, run one frame, and then inspect the
// tile map and data.
class LoadMapTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The tile map size is logged at Info, and one test counts that line, so the level must
        // let it through.
        Log::LogLevel = LogLevel::Info;
        map = GameObject::Create("Map");
        auto grid = GameObject::Create("Grid");
        grid->transform()->SetParent(map->transform());
        tilemap = grid->AddComponent<Tilemap>();
        data = std::make_shared<MapData>();
    }
    // A LoadMap added now starts in the next frame.
    std::shared_ptr<LoadMap> Start(std::vector<std::shared_ptr<Texture2D>> textures,
                                   std::vector<std::shared_ptr<TileBase>> tiles) {
        // The fields are filled after the component is added but before the frame runs, because
        // LoadMap reads them in its own Start during that frame.
        auto loader = map->AddComponent<LoadMap>();
        loader->sourceTexs = std::move(textures);
        loader->tileBaseList = std::move(tiles);
        loader->mapData = data;
        RunFrames(1);
        return loader;
    }

    std::shared_ptr<GameObject> map;
    std::shared_ptr<Tilemap> tilemap;
    std::shared_ptr<MapData> data;
    std::shared_ptr<TileBase> grass = std::make_shared<TileBase>("grass"), sand = std::make_shared<TileBase>("sand");
};

// The x part is multiplied by 10000, so y must stay below that for the split to work; grid
// coordinates end at 1499. The largest id, 14991499, fits easily in an int.
TEST(CellIds, AreXTimesTenThousandPlusY) {
    EXPECT_EQ(CellId(12, 345), 120345);
    EXPECT_EQ(CellX(120345), 12);
    EXPECT_EQ(CellY(120345), 345);
    EXPECT_EQ(CellId(1499, 1499), 14991499);
}

// Checks the opacity limit on both sides: exactly 0.3 is dropped and 0.30001 is kept. It calls the
// scan directly, so float alphas can be used that stored bytes could not express.
TEST_F(LoadMapTest, OnlyPixelsMoreOpaqueThanThreeTenthsAreKept) {
    struct Case {
        float alpha;
        bool kept;
    } cases[] = {{0.0f, false}, {0.3f, false}, {0.30001f, true}, {1.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        ColorPointMap points;
        std::vector<Color> pixels(static_cast<std::size_t>(N) * N, Color{0, 0, 0, 0});
        // Row 345, column 12 is the cell (12, 345), hence the id 120345 expected below.
        pixels[345 * N + 12] = Color{0.5f, 0.1f, 0.1f, c.alpha};
        ASSERT_TRUE(MapScan::Scan(std::span<const Color>(pixels), points, tilemap.get(), grass));
        ASSERT_EQ(points.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(tilemap->HasTile({12, 345, 0}), c.kept);
        if (c.kept) {
            // The key is the red channel scaled to 255 without rounding, so 0.5 gives 127.5.
            EXPECT_FLOAT_EQ(points.entries()[0].first, 0.5f * 255.0f);
            EXPECT_EQ(points.entries()[0].second, std::vector<int>{120345});
        }
        // The cases share one tile map, so a tile left by one would hide a wrong result in the
        // next.
        tilemap->ClearAllTiles();
    }
    ColorPointMap points;
    const std::vector<Color> few(10);
    // An array of the wrong length is refused with false. The null tile map is not the reason, as
    // the scan below also passes null and succeeds.
    EXPECT_FALSE(MapScan::Scan(std::span<const Color>(few), points, nullptr, grass)) << "not a 1500 x 1500 array";
    // Stored bytes read as the colours GetPixels gives: alpha 76 is 0.298, 77 is 0.302.
    std::vector<engine::Color32> stored(static_cast<std::size_t>(N) * N);
    stored[0] = {9, 0, 0, 76};
    stored[1] = {9, 0, 0, 77};
    ASSERT_TRUE(MapScan::Scan(std::span<const engine::Color32>(stored), points, nullptr, grass));
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points.entries()[0].second, std::vector<int>{CellId(1, 0)});
    // The expected key goes through the same byte-to-float conversion as the scan, rather than
    // assuming the result is exactly 9.
    EXPECT_FLOAT_EQ(points.entries()[0].first, Color::From(stored[1]).r * 255.0f);
}

TEST_F(LoadMapTest, TexturesSharingARedValueGiveOneContinentWithTheCellsOfBoth) {
    // Red 200 in both textures, red 90 only in the second; the first texture's cells come first.
    auto north = Regions("north", {{3, 7, {200, 0, 0, 255}}, {3, 2, {200, 0, 0, 255}}, {0, 9, {200, 5, 5, 255}}});
    // Alpha 40 is about 0.157, below the limit, so the pixel with red 20 must give neither a tile
    // nor a third continent.
    auto south = Regions("south", {{1, 1, {200, 9, 9, 255}}, {1, 0, {90, 0, 0, 255}}, {2, 2, {20, 0, 0, 40}}});
    Start({north, south}, {grass, sand});

    ASSERT_EQ(data->coninentInfoList.size(), 2u);
    const auto& first = *data->coninentInfoList[0];
    EXPECT_EQ(first.Id, 0);
    // Scan order: x outer, y inner, texture by texture.
    EXPECT_EQ(first.OwnPoint, (std::vector<int>{CellId(0, 9), CellId(3, 2), CellId(3, 7), CellId(1, 1)}));
    EXPECT_EQ(data->coninentInfoList[1]->Id, 1);
    EXPECT_EQ(data->coninentInfoList[1]->OwnPoint, std::vector<int>{CellId(1, 0)});
    // The scan supplies only the id and the cells; the name and the country list keep their empty
    // defaults.
    EXPECT_TRUE(first.Name.empty());
    EXPECT_TRUE(first.CountryId.empty());
    // Each texture paints its own tile; the faint pixel paints nothing.
    EXPECT_EQ(tilemap->GetTile({3, 7, 0}), grass);
    EXPECT_EQ(tilemap->GetTile({1, 1, 0}), sand);
    EXPECT_EQ(tilemap->GetTile({1, 0, 0}), sand);
    EXPECT_FALSE(tilemap->HasTile({2, 2, 0}));
    // The painted cells span x from 0 to 3 and y from 0 to 9, which gives a size of 4 by 10 by 1.
    EXPECT_EQ(CountLogged(engine::LogType::Log, "LoadMap tile map size: (4, 10, 1)"), 1);
}

TEST_F(LoadMapTest, ATextureOfAnotherSizeOrWithoutATileIsNamedAndTheOthersAreScanned) {
    auto small = Regions("small", {{1, 1, {10, 0, 0, 255}}}, 64);
    auto good = Regions("good", {{5, 5, {30, 0, 0, 255}}});
    auto lonely = Regions("lonely", {{6, 6, {40, 0, 0, 255}}});
    // Each position tests one outcome: 0 has the wrong size, 1 is usable, 2 is null, and 3 lies
    // past the end of the two tiles.
    auto loader = Start({small, good, nullptr, lonely}, {grass, sand});
    EXPECT_EQ(CountLogged(engine::LogType::Error, "the texture 'small' is 64 x 64, not 1500 x 1500"), 1);
    EXPECT_EQ(CountLogged(engine::LogType::Error, "source texture 2 is missing"), 1);
    EXPECT_EQ(CountLogged(engine::LogType::Error, "the texture 'lonely' has no tile"), 1);
    ASSERT_EQ(data->coninentInfoList.size(), 1u);
    EXPECT_EQ(data->coninentInfoList[0]->OwnPoint, std::vector<int>{CellId(5, 5)});
    // The good texture is at index 1 and still gets the second tile, so leaving out index 0 does
    // not shift the pairs.
    EXPECT_EQ(tilemap->GetTile({5, 5, 0}), sand);
}

TEST_F(LoadMapTest, ARestartedScanReplacesTheContinentsButKeepsTheCountries) {
    auto country = std::make_shared<Country>();
    country->Name = "kept";
    data->countryInfoList.push_back(country);
    // Two continents are placed beforehand, so a result of one shows that the list was replaced;
    // appending would give three.
    data->coninentInfoList.push_back(std::make_shared<ConinentInfo>());
    data->coninentInfoList.push_back(std::make_shared<ConinentInfo>());
    Start({Regions("one", {{0, 0, {1, 0, 0, 255}}})}, {grass});
    ASSERT_EQ(data->coninentInfoList.size(), 1u);
    ASSERT_EQ(data->countryInfoList.size(), 1u);
    EXPECT_EQ(data->countryInfoList[0]->Name, "kept");
}

// The chain content uses: images, tiles and the data asset in a bundle, named by the
// template's fields; the filled data asset saved and read back.
TEST_F(LoadMapTest, ATemplateFromABundleFindsItsAssetsAndFillsItsDataAsset) {
    engine::TempDir dir;
    // The tile map sits on a child in the template too, and the order of the names pairs "east"
    // with grass and "west" with sand.
    const std::string scene = R"({"name": "World", "components": [{"type": "LoadMap", "fields": {
        "sourceTexs": ["east", "west"], "tileBaseList": ["grass", "sand"], "mapData": "worlddata"}}],
        "children": [{"name": "Grid", "components": [{"type": "Tilemap"}]}]})";
    auto bundle = engine::AssetBundle::LoadFromMemory(
        engine::ZipWriter()
            .Add("maps/world.prefab", scene)
            .Add("maps/east.png", engine::SolidPng(N, N, {7, 0, 0, 255}))
            .Add("maps/west.png", engine::SolidPng(N, N, {7, 0, 0, 255}))
            .Add("maps/grass.tile", R"({"color": [0, 1, 0, 1]})")
            .Add("maps/sand.tile", R"({"color": [1, 1, 0, 1]})")
            .Add("maps/worlddata.asset", R"({"type": "MapData", "fields": {"countryInfoList": [{"Id": 4, "Name": "Rook"}]}})")
            .Zip(),
        0);
    ASSERT_TRUE(bundle);
    auto tpl = std::dynamic_pointer_cast<GameObject>(bundle->LoadAsset("world", "GameObject"));
    ASSERT_TRUE(tpl);
    // The template is only a source: the instance made from it is what runs its Start in the next
    // frame.
    auto world = GameObject::Instantiate(tpl);
    RunFrames(1);
    // Asking the bundle for the asset again must give the object that LoadMap filled, otherwise
    // the continents would not be visible here.
    auto filled = std::dynamic_pointer_cast<MapData>(bundle->LoadAsset("worlddata", "DataAsset"));
    ASSERT_TRUE(filled);
    ASSERT_EQ(filled->coninentInfoList.size(), 1u);
    // Each image covers all 2,250,000 cells, so the single continent holds 4,500,000 ids: a cell
    // painted by both textures is recorded twice.
    EXPECT_EQ(filled->coninentInfoList[0]->OwnPoint.size(), 2u * N * N) << "both textures, one red value";
    // The tile count is half the number of recorded ids, because a later tile on the same cell
    // replaces the earlier one.
    EXPECT_EQ(world->GetComponentInChildren<Tilemap>()->GetUsedTilesCount(), N * N);
    EXPECT_EQ(world->GetComponentInChildren<Tilemap>()->GetTile({0, 0, 0})->name(), "sand") << "the second paints last";

    // Only a few cells, so the saved file stays small.
    filled->coninentInfoList[0]->OwnPoint.resize(3);
    const std::string path = dir / "worlddata.asset";
    ASSERT_TRUE(filled->Save(path));
    // The saved text is parsed into a fresh object, so the checks below compare what was really
    // written and not the asset still in memory.
    auto back = std::dynamic_pointer_cast<MapData>(engine::DataAsset::FromJson(Slurp(path), "back"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->coninentInfoList.size(), 1u);
    EXPECT_EQ(back->coninentInfoList[0]->OwnPoint, filled->coninentInfoList[0]->OwnPoint);
    ASSERT_EQ(back->countryInfoList.size(), 1u);
    // The country came from the bundle's JSON and was not touched by the scan, so its survival
    // covers both the fill and the save.
    EXPECT_EQ(back->countryInfoList[0]->Id, 4);
    EXPECT_EQ(back->countryInfoList[0]->Name, "Rook");
    bundle->Unload(true);
}

}  // namespace
}  // namespace rook
