// Tiles and data assets in bundles, and templates whose components name assets.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

#include "platform/engine/assets/AssetBundle.h"
#include "platform/engine/assets/AssetJson.h"
#include "platform/engine/assets/DataAsset.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/assets/TileBase.h"
#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/engine/scene/GameObject.h"
#include "testing/BundleTest.h"

namespace rook::engine {
namespace {

// A kind of data asset of the tests' own.
class Score final : public DataAsset {
public:
    static constexpr std::string_view kDataType = "TestScore";
    std::string_view dataType() const override { return kDataType; }
    // Absent fields fall back to 0 and "", the same values a new record starts with.
    void ReadFields(const nlohmann::json& fields) override {
        points = AssetJson::Integer(fields, "points", 0, "Score");
        label = AssetJson::Text(fields, "label", "", "Score");
    }
    // Uses the same keys as ReadFields; a key that differed would be lost between saving and
    // loading.
    nlohmann::json WriteFields() const override { return {{"points", points}, {"label", label}}; }
    int points = 0;
    std::string label;
};

// A component naming a texture and a tile in its fields.
class Painter final : public Component {
    ROOK_COMPONENT(Painter)
public:
    // An absent field looks up the empty name instead of throwing, because value() supplies a
    // default.
    void LinkAssets(const nlohmann::json& fields, const AssetLookup& lookup) override {
        texture = LookUp<Texture2D>(lookup, fields.value("texture", ""));
        tile = LookUp<TileBase>(lookup, fields.value("tile", ""));
    }
    std::shared_ptr<Texture2D> texture;
    std::shared_ptr<TileBase> tile;
};
ROOK_REGISTER_COMPONENT(Painter);

class DataAssets : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Runs before each test. Registering again just replaces the factory under the same key,
        // so repeating it does no harm.
        DataAsset::Register<Score>();
    }
    void TearDown() override {
        // Bundles are static state shared between tests, so they are unloaded here, before the
        // base fixture is torn down.
        AssetBundle::UnloadAllAssetBundles(true);
        EngineTest::TearDown();
    }
};

// Entries are requested by name without extension, together with a type name. The two bad entries
// must fail on their own: the bundle still opens, and its good entries still load.
TEST_F(DataAssets, BundlesHoldTilesAndDataAssetsOfRegisteredKinds) {
    auto bundle = AssetBundle::LoadFromMemory(
        ZipWriter()
            .Add("grass.tile", R"({"color": [0, 0.5, 0, 1]})")
            .Add("score.asset", R"({"type": "TestScore", "fields": {"points": 7, "label": "gold"}})")
            .Add("odd.asset", R"({"type": "Nobody", "fields": {}})")
            .Add("broken.asset", "not json")
            .Zip(),
        0);
    ASSERT_TRUE(bundle);
    auto tile = std::dynamic_pointer_cast<TileBase>(bundle->LoadAsset("grass", "TileBase"));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->color(), (Color{0, 0.5f, 0, 1}));
    auto score = std::dynamic_pointer_cast<Score>(bundle->LoadAsset("score", "DataAsset"));
    ASSERT_TRUE(score);
    EXPECT_EQ(score->name(), "score");
    EXPECT_EQ(score->points, 7);
    EXPECT_EQ(score->label, "gold");
    EXPECT_FALSE(bundle->LoadAsset("odd", "DataAsset"));
    // Exactly one error shows that the unknown kind is reported when its entry is loaded, and not
    // a second time.
    EXPECT_EQ(CountLogged(LogType::Error, "no data asset kind is named 'Nobody'"), 1);
    EXPECT_FALSE(bundle->LoadAsset("broken", "DataAsset"));

    // Filled in memory and saved: the file reads back as the same record.
    score->points = 12;
    TempDir dir;
    // The test does not create the "out" folder itself, so saving is expected to make it.
    ASSERT_TRUE(score->Save(dir / "out/score.asset"));
    std::ifstream in(dir / "out/score.asset");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name passed here is new because the JSON holds only the kind and the fields. The changed
    // points and the untouched label must both survive the round trip.
    auto back = std::dynamic_pointer_cast<Score>(DataAsset::FromJson(text, "back"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->points, 12);
    EXPECT_EQ(back->label, "gold");
    // "score.asset" is by now a regular file, so it cannot serve as a folder for "inside". Save
    // must answer false instead of letting an exception out.
    EXPECT_FALSE(score->Save(dir / "out/score.asset/inside")) << "a path that cannot be written";
}

// The template's fields hold plain names, "wall" and "grass", which LinkAssets must turn into
// objects from the same bundle. Neither asset is loaded by the test beforehand, so loading the
// template alone has to bring them in.
TEST_F(DataAssets, ATemplatesComponentsFindTheAssetsTheirFieldsName) {
    auto bundle = AssetBundle::LoadFromMemory(
        ZipWriter()
            .Add("painter.prefab", R"({"components": [{"type": "Painter", "fields": {"texture": "wall", "tile": "grass"}}]})")
            .Add("wall.png", SolidPng(2, 2))
            .Add("grass.tile", "{}")
            .Zip(),
        0);
    ASSERT_TRUE(bundle);
    auto tpl = std::dynamic_pointer_cast<GameObject>(bundle->LoadAsset("painter", "GameObject"));
    ASSERT_TRUE(tpl);
    auto painter = tpl->GetComponent<Painter>();
    ASSERT_TRUE(painter);
    ASSERT_TRUE(painter->texture);
    // The width of 2 comes from the 2 by 2 image packed above, which shows that the real texture
    // was linked and not an empty one.
    EXPECT_EQ(painter->texture->width(), 2);
    ASSERT_TRUE(painter->tile);
    // The tile entry is an empty JSON object, so this also pins the default colour, opaque white.
    EXPECT_EQ(painter->tile->color(), (Color{1, 1, 1, 1}));
}

}  // namespace
}  // namespace rook::engine
