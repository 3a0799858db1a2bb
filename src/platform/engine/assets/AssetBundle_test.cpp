/*
 * Tests bundles from opening to unloading, on archives built by ZipWriter and opened from files,
 * from memory and from inside an app package. EveryType supplies a shared archive whose assets
 * refer to one another, so most of the lookup, caching and unloading tests can work on the same
 * content. Errors and warnings are checked by counting logged messages, and since the log builds
 * up within a test, the expected counts depend on the order of the steps.
 */
#include "platform/engine/assets/AssetBundle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "platform/engine/assets/AnimationClip.h"
#include "platform/engine/assets/AudioClip.h"
#include "testing/BundleTest.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/assets/Material.h"
#include "platform/engine/assets/RuntimeAnimatorController.h"
#include "platform/engine/assets/Sprite.h"
#include "platform/engine/assets/SpriteAtlas.h"
#include "platform/engine/assets/TextAsset.h"
#include "platform/engine/assets/Texture2D.h"

namespace rook::engine {
namespace {

// A view made from a literal is measured up to the first zero byte, so a prefix written this way
// must not contain one.
constexpr std::string_view kPrefix = "\xa3\xe3\x3e\xca\x83\x3f";  // what the content build puts before "ui_main"

// One entry of every asset type, some in folders, as the content build lays them out.
ZipWriter EveryType() {
    // Thirteen of the fifteen entries are assets: "readme" has no extension and "notes.docx" none
    // that is known. Tests depend on the names and the order: "common" exists as an atlas and as
    // an image with the atlas first, "red" and "star" use "icon", and "hero" uses "run". A change
    // here shifts the counts expected below.
    ZipWriter z;
    z.Add("ui/btn.prefab", R"({"name": "Btn"})")
        .Add("ui/icon.png", SolidPng(4, 2))
        .Add("ui/bg.jpg", EncodeImage(8, 8, std::vector<Color32>(64, {0, 0, 255, 255}), true))
        .Add("red.mat", R"({"shader": "UI/Default", "textures": {"_MainTex": "icon"}})")
        .Add("common.spriteatlas", R"({"sprites": [{"name": "ok", "rect": [0, 0, 2, 2]}]})")
        .Add("common.png", SolidPng(4, 4))
        .Add("star.sprite", R"({"texture": "icon", "rect": [0, 0, 2, 2]})")
        .Add("Texts/Tips.txt", "\xEF\xBB\xBFhello")
        .Add("proto.bytes", std::string("\0\1\2", 3), true)
        .Add("click.wav", Wav(1, 22050, 11025))
        .Add("bgm.ogg", Ogg(2, 44100, 88200))
        .Add("run.anim", R"({"length": 0.5, "loop": true})")
        .Add("hero.controller", R"({"defaultState": "run", "states": [{"name": "run", "clip": "run"}]})")
        .Add("readme", "not an asset")
        .Add("notes.docx", "not an asset either");
    return z;
}

using AssetBundleTest = BundleTest;

TEST_F(AssetBundleTest, OpensAtItsOffsetNamedByTheArchiveComment) {
    EveryType().Comment("ui/main").Write(dir / "withComment", kPrefix);
    EveryType().Write(dir / "plain.bundle", kPrefix);

    auto named = AssetBundle::LoadFromFile(dir / "withComment", kPrefix.size());
    auto plain = AssetBundle::LoadFromFile(dir / "plain.bundle", kPrefix.size());

    ASSERT_TRUE(IsAlive(named));
    ASSERT_TRUE(IsAlive(plain));
    EXPECT_EQ(named->name(), "ui/main");
    // Without an archive comment the name falls back to the file name, extension included.
    EXPECT_EQ(plain->name(), "plain.bundle");
    auto names = plain->GetAllAssetNames();
    EXPECT_EQ(names.size(), 13u);
    EXPECT_EQ(names.front(), "ui/btn.prefab");
    // Paths are listed in lower case, although the entry was stored as "Texts/Tips.txt".
    EXPECT_NE(std::find(names.begin(), names.end(), "texts/tips.txt"), names.end());
    // The list keeps the order of loading, and these are the very handles that were returned.
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles(), (std::vector{named, plain}));
    EXPECT_TRUE(Logged(LogType::Error).empty());
}

TEST_F(AssetBundleTest, RefusesWhatIsNotABundleAtThatOffset) {
    // The prefix is three bytes long, so 3 is the one right offset; the cases miss it by one
    // either way, or keep it and damage the bytes.
    const std::string good = ZipWriter().Add("a.txt", "a").Bundle("abc");
    struct Case {
        const char* label;
        std::string bytes;
        std::uint64_t offset;
        const char* says;
    };
    const Case cases[] = {
        {"offset short of the prefix", good, 2, "Not a zip archive"},
        {"offset past the prefix", good, 4, "inconsistent"},
        {"no offset for a prefixed file", good, 0, "Not a zip archive"},
        {"truncated", good.substr(0, good.size() - 8), 3, "Not a zip archive"},
        {"cut in the middle", good.substr(0, good.size() / 2), 3, "Not a zip archive"},
        {"not a zip", "abc just some text, long enough to look for a directory", 3, "Not a zip archive"},
        {"offset beyond the end", good, 1000, "leaves nothing"},
        {"empty", "", 0, "leaves nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir / c.label;
        WriteFile(path, c.bytes);
        // Several cases expect the same words, so the count is taken first and only the increase
        // is checked.
        const int before = CountLogged(LogType::Error, c.says);

        EXPECT_EQ(AssetBundle::LoadFromFile(path, c.offset), nullptr);
        EXPECT_EQ(AssetBundle::LoadFromMemory(c.bytes, c.offset), nullptr);

        // Only the file variant names a path in its message. Each label makes a path of its own,
        // so exactly one message can match.
        EXPECT_EQ(CountLogged(LogType::Error, "'" + path + "' at offset " + std::to_string(c.offset)), 1);
        // Two more than before: one from the file and one from memory.
        EXPECT_EQ(CountLogged(LogType::Error, c.says), before + 2) << Logged(LogType::Error).back();
    }
    EXPECT_EQ(AssetBundle::LoadFromFile(dir / "missing", 0), nullptr);
    EXPECT_EQ(CountLogged(LogType::Error, "there is no file"), 1);
    // A refused archive must not leave a bundle behind in the list.
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetBundleTest, FindsAssetsByNameAndType) {
    auto bundle = AssetBundle::LoadFromMemory(EveryType().Bundle(kPrefix), kPrefix.size());
    ASSERT_TRUE(bundle);
    struct Case {
        const char* name;
        std::string_view type;
        std::string_view gives;  // the type name of the answer, "" for null
    };
    // The rows cover the three ways to name an asset (stem, file name, path), mixed case, one name
    // shared by two types, and names that exist but not as the asked type. "ui" is only a folder
    // and finds nothing.
    const Case cases[] = {
        {"btn", GameObject::kTypeName, GameObject::kTypeName},
        {"ICON", Texture2D::kTypeName, Texture2D::kTypeName},
        {"bg", Texture2D::kTypeName, Texture2D::kTypeName},
        {"icon", Sprite::kTypeName, Sprite::kTypeName},  // an image asked for as a sprite
        {"star", Sprite::kTypeName, Sprite::kTypeName},
        {"red", Material::kTypeName, Material::kTypeName},
        {"common", SpriteAtlas::kTypeName, SpriteAtlas::kTypeName},  // one name, two types
        {"common", Texture2D::kTypeName, Texture2D::kTypeName},
        {"common", "Object", SpriteAtlas::kTypeName},  // the first in the archive
        {"tips", TextAsset::kTypeName, TextAsset::kTypeName},
        {"texts/tips.txt", TextAsset::kTypeName, TextAsset::kTypeName},
        {"Tips.TXT", TextAsset::kTypeName, TextAsset::kTypeName},
        {"proto", TextAsset::kTypeName, TextAsset::kTypeName},
        {"click", AudioClip::kTypeName, AudioClip::kTypeName},
        {"bgm", AudioClip::kTypeName, AudioClip::kTypeName},
        {"run", AnimationClip::kTypeName, AnimationClip::kTypeName},
        {"hero", RuntimeAnimatorController::kTypeName, RuntimeAnimatorController::kTypeName},
        {"tips", Texture2D::kTypeName, ""},
        {"star", Texture2D::kTypeName, ""},
        {"icon", TextAsset::kTypeName, ""},
        {"nothing", "Object", ""},
        {"readme", "Object", ""},
        {"notes", "Object", ""},
        {"ui", "Object", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " as " + std::string(c.type));
        auto asset = bundle->LoadAsset(c.name, c.type);
        if (c.gives.empty()) {
            EXPECT_EQ(asset, nullptr);
            // Contains does not look at types: "tips" is contained although it is no texture. Only
            // for "Object" does a null answer mean that the name is unknown.
            EXPECT_FALSE(bundle->Contains(c.name) && c.type == "Object");
        } else {
            ASSERT_TRUE(IsAlive(asset));
            EXPECT_EQ(asset->TypeName(), c.gives);
            EXPECT_TRUE(bundle->Contains(c.name));
        }
    }
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("tips")->text(), "hello");
    // The length is given because the data begins with a zero byte, which would otherwise end the
    // string at once.
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("proto")->bytes(), std::string("\0\1\2", 3));
    EXPECT_EQ(bundle->LoadAsset<GameObject>("btn")->name(), "Btn");
    EXPECT_EQ(bundle->LoadAsset<Texture2D>("icon")->name(), "icon");
    // 11025 samples at 22050 a second make 0.5 seconds; for "bgm", 88200 at 44100 make 2.
    EXPECT_FLOAT_EQ(bundle->LoadAsset<AudioClip>("click")->length(), 0.5f);
    EXPECT_FLOAT_EQ(bundle->LoadAsset<AudioClip>("bgm")->length(), 2.0f);
    // Compares handles, not content: a reference inside an asset must lead to the same object that
    // a direct request gives.
    EXPECT_EQ(bundle->LoadAsset<Material>("red")->mainTexture(), bundle->LoadAsset<Texture2D>("icon"));
    EXPECT_EQ(bundle->LoadAsset<SpriteAtlas>("common")->texture(), bundle->LoadAsset<Texture2D>("common"));
    EXPECT_EQ(bundle->LoadAsset<RuntimeAnimatorController>("hero")->states()[0].clip,
              bundle->LoadAsset<AnimationClip>("run"));
    // Checked before the request below, which logs an error on purpose.
    EXPECT_TRUE(Logged(LogType::Error).empty()) << Logged(LogType::Error).front();
    EXPECT_TRUE(Logged(LogType::Warning).empty()) << Logged(LogType::Warning).front();

    EXPECT_EQ(bundle->LoadAsset("icon", "Texture"), nullptr);
    EXPECT_EQ(CountLogged(LogType::Error, "no asset type is named 'Texture'"), 1);
}

TEST_F(AssetBundleTest, LoadingTwiceGivesTheSameObject) {
    EveryType().Write(dir / "b", kPrefix);
    auto bundle = AssetBundle::LoadFromFile(dir / "b", kPrefix.size());
    ASSERT_TRUE(bundle);

    auto texture = bundle->LoadAsset<Texture2D>("icon");
    EXPECT_EQ(bundle->LoadAsset<Texture2D>("ui/icon.png"), texture);
    // "Object" is resolved to the entry's own type, so this finds the texture loaded above and
    // makes no second one.
    EXPECT_EQ(bundle->LoadAsset("icon", "Object"), texture);
    // The sprite made of the image is one object too, over the same texture.
    auto sprite = bundle->LoadAsset<Sprite>("icon");
    EXPECT_EQ(bundle->LoadAsset<Sprite>("icon"), sprite);
    EXPECT_EQ(sprite->texture(), texture);
    EXPECT_EQ(sprite->rect(), (Rect{0, 0, 4, 2}));
    auto all = bundle->LoadAllAssets();
    // One object for each asset entry. The sprite made of "icon" is not among them, as its entry
    // answers as a texture here.
    EXPECT_EQ(all.size(), 13u);
    EXPECT_NE(std::find(all.begin(), all.end(), texture), all.end());
    // The images are icon, bg and common.
    EXPECT_EQ(bundle->LoadAllAssets<Texture2D>().size(), 3u);
    EXPECT_EQ(bundle->LoadAllAssets<Sprite>().size(), 4u);  // star and the three images

    // A reopened bundle makes new objects; the old ones live on while held.
    bundle->Unload(false);
    // Opening the same file and offset again works only because the first bundle has been
    // unloaded.
    auto again = AssetBundle::LoadFromFile(dir / "b", kPrefix.size());
    ASSERT_TRUE(again);
    auto fresh = again->LoadAsset<Texture2D>("icon");
    // `texture` is still held here, so the new object cannot happen to sit at the old address.
    EXPECT_NE(fresh, texture);
    EXPECT_TRUE(IsAlive(texture));
}

TEST_F(AssetBundleTest, UnloadDestroysTheBundleAndWithObjectsWhatCameFromIt) {
    for (bool withObjects : {false, true}) {
        SCOPED_TRACE(withObjects ? "Unload(true)" : "Unload(false)");
        auto bundle = AssetBundle::LoadFromMemory(EveryType().Bundle(""));
        ASSERT_TRUE(bundle);
        auto prefab = bundle->LoadAsset<GameObject>("btn");
        auto clone = GameObject::Instantiate(prefab);
        auto material = bundle->LoadAsset<Material>("red");
        auto texture = material->mainTexture();
        auto atlas = bundle->LoadAsset<SpriteAtlas>("common");
        // This sprite is never loaded from the bundle by name; it comes from the atlas and has to
        // go when the atlas does.
        auto atlasSprite = atlas->GetSprite("ok");
        auto text = bundle->LoadAsset<TextAsset>("tips");
        // Made outside the bundle, so it is not among the objects that Unload destroys.
        auto copy = std::make_shared<Material>(*material);

        bundle->Unload(withObjects);

        EXPECT_TRUE(bundle->destroyed());
        // An unloaded bundle throws when used, rather than giving null as it does for a missing
        // asset.
        EXPECT_THROW(bundle->LoadAsset("tips"), MissingReferenceError);
        EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
        for (const std::shared_ptr<Object>& o :
             std::initializer_list<std::shared_ptr<Object>>{prefab, material, texture, atlas, atlasSprite, text}) {
            EXPECT_EQ(IsAlive(o), !withObjects) << o->Describe();
        }
        // Scene objects made from a template, and copies, belong to nobody's bundle.
        EXPECT_TRUE(IsAlive(clone));
        EXPECT_TRUE(IsAlive(copy));
        // The copy survives but still refers to the bundle's own texture, so whether that is alive
        // depends on how the bundle was unloaded.
        EXPECT_EQ(IsAlive(copy->mainTexture()), !withObjects);
        bundle->Unload(true);  // ignored
    }
}

TEST_F(AssetBundleTest, UnloadAllUnloadsEveryBundle) {
    auto a = ZipWriter().Add("a.txt", "a").Load();
    auto b = ZipWriter().Add("b.txt", "b").Load();
    auto textA = a->LoadAsset<TextAsset>("a");
    auto textB = b->LoadAsset<TextAsset>("b");
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles(), (std::vector{a, b}));

    AssetBundle::UnloadAllAssetBundles(false);
    EXPECT_TRUE(a->destroyed());
    EXPECT_TRUE(b->destroyed());
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    // The text is still readable because the test holds it and its bundle was unloaded without its
    // objects.
    EXPECT_EQ(textA->text(), "a");

    auto c = ZipWriter().Add("c.txt", "c").Load();
    auto textC = c->LoadAsset<TextAsset>("c");
    AssetBundle::UnloadAllAssetBundles(true);
    EXPECT_TRUE(c->destroyed());
    EXPECT_TRUE(textC->destroyed());
    // textB comes from a bundle that was unloaded earlier and has let go of its objects, so the
    // later call with true does not reach it.
    EXPECT_TRUE(IsAlive(textB));
}

TEST_F(AssetBundleTest, ABundleLoadsOnceUntilUnloaded) {
    ZipWriter().Add("a.txt", "a").Write(dir / "a", "xy");
    auto first = AssetBundle::LoadFromFile(dir / "a", 2);
    ASSERT_TRUE(first);

    // The same file spelled with an extra "." in its path; it is recognised because sources are
    // compared, not the paths as given.
    EXPECT_EQ(AssetBundle::LoadFromFile((dir.path() / "." / "a").string(), 2), nullptr);
    EXPECT_EQ(CountLogged(LogType::Error, "is loaded already"), 1);

    // Reaches Unload through DestroyNow, which also takes the bundle off the list, so the file can
    // be opened again.
    Object::DestroyImmediate(first);  // the same as Unload(false)
    EXPECT_TRUE(first->destroyed());
    EXPECT_TRUE(IsAlive(AssetBundle::LoadFromFile(dir / "a", 2)));
}

TEST_F(AssetBundleTest, OpensFromInsideTheAppPackage) {
    const std::string bundle = EveryType().Comment("ui/main").Bundle(kPrefix);
    // The bundle is itself a zip inside the package's zip, once stored as it is and once
    // compressed; both must open with the same offset, counted from the start of the entry.
    for (bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "stored entry" : "deflated entry");
        const std::string package = dir / (stored ? "stored.apk" : "deflated.apk");
        ZipWriter().Add("assets/version.txt", "1.0.0").Add("assets/Bundles/Android/x", bundle, stored).Write(package);

        // The same place is given as a plain path and as a jar address.
        for (const std::string& path :
             {package + "!/assets/Bundles/Android/x", "jar:file://" + package + "!/assets/Bundles/Android/x"}) {
            auto b = AssetBundle::LoadFromFile(path, kPrefix.size());
            ASSERT_TRUE(IsAlive(b)) << path;
            EXPECT_EQ(b->name(), "ui/main");
            EXPECT_EQ(b->LoadAsset<Texture2D>("bg")->width(), 8);
            EXPECT_EQ(b->LoadAsset<TextAsset>("tips")->text(), "hello");
            // Lets the next path open without meeting a bundle that is loaded already.
            b->Unload(true);
        }
        // One byte too far fails inside a package just as it does in a plain file.
        EXPECT_EQ(AssetBundle::LoadFromFile(package + "!/assets/Bundles/Android/x", kPrefix.size() + 1), nullptr);
        EXPECT_EQ(AssetBundle::LoadFromFile(package + "!/assets/Bundles/Android/y", kPrefix.size()), nullptr);
        // The log covers both rounds, so the count is 1 after the stored package and 2 after the
        // deflated one.
        EXPECT_EQ(CountLogged(LogType::Error, "has no entry 'assets/Bundles/Android/y'"), stored ? 1 : 2);
    }
    EXPECT_EQ(CountLogged(LogType::Error, "inconsistent"), 2);
}

TEST_F(AssetBundleTest, OpensFromAFolderStandingInForThePackage) {
    // During development the package may be an unpacked folder, or the content of "assets/".
    ZipWriter().Add("a.txt", "unpacked").Write(dir / "unpacked/assets/Bundles/Android/x", kPrefix);
    // This folder has no "assets" level, yet the path asked for below contains it.
    ZipWriter().Add("a.txt", "content").Write(dir / "content/Bundles/Android/x", kPrefix);
    // Each folder's name is also the text stored in its bundle, so the check on the text shows
    // which of the two was opened.
    for (const char* folder : {"unpacked", "content"}) {
        auto b = AssetBundle::LoadFromFile(dir / folder + "!/assets/Bundles/Android/x", kPrefix.size());
        ASSERT_TRUE(b) << folder;
        EXPECT_EQ(b->LoadAsset<TextAsset>("a")->text(), folder);
    }
    EXPECT_EQ(AssetBundle::LoadFromFile(dir / "content" + "!/assets/Bundles/Android/y", kPrefix.size()), nullptr);
    EXPECT_EQ(CountLogged(LogType::Error, "there is no file"), 1);
}

TEST_F(AssetBundleTest, UnzipListsTheAssetsOnceThePrefixIsSkipped) {
    EveryType().Write(dir / "ui_main.bundle", kPrefix);
    // tail counts bytes from 1, so the prefix length plus one is the first byte of the archive.
    // The commands are joined by &&, so a failure in any of them gives an exit status other than
    // zero.
    const std::string command = "cd '" + dir.path().string() + "' && tail -c +" + std::to_string(kPrefix.size() + 1) +
                                " ui_main.bundle > x.zip && unzip -l x.zip";
    std::string listing;
    // If the shell cannot be started the listing stays empty, and the checks below fail instead of
    // being skipped.
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) listing.append(buffer, n);
        EXPECT_EQ(pclose(p), 0) << listing;
    }
    // unzip shows the names as stored, so "Texts/Tips.txt" keeps its capitals here, unlike in
    // GetAllAssetNames.
    for (const char* entry :
         {"ui/btn.prefab", "ui/icon.png", "red.mat", "common.spriteatlas", "Texts/Tips.txt", "bgm.ogg"}) {
        EXPECT_NE(listing.find(entry), std::string::npos) << entry << " missing from:\n" << listing;
    }
}

TEST_F(AssetBundleTest, DamagedAssetsGiveNullAndAnErrorWhileTheRestLoads) {
    const std::string payload(64, 'P');
    // The third argument stores the payload uncompressed, so that it can be found and altered in
    // the finished bytes.
    std::string bytes = ZipWriter()
                            .Add("broken.txt", payload, true)
                            .Add("fine.txt", "fine")
                            .Add("bad.png", "not an image")
                            .Add("bad.mat", "{ not json")
                            .Add("bad.wav", "RIFF")
                            .Add("orphan.sprite", R"({"texture": "nowhere"})")
                            .Bundle("");
    // Changes one byte within the 64 of the payload. The sizes and the directory still hold, so
    // the bundle opens and the damage shows only when the entry is read.
    bytes[bytes.find(payload) + 10] = 'Q';  // the stored data no longer matches its checksum
    auto bundle = AssetBundle::LoadFromMemory(bytes);
    ASSERT_TRUE(bundle);

    struct Case {
        const char* name;
        const char* says;
    };
    // Three entries share the stem "bad", so they are asked for by file name; "bad" alone would
    // give the first of them each time.
    for (const Case& c :
         {Case{"broken", "damaged"}, Case{"bad.png", "not a PNG, JPEG or TGA"}, Case{"bad.mat", "not valid JSON"},
          Case{"bad.wav", "not a WAV file"}, Case{"orphan", "'nowhere' is in none of the loaded bundles"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bundle->LoadAsset(c.name), nullptr);
        EXPECT_EQ(CountLogged(LogType::Error, c.says), 1);
    }
    // One closing error for each of the five. The texture that "orphan" names is not found at all,
    // so no load of it fails and nothing is added.
    EXPECT_EQ(CountLogged(LogType::Error, "could not be loaded as"), 5);
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("fine")->text(), "fine");
}

TEST_F(AssetBundleTest, ReferencesLookInTheOwnBundleFirstThenInTheOthers) {
    // Both bundles have an "icon", and this one is loaded first, so the test would notice if
    // references followed the order of loading instead of preferring their own bundle.
    auto shared = ZipWriter().Add("atlas_tex.png", SolidPng(2, 2)).Add("icon.png", SolidPng(1, 1)).Load();
    auto ui = ZipWriter()
                  .Add("icon.png", SolidPng(3, 3))
                  .Add("a.mat", R"({"textures": {"_MainTex": "icon", "_Mask": "atlas_tex"}})")
                  .Load();
    auto material = ui->LoadAsset<Material>("a");
    ASSERT_TRUE(material);
    EXPECT_EQ(material->mainTexture(), ui->LoadAsset<Texture2D>("icon"));
    // The reference was answered from the other bundle's cache, so asking that bundle directly
    // gives the same object.
    EXPECT_EQ(material->GetTexture("_Mask"), shared->LoadAsset<Texture2D>("atlas_tex"));

    // What a dependency hands out is its own: unloading it destroys the texture, not the material.
    shared->Unload(true);
    EXPECT_TRUE(IsAlive(material));
    EXPECT_FALSE(IsAlive(material->GetTexture("_Mask")));
}

TEST_F(AssetBundleTest, TwoAssetsOfOneNameAndTypeAreReportedAndTheFirstWins) {
    auto bundle = ZipWriter()
                      .Add("a/icon.png", SolidPng(1, 1))
                      .Add("b/icon.jpg", EncodeImage(2, 2, std::vector<Color32>(4), true))
                      .Load();
    // The warning comes while the bundle is being indexed, before anything is loaded from it.
    EXPECT_EQ(CountLogged(LogType::Warning, "'a/icon.png' and 'b/icon.jpg' are both a Texture2D named 'icon'"), 1);
    EXPECT_EQ(bundle->LoadAsset<Texture2D>("icon")->width(), 1);
    // The second image loses only the short name; its full path still leads to it. The widths 1
    // and 2 tell the two apart.
    EXPECT_EQ(bundle->LoadAsset<Texture2D>("b/icon.jpg")->width(), 2);
}

}  // namespace
}  // namespace rook::engine
