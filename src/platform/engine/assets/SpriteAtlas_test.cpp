/*
 * Tests atlases loaded from in-memory bundles and the bounds checks of Sprite::Create. Entries
 * that must be refused sit beside good ones, and the log is counted along with the results, so a
 * silent drop or a repeated message fails too.
 */
#include "platform/engine/assets/SpriteAtlas.h"

#include <gtest/gtest.h>

#include "testing/BundleTest.h"
#include "platform/engine/assets/Sprite.h"
#include "platform/engine/assets/Texture2D.h"

namespace rook::engine {
namespace {

using SpriteAtlasTest = BundleTest;

TEST_F(SpriteAtlasTest, HoldsItsSpritesOverOneTexture) {
    auto bundle = ZipWriter()
                      .Add("ui_common.png", SolidPng(64, 32))
                      .Add("ui_common.spriteatlas", R"({"sprites": [
        {"name": "btn", "rect": [0, 0, 32, 16], "pivot": [0, 1]},
        {"name": "bg", "rect": [32, 0, 32, 32], "pixelsPerUnit": 50},
        {"name": "btn", "rect": [0, 0, 1, 1]},
        {"name": "huge", "rect": [40, 0, 32, 32]},
        {"name": "flat", "rect": [0, 0]},
        {"rect": [0, 0, 1, 1]}
    ]})")
                      .Load();
    auto atlas = bundle->LoadAsset<SpriteAtlas>("ui_common");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->spriteCount(), 2);
    // The description names no texture, so the atlas's own name selects ui_common.png.
    EXPECT_EQ(atlas->texture(), bundle->LoadAsset<Texture2D>("ui_common"));

    auto btn = atlas->GetSprite("btn");
    ASSERT_TRUE(btn);
    // Repeated lookups must give the same object, not an equal copy.
    EXPECT_EQ(atlas->GetSprite("btn"), btn);
    EXPECT_EQ(btn->texture(), atlas->texture());
    EXPECT_EQ(btn->rect(), (Rect{0, 0, 32, 16}));
    // The relative pivot (0, 1) is scaled by the 32x16 rectangle.
    EXPECT_EQ(btn->pivot(), Vector2(0, 16));  // in pixels
    EXPECT_FLOAT_EQ(btn->pixelsPerUnit(), 100);
    EXPECT_FLOAT_EQ(atlas->GetSprite("bg")->pixelsPerUnit(), 50);
    EXPECT_EQ(atlas->GetSprite("BTN"), nullptr);
    // It starts at 40 and is 32 wide, so it would end at 72 in a texture 64 wide.
    EXPECT_EQ(atlas->GetSprite("huge"), nullptr);

    for (const char* says : {"a second sprite named 'btn'", "sprite 'huge' is left out",
                             "sprite 'flat': \"rect\" must be", "sprite 5: a sprite needs"}) {
        EXPECT_EQ(CountLogged(LogType::Warning, says), 1) << says;
    }
    // The refused rectangle logs this error in addition to the atlas's warning.
    EXPECT_EQ(CountLogged(LogType::Error, "is not inside the 64x32 texture"), 1);

    // The atlas's sprites go with it.
    Object::DestroyImmediate(atlas);
    // `btn` still keeps the object in memory, so its destroyed state can be read.
    EXPECT_TRUE(btn->destroyed());
}

TEST_F(SpriteAtlasTest, AnAtlasNeedsItsTexture) {
    auto bundle = ZipWriter().Add("lonely.spriteatlas", R"({"texture": "gone", "sprites": []})").Load();
    EXPECT_EQ(bundle->LoadAsset<SpriteAtlas>("lonely"), nullptr);
    EXPECT_EQ(CountLogged(LogType::Error, "its texture 'gone' is in none of the loaded bundles"), 1);
}

TEST_F(SpriteAtlasTest, SpritesAreCreatedOnlyInsideTheirTexture) {
    auto texture = std::make_shared<Texture2D>(10, 10);
    EXPECT_TRUE(Sprite::Create(texture, Rect{0, 0, 10, 10}, Vector2(0.5f)));
    // Starts inside, but its right edge would be at 11 of 10.
    EXPECT_EQ(Sprite::Create(texture, Rect{5, 5, 6, 5}, Vector2(0.5f)), nullptr);
    EXPECT_EQ(Sprite::Create(texture, Rect{-1, 0, 2, 2}, Vector2(0.5f)), nullptr);
    EXPECT_EQ(Sprite::Create(texture, Rect{0, 0, 2, 2}, Vector2(0.5f), 0.0f), nullptr);
    EXPECT_EQ(Sprite::Create(nullptr, Rect{}, Vector2(0.5f)), nullptr);
    // One error for each of the four refused calls, and none for the sprite that fills the texture
    // exactly.
    EXPECT_EQ(Logged(LogType::Error).size(), 4u);
}

}  // namespace
}  // namespace rook::engine
