/*
 * Checks materials read from a bundle and materials copied in code. The first test packs a PNG and
 * a description into a zip, so parsing, texture lookup and the logged warning are exercised
 * together. The second changes a copy and looks at both sides, which shows that values are
 * separate while the texture pointer is shared.
 */
#include "platform/engine/assets/Material.h"

#include <gtest/gtest.h>

#include "testing/BundleTest.h"
#include "platform/engine/assets/Texture2D.h"

namespace rook::engine {
namespace {

using MaterialTest = BundleTest;

TEST_F(MaterialTest, ReadsItsDescriptionAndFindsItsTextures) {
    auto bundle = ZipWriter()
                      .Add("glow.png", SolidPng(2, 2))
                      .Add("hero.mat", R"({
        "shader": "Custom/Glow", "renderQueue": 3000,
        "colors": {"_Color": [1, 0, 0, 0.5], "_Tint": [0, 1, 0]},
        "floats": {"_Cutoff": 0.25},
        "textures": {"_MainTex": "glow", "_Mask": "missing"}})")
                      .Load();
    auto material = bundle->LoadAsset<Material>("hero");
    ASSERT_TRUE(material);
    EXPECT_EQ(material->name(), "hero");
    EXPECT_EQ(material->shader(), "Custom/Glow");
    EXPECT_EQ(material->renderQueue(), 3000);
    EXPECT_EQ(material->color(), (Color{1, 0, 0, 0.5f}));
    // _Tint lists three numbers, so its alpha must come out as 1, while _Color above keeps its own
    // 0.5.
    EXPECT_EQ(material->GetColor("_Tint"), (Color{0, 1, 0, 1}));
    EXPECT_EQ(material->GetColor("_Unset"), (Color{1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(material->GetFloat("_Cutoff"), 0.25f);
    // Compares pointers: the slot must hold the very texture object the bundle hands out for that
    // name.
    EXPECT_EQ(material->mainTexture(), bundle->LoadAsset<Texture2D>("glow"));
    // A texture found nowhere: no texture, the name kept, a warning.
    EXPECT_EQ(material->GetTexture("_Mask"), nullptr);
    EXPECT_EQ(material->GetTextureName("_Mask"), "missing");
    EXPECT_TRUE(material->HasProperty("_Mask"));
    EXPECT_FALSE(material->HasProperty("_Other"));
    EXPECT_EQ(CountLogged(LogType::Warning, "the texture 'missing' of _Mask is in none of the loaded bundles"), 1);
}

TEST_F(MaterialTest, ACopyIsIndependentButSharesTextures) {
    auto texture = std::make_shared<Texture2D>(1, 1, "t");
    Material original("UI/Default", "button");
    original.SetColor(Color{0, 0, 1, 1});
    original.SetMainTexture(texture);

    auto copy = std::make_shared<Material>(original);
    // Changed after copying, so the original must still be blue and without _Alpha below.
    copy->SetColor(Color{1, 1, 0, 1});
    copy->SetFloat("_Alpha", 0.5f);

    EXPECT_EQ(copy->name(), "button");
    EXPECT_EQ(copy->shader(), "UI/Default");
    EXPECT_EQ(original.color(), (Color{0, 0, 1, 1}));
    EXPECT_FALSE(original.HasProperty("_Alpha"));
    EXPECT_EQ(copy->mainTexture(), texture);
    EXPECT_EQ(copy->GetTextureName("_MainTex"), "t");

    Material other("Sprites/Default");
    // other starts with a different shader, so the check below shows that the shader is
    // overwritten along with the properties.
    other.CopyPropertiesFromMaterial(*copy);
    EXPECT_EQ(other.shader(), "UI/Default");
    EXPECT_FLOAT_EQ(other.GetFloat("_Alpha"), 0.5f);
}

}  // namespace
}  // namespace rook::engine
