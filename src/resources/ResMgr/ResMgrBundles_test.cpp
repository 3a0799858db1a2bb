#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <nlohmann/json.hpp>

#include "platform/engine/assets/AnimationClip.h"
#include "platform/engine/assets/AssetBundleManifest.h"
#include "platform/engine/assets/AudioClip.h"
#include "platform/engine/scene/Behaviour.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/assets/Material.h"
#include "platform/engine/assets/RuntimeAnimatorController.h"
#include "platform/engine/assets/Sprite.h"
#include "platform/engine/assets/SpriteAtlas.h"
#include "platform/engine/assets/TextAsset.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/ui/Translations.h"
#include "resources/BundleConfig.h"
#include "testing/BundleContentTest.h"
#include "resources/LoadedSAssets.h"
#include "resources/ReleaseClock.h"

namespace rook {
namespace {

using engine::Color32;
using engine::ZipWriter;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::BundleContentTest;

class Badge : public engine::Behaviour {
    ROOK_COMPONENT(Badge)

public:
    std::string label;
    void Deserialize(const nlohmann::json& fields) override { label = fields.value("label", ""); }

protected:
    void CopyTo(engine::Component& clone) const override { static_cast<Badge&>(clone).label = label; }
};
ROOK_REGISTER_COMPONENT(Badge);

class Host : public engine::Behaviour {
    ROOK_COMPONENT(Host)
};

const Color32 kRed{255, 0, 0, 255};

class ResMgrBundles : public BundleContentTest {
protected:
    // ui/login needs ui/common: its material and controller name assets found only there.
    void WriteUi() {
        Packs(testing::kPacks);
        Manifest({{"ui/login", {"ui/common"}}, {"ui/common", nlohmann::json::array()}});
        Bundle("ui/common", ZipWriter()
                                .Add("icon.png", engine::SolidPng(4, 2, kRed))
                                .Add("walk.anim", R"({"length": 1.5})")
                                .Add("hit.wav", engine::Wav(1, 8000, 800)));
        Bundle("ui/login",
               ZipWriter()
                   .Add("Btn.prefab", R"({"name": "Btn", "components": [{"type": "Badge", "fields": {"label": "ok"}}],
                                          "children": [{"name": "Label"}]})")
                   .Add("panel.mat", R"({"shader": "UI/Default", "textures": {"_MainTex": "icon"}})")
                   .Add("hero.controller", R"({"states": [{"name": "walk", "clip": "walk"}]})")
                   .Add("notes.txt", "\xEF\xBB\xBFhello")
                   .Add("logo.png", engine::SolidPng(2, 2)));
    }
};

TEST_F(ResMgrBundles, BundleNamesFollowThePackSettingsOfTheConfigBundle) {
    Packs(testing::kPacks);
    Manifest(nlohmann::json::object());
    Boot();
    struct {
        const char* path;
        std::string bundle;
    } cases[] = {
        {"dynamicres/hero/a.mat", "dynamicres/hero/a.mat"},  // a file directly inside keeps its extension
        {"dynamicres/hero/skin/b.mat", "dynamicres/hero/skin"},
        {"UI/Login/Btn.prefab", "ui/login"},
        {"atlas/ui_common", "atlas/ui_common"},
        {"misc/thing.png", "Assets/BundleResources/" + Util::md5("misc")},  // no setting: the default
    };
    for (const auto& c : cases) EXPECT_EQ(ResMgr::GetBundleName(c.path), c.bundle) << c.path;
    EXPECT_EQ(ResMgr::GetBundlePackStrategy("ui/login/btn").Dir, "ui");
    EXPECT_EQ(&ResMgr::GetBundlePackStrategy("uix/btn"), &BundleConfig::Default);
    EXPECT_EQ(ResMgr::GetAssetName("UI/Login/Btn.prefab"), "btn");
    EXPECT_EQ(ResMgr::GetAssetName("a/b.c.d"), "b.c");
    EXPECT_EQ(ResMgr::pathToAbName("plain"), "plain");
    EXPECT_EQ(ResMgr::GetAssetName(std::nullopt), std::nullopt);
}

TEST_F(ResMgrBundles, TheConfigBundleIsOpenedOnceAndNotCounted) {
    Packs(testing::kPacks);
    Manifest(nlohmann::json::object());
    Boot();
    auto conf = ResMgr::GetConfBundle();
    ASSERT_TRUE(engine::IsAlive(conf));
    EXPECT_EQ(ResMgr::GetConfBundle(), conf);
    ResMgr::GetBundleName("ui/a/b");
    EXPECT_FALSE(HasRecord("confs"));
    EXPECT_FALSE(ResMgr::GetLoadedBundlesDic().contains("confs"));
    ResMgr::DisposeAll();
    EXPECT_TRUE(conf->destroyed());
}

TEST_F(ResMgrBundles, GetAssetOpensDependenciesFirstAndCountsThemOnce) {
    WriteUi();
    Boot();
    auto material = res.GetMaterial("ui/login/panel.mat");
    ASSERT_TRUE(material);
    // The texture lives in the dependency, which was open when the material loaded.
    ASSERT_TRUE(material->mainTexture());
    EXPECT_EQ(material->mainTexture()->width(), 4);
    EXPECT_TRUE(Open("ui/login"));
    EXPECT_TRUE(Open("ui/common"));
    EXPECT_EQ(Refs("ui/login"), 1u);
    EXPECT_EQ(Refs("ui/common"), 1u);
    EXPECT_THAT(ResMgr::GetHeldDependencies().at("ui/login"), ElementsAre("ui/common"));

    // A second asset of the bundle counts the bundle again, its dependency not.
    ASSERT_TRUE(res.GetAnimatorController("ui/login/hero.controller"));
    EXPECT_EQ(Refs("ui/login"), 2u);
    EXPECT_EQ(Refs("ui/common"), 1u);
}

TEST_F(ResMgrBundles, ARegisteredAssetComesBackWithoutOpeningItsBundle) {
    WriteUi();
    Boot();
    auto first = res.GetTexture2D("UI/Login/Logo.png");
    ASSERT_TRUE(first);
    std::filesystem::remove(content / BundleFile("ui/login"));
    ResMgr::UnloadBundleSelf("ui/login");
    EXPECT_EQ(res.LoadTextureSync("ui/login/logo.png"), first);
    EXPECT_FALSE(Open("ui/login"));  // not reopened
    EXPECT_EQ(LoadedSAssets::Entry<engine::Texture2D>("ui/login/logo.png")->RefCount, 2u);
    EXPECT_EQ(Refs("ui/login"), 2u);
}

TEST_F(ResMgrBundles, TypedFormsTakeEachKindOfAsset) {
    WriteUi();
    Boot();
    auto texture = res.GetTexture2D("ui/common/icon.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 4);
    EXPECT_EQ(texture->height(), 2);
    EXPECT_EQ(texture->GetPixels32()[0], kRed);

    auto controller = res.GetAnimatorController("ui/login/hero.controller");
    ASSERT_TRUE(controller);
    ASSERT_TRUE(controller->GetState("walk")->clip);
    EXPECT_FLOAT_EQ(controller->GetState("walk")->clip->length(), 1.5f);

    auto clip = res.GetAudioClip("ui/common/hit.wav");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->length(), 0.1f);

    auto sprite = res.GetSingleSprite("ui/common/icon.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture(), texture);

    EXPECT_EQ(res.GetText("ui/login/notes.txt"), "hello");
    EXPECT_EQ(res.LoadBytesFromBundle("ui/login/notes.txt"), "\xEF\xBB\xBFhello");
    EXPECT_EQ(res.GetText("ui/login/missing.txt"), std::nullopt);
    EXPECT_EQ(res.LoadBytesFromBundle("ui/login/missing.txt"), std::nullopt);
    // A missing asset registers nothing and leaves the bundle's count alone.
    EXPECT_FALSE(LoadedSAssets::Contains<engine::TextAsset>("ui/login/missing.txt"));
    EXPECT_EQ(Refs("ui/login"), 3u);  // the controller, and the text twice
}

TEST_F(ResMgrBundles, TemplatesInstantiateWithTheirComponents) {
    WriteUi();
    Boot();
    auto copy = res.Instantiate("ui/login/btn.prefab");
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->isTemplate());
    EXPECT_EQ(copy->name(), "Btn(Clone)");
    auto badge = copy->GetComponent<Badge>();
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->label, "ok");
    EXPECT_EQ(copy->transform()->childCount(), 1);
    EXPECT_TRUE(res.GetPrefab("ui/login/btn.prefab")->isTemplate());
    EXPECT_EQ(res.Instantiate("ui/login/none.prefab"), nullptr);
}

TEST_F(ResMgrBundles, AnObjectUnderTwoKeysIsRegisteredOnce) {
    WriteUi();
    Boot();
    auto a = res.GetPrefab("ui/login/btn");
    auto b = res.GetPrefab("ui/login/btn.prefab");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);  // one asset, handed out under a second name
    EXPECT_TRUE(Logged("is registered already, as 'ui/login/btn'"));
    EXPECT_FALSE(LoadedSAssets::Contains<engine::GameObject>("ui/login/btn.prefab"));
    EXPECT_EQ(Refs("ui/login"), 1u);
}

TEST_F(ResMgrBundles, SpritesAreKeyedByAtlasAndSpriteNameJoined) {
    Packs(testing::kPacks);
    Manifest(nlohmann::json::object());
    const std::string sprites = R"({"sprites": [{"name": "btn", "rect": [0, 0, 2, 2]},
                                                {"name": "monbtn", "rect": [2, 0, 2, 2]}]})";
    Bundle("atlas/ui_common",
           ZipWriter().Add("ui_common.spriteatlas", sprites).Add("ui_common.png", engine::SolidPng(4, 2)));
    Bundle("atlas/ui_com", ZipWriter().Add("ui_com.spriteatlas", sprites).Add("ui_com.png", engine::SolidPng(4, 2)));
    Boot();
    auto btn = res.GetSprite("atlas/ui_common", "btn");
    ASSERT_TRUE(btn);
    EXPECT_TRUE(LoadedSAssets::Contains<engine::Sprite>("atlas/ui_commonbtn"));
    EXPECT_EQ(Refs("atlas/ui_common"), 2u);  // the atlas and the sprite
    // ui_com + monbtn spells the same key: the registered sprite answers.
    EXPECT_EQ(res.GetSprite("atlas/ui_com", "monbtn"), btn);
    EXPECT_FALSE(Open("atlas/ui_com"));
    EXPECT_EQ(Refs("atlas/ui_common"), 3u);

    EXPECT_EQ(res.GetSprite("atlas/ui_common", "nothing"), nullptr);
    EXPECT_TRUE(Logged("sprite is nil , atlasName---atlas/ui_commonspriteName----nothing"));
    EXPECT_EQ(res.GetSprite("atlas/none", "btn"), nullptr);
    EXPECT_TRUE(Logged("atlas is nil , atlasName---atlas/nonespriteName----btn"));
    // Atlas bundles close their files after a while.
    EXPECT_TRUE(res.bundleSelfReleaseMap.contains("atlas/ui_common"));
}

TEST_F(ResMgrBundles, DynamicResourcesAreAlwaysLookedForInTheDocumentRoot) {
    Packs(testing::kPacks);
    Manifest(nlohmann::json::object());
    DocBundle("dynamicres/hero/skin", ZipWriter().Add("b.mat", R"({"shader": "Hero"})"));
    DocBundle("ui/docs", ZipWriter().Add("x.txt", "x"));
    Boot();
    ASSERT_FALSE(KResourceModule::UseDocFiles);
    ReleaseClock::currentTimer = 3.0f;
    auto material = res.GetMaterial("dynamicres/hero/skin/b.mat");
    ASSERT_TRUE(material);
    EXPECT_EQ(material->shader(), "Hero");
    EXPECT_FLOAT_EQ(res.bundleSelfReleaseMap.at("dynamicres/hero/skin"), 23.0f);
    // Other bundles follow the search strategy.
    EXPECT_EQ(res.GetText("ui/docs/x.txt"), std::nullopt);
    EXPECT_TRUE(Logged("LoadBundleFromFile failed, file not exists!, relPath: ui/docs"));
    EXPECT_TRUE(Logged("GetAsset: the bundle is missing\nbundle: ui/docs\nname: ui/docs/x.txt"));
}

TEST_F(ResMgrBundles, LoadRoutinesLoadInTheirFirstStep) {
    WriteUi();
    Boot();
    auto host = engine::GameObject::Create("host")->AddComponent<Host>();
    auto prefab = host->StartCoroutine(res.LoadPrefab("ui/login/btn.prefab"));
    auto material = host->StartCoroutine(res.LoadMaterial("ui/login/panel.mat"));
    EXPECT_FALSE(prefab.running());
    EXPECT_FALSE(material.running());
    EXPECT_TRUE(LoadedSAssets::Contains<engine::GameObject>("ui/login/btn.prefab"));
    EXPECT_TRUE(LoadedSAssets::Contains<engine::Material>("ui/login/panel.mat"));
}

TEST_F(ResMgrBundles, LanguageTextsAreParsedAndBadOnesKeepTheOld) {
    Packs(testing::kPacks);
    Manifest(nlohmann::json::object());
    Bundle("i18n/i18n_en", ZipWriter().Add("i18n_en.xml", R"(<resources><string name="ok">OK</string></resources>)"));
    Bundle("i18n/i18n_fr", ZipWriter().Add("i18n_fr.xml", "<resources><string>"));
    Boot();
    EXPECT_EQ(ResMgr::LanguageXml(), nullptr);
    res.SetLanguage("en");
    auto xml = ResMgr::LanguageXml();
    ASSERT_TRUE(xml);
    EXPECT_STREQ(xml->child("resources").find_child_by_attribute("string", "name", "ok").text().get(), "OK");
    // Installed as the UI toolkit's strings: what a text with the key "ok" shows when built.
    ASSERT_TRUE(ui::Translations::Find("ok"));
    EXPECT_EQ(*ui::Translations::Find("ok"), "OK");
    res.SetLanguage("fr");
    EXPECT_TRUE(Logged("ChangeLanguage: the language text i18n/i18n_fr is not XML"));
    res.ChangeLanguage("i18n/i18n_de");
    EXPECT_TRUE(Logged("ChangeLanguage: no language text i18n/i18n_de"));
    EXPECT_EQ(ResMgr::LanguageXml(), xml);
    EXPECT_EQ(*ui::Translations::Find("ok"), "OK");  // the texts of the one before stay
}

TEST_F(ResMgrBundles, TheEditorReadsThePackConfigurationAndBundlesFromTheProject) {
    const auto project = root / "project";
    Put(project / "Assets/BundleResources/confs/bundle.txt", testing::kPacks);
    Put(content / BundleFile("ui/login"), BundleBytes("ui/login", ZipWriter().Add("a.txt", "from the project")));
    KResourceModule::SetEditorProject(project.string(), "Android");
    engine::Platform::Set(engine::RuntimePlatform::LinuxEditor);
    engine::Platform::SetInAppPath(content.string());
    KResourceModule::Instance(false);
    ASSERT_TRUE(ResMgr::IsReadDirect());
    ResMgr::PreloadManifest();  // nothing to do when reading directly
    EXPECT_EQ(ResMgr::GetManifest(), nullptr);
    EXPECT_EQ(ResMgr::GetBundleName("ui/login/a.txt"), "ui/login");
    EXPECT_EQ(res.GetText("ui/login/a.txt"), "from the project");
}

// Bad input: clear lines, neutral results, and no count or entry left behind.
class ResMgrBadInput : public BundleContentTest {};

TEST_F(ResMgrBadInput, BrokenBundleFilesGiveNullAndLeaveNoTrace) {
    Packs(testing::kPacks);
    Manifest(nlohmann::json::object());
    const std::string good = BundleBytes("ui/bad", ZipWriter().Add("x.txt", "fine"));
    struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"not a zip", Util::NameBytes("ui/bad") + std::string(200, 'z')},
        {"prefix one byte too long", Util::NameBytes("ui/bad") + "x" + ZipWriter().Add("x.txt", "fine").Zip()},
        {"empty", ""},
    };
    Boot();
    for (const auto& c : cases) {
        InApp(BundleFile("ui/bad"), c.bytes);
        lines.clear();
        EXPECT_EQ(res.GetText("ui/bad/x.txt"), std::nullopt) << c.name;
        EXPECT_TRUE(Logged("LoadBundleFromFile failed, not a bundle at its name offset, relPath: ui/bad")) << c.name;
        EXPECT_TRUE(Logged("GetAsset: the bundle is missing")) << c.name;
        EXPECT_FALSE(HasRecord("ui/bad")) << c.name;
        EXPECT_FALSE(ResMgr::GetLoadedBundlesDic().contains("ui/bad")) << c.name;
    }
    InApp(BundleFile("ui/bad"), good);
    EXPECT_EQ(res.GetText("ui/bad/x.txt"), "fine");
    EXPECT_EQ(Refs("ui/bad"), 1u);
}

TEST_F(ResMgrBadInput, AMissingDependencyIsNotCounted) {
    Packs(testing::kPacks);
    Manifest({{"ui/login", {"ui/gone", "ui/common"}}, {"ui/common", nlohmann::json::array()}});
    Bundle("ui/common", ZipWriter().Add("icon.png", engine::SolidPng(1, 1)));
    Bundle("ui/login", ZipWriter().Add("a.txt", "a"));
    Boot();
    EXPECT_EQ(res.GetText("ui/login/a.txt"), "a");
    EXPECT_TRUE(Logged("LoadBundleFromFile failed, file not exists!, relPath: ui/gone"));
    EXPECT_THAT(ResMgr::GetHeldDependencies().at("ui/login"), ElementsAre("ui/common"));
    EXPECT_FALSE(HasRecord("ui/gone"));
    ASSERT_TRUE(res.Release(LoadedSAssets::Entry<engine::TextAsset>("ui/login/a.txt")->Object));
    EXPECT_FALSE(Open("ui/login"));
    EXPECT_FALSE(Open("ui/common"));
    EXPECT_TRUE(ResMgr::GetBundleRefs().empty());
}

TEST_F(ResMgrBadInput, APackConfigurationThatIsNotJsonFallsBackToTheDefault) {
    Packs("{ not json");
    Manifest(nlohmann::json::object());
    Boot();
    EXPECT_EQ(ResMgr::GetBundleName("ui/login/btn"), "Assets/BundleResources/" + Util::md5("ui/login"));
    EXPECT_TRUE(Logged("pack configuration bundle is not JSON"));
    EXPECT_TRUE(ResMgr::GetBundleSetting().empty());
}

TEST_F(ResMgrBadInput, AMissingConfigBundleFallsBackToTheDefault) {
    Manifest(nlohmann::json::object());
    Boot();
    EXPECT_EQ(ResMgr::GetBundleName("ui/login/btn"), "Assets/BundleResources/" + Util::md5("ui/login"));
    EXPECT_TRUE(Logged("pack configuration: the config bundle \"confs\" is missing"));
}

class ResMgrManifest : public BundleContentTest {};

TEST_F(ResMgrManifest, IsLoadedOnceAndAnswersDependencies) {
    Manifest({{"a", {"b"}}, {"b", {"c"}}, {"c", nlohmann::json::array()}});
    Boot();
    ASSERT_TRUE(ResMgr::GetManifest());
    EXPECT_THAT(ResMgr::GetManifest()->GetAllDependencies("a"), ElementsAre("c", "b"));
    auto manifest = ResMgr::GetManifest();
    EXPECT_NO_THROW(ResMgr::PreloadManifest());
    EXPECT_EQ(ResMgr::GetManifest(), manifest);
}

TEST_F(ResMgrManifest, ABrokenDocumentCopyIsForgottenAndThePackageOneTaken) {
    Manifest({{"a", nlohmann::json::array()}});
    // A hot update left a newer version and a damaged manifest bundle in the document root.
    Doc("version.txt", "1.0.5");
    Doc(BundleFile("Android"), "damaged");
    Doc(BundleFile("version_list"), "list");
    UseRoot(testing::RootKind::AndroidBare);
    KResourceModule::Instance(false);
    ResMgr::SetFileSearchStrategy();
    ASSERT_TRUE(KResourceModule::UseDocFiles);
    ResMgr::PreloadManifest();
    ASSERT_TRUE(ResMgr::GetManifest());
    EXPECT_FALSE(KResourceModule::UseDocFiles);
    EXPECT_EQ(Read(doc / "transfered_version.txt"), "1.0.0");
    EXPECT_EQ(Read(doc / "version.txt"), "1.0.0\n");
    EXPECT_FALSE(std::filesystem::exists(doc / BundleFile("version_list")));
}

TEST_F(ResMgrManifest, AMissingManifestBundleRaisesAfterASecondTry) {
    UseRoot(testing::RootKind::AndroidBare);
    KResourceModule::Instance(false);
    ResMgr::SetFileSearchStrategy();
    try {
        ResMgr::PreloadManifest();
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_THAT(e.what(), HasSubstr("Bundles/Android/Android"));
    }
    EXPECT_TRUE(Logged("PreloadManifest: path: Bundles/Android/Android, fullPath: , pathType: Invalid"));
    // The funnel event goes to the gate's event reports (here there is no gate to take it).
    EXPECT_TRUE(Logged("InitSdk.TrackGameEvent: event PreloadManifest not reported"));
    EXPECT_EQ(Read(doc / "transfered_version.txt"), "1.0.0");  // the status was cleared
    EXPECT_EQ(ResMgr::GetManifest(), nullptr);
}

}  // namespace
}  // namespace rook
