// The content build and the shell together: the example project packed into an app package,
// then read back through the resource manager as a game would.

#include <gtest/gtest.h>

#include <fstream>

#include "testing/PackedGameTest.h"
#include "platform/engine/assets/AssetBundle.h"
#include "platform/engine/time/Engine.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/assets/Material.h"
#include "platform/engine/assets/SpriteAtlas.h"
#include "platform/engine/assets/TextAsset.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/assets/VideoClip.h"
#include "platform/engine/scene/Transform.h"
#include "testing/ContentTest.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr/ResMgr.h"
#include "util/Util/Util.h"

namespace rook::pack {
namespace {

class PackedContent : public PackedGameTest {
protected:
    static uint32_t Refs(std::string_view bundle) {
        auto it = ResMgr::GetBundleRefs().find(bundle);
        return it == ResMgr::GetBundleRefs().end() ? 0 : it->second.RefCount;
    }
    ResMgr& res = ResMgr::Instance();
};

TEST_F(PackedContent, MaterialOpensItsTextureBundleFirstAndCountsIt) {
    auto mat = res.GetMaterial("materials/hero.mat");
    ASSERT_TRUE(mat);
    ASSERT_TRUE(mat->mainTexture());
    EXPECT_EQ(mat->mainTexture()->width(), 8);
    EXPECT_EQ(Refs("materials/materials"), 1u);
    EXPECT_EQ(Refs("textures/textures"), 1u);  // held for the material's bundle
    EXPECT_TRUE(res.Release(mat));
    EXPECT_FALSE(ResMgr::GetRelPathBundleLoaded("materials/materials"));
    EXPECT_FALSE(ResMgr::GetRelPathBundleLoaded("textures/textures"));
}

TEST_F(PackedContent, TemplatesInstantiateAsSceneObjects) {
    auto hero = res.Instantiate("prefabs/hero.prefab");
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->name(), "Hero(Clone)");
    EXPECT_EQ(hero->layer(), 8);
    auto body = hero->transform()->Find("Body");
    ASSERT_TRUE(body);
    EXPECT_FLOAT_EQ(body->localPosition().y, 1.0f);
    EXPECT_FALSE(hero->transform()->Find("Shadow")->gameObject()->activeSelf());
}

TEST_F(PackedContent, SpritesTextsAndScriptsComeOutOfTheirBundles) {
    auto btn = res.GetSprite("atlas/ui_common", "btn");
    ASSERT_TRUE(btn);
    EXPECT_EQ(res.GetSprite("atlas/ui_common", "btn"), btn);
    auto tex = res.GetTexture2D("ui/login/btn.png");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 4);
    auto text = res.GetText("i18n/i18n_English.xml");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Welcome"), std::string::npos);

    auto scripts = ResMgr::LoadBundleSync("ldt/net", false);
    ASSERT_TRUE(scripts);
    auto chunk = scripts->LoadAsset<engine::TextAsset>(Util::md5("net/network.lua"));
    ASSERT_TRUE(chunk);
    EXPECT_NE(chunk->text().find("OnSocket"), std::string::npos);
}

// An asset in a folder that no pack setting names falls back to the default setting, whose
// folder keeps its case in the bundle path the resource manager asks for.
class PackedContentWithoutSetting : public PackedContent {
protected:
    void Adjust(ContentProject& project) override {
        const auto note = root / "Note.txt";
        std::ofstream(note) << "no pack setting names this folder";
        project.assets.push_back({"Misc/Notes/Note.txt", note});
    }
};

TEST_F(PackedContentWithoutSetting, AnAssetUnderTheDefaultSettingIsFoundByItsBundlePath) {
    const std::string bundle = ResMgr::GetBundleName("misc/notes/note.txt");
    EXPECT_EQ(bundle.rfind("Assets/BundleResources/", 0), 0u) << bundle;
    auto text = res.GetText("misc/notes/note.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "no pack setting names this folder");
}

// A video clip is an asset of the content like any other: packed into its bundle, read back by
// its kind.
class PackedVideo : public PackedContent {
protected:
    void Adjust(ContentProject& project) override {
        const auto clip = root / "intro.video";
        std::ofstream(clip) << R"({"length": 12.5, "width": 750, "height": 1334, "frames": ["#102030"]})";
        project.assets.push_back({"Video/intro.video", clip});
    }
};

TEST_F(PackedVideo, AClipComesOutOfItsBundle) {
    auto bundle = ResMgr::LoadBundleSync(ResMgr::GetBundleName("video/intro.video"), false);
    ASSERT_TRUE(bundle);
    auto clip = bundle->LoadAsset<engine::VideoClip>("intro");
    ASSERT_TRUE(clip);
    EXPECT_DOUBLE_EQ(clip->length(), 12.5);
    EXPECT_EQ(clip->width(), 750);
    EXPECT_EQ(clip->height(), 1334);
}

}  // namespace
}  // namespace rook::pack
