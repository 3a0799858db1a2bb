/*
 * Checks what Lua scripts get when they call the resource classes, against real bundles built for
 * each test. The fixture lays out the packs, manifest and bundles, boots, and then the tests drive
 * everything through one Lua environment: Run executes a chunk and leaves its results in Lua
 * globals, Eval reads them back as C++ values, and ErrorOf captures a refusal. Many results are
 * then compared with the native side, through calls such as Refs and LoadedSAssets::Contains, to
 * show that both sides look at the same books. A table of member names drives one broad test of
 * reachability; the others each follow one area of behavior. Some of the state is static and
 * outlives a test, so it is reset explicitly.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "lua/bind/LuaEnv.h"
#include "lua/bind/LuaError.h"
#include "platform/engine/assets/Material.h"
#include "platform/engine/assets/SpriteAtlas.h"
#include "platform/engine/assets/TextAsset.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/device/Screen.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Engine.h"
#include "resources/BundleConfig.h"
#include "resources/LoadedSAssets.h"
#include "testing/BundleContentTest.h"

namespace rook {
namespace {

using engine::ZipWriter;

// ResMgr, BundleConfig and BundleSetting as scripts see them, over real bundles: ui/login
// (which needs ui/common) and the atlas atlas/ui_common, in an Android package.
class LuaBundles : public testing::BundleContentTest {
protected:
    // The base fixture is set up first, then the packs, manifest and bundle files are written, and
    // Boot comes last. The counts and names expected by the tests (four pack settings, ui/common
    // held for ui/login) follow from the content laid out here, so a change here means changing
    // those numbers too.
    void SetUp() override {
        BundleContentTest::SetUp();
        Packs(testing::kPacks);
        // Maps each bundle to the list of bundles it needs. The empty list is spelled
        // json::array() because empty braces would make a JSON null instead of a list.
        Manifest({{"ui/login", {"ui/common"}}, {"ui/common", nlohmann::json::array()}});
        Bundle("ui/common", ZipWriter().Add("icon.png", engine::SolidPng(4, 2)));
        Bundle("ui/login", ZipWriter()
                               .Add("btn.prefab", R"({"name": "Btn"})")
                               .Add("panel.mat", R"({"shader": "UI/Default"})")
                               .Add("notes.txt", "hello"));
        // The sprite's rectangle covers the 2x2 corner at the origin of the 4x2 image packed next
        // to it, so it lies within the texture.
        const std::string sprites = R"({"sprites": [{"name": "btn", "rect": [0, 0, 2, 2]}]})";
        Bundle("atlas/ui_common",
               ZipWriter().Add("ui_common.spriteatlas", sprites).Add("ui_common.png", engine::SolidPng(4, 2)));
        Boot();
        res.temp = nullptr;  // the one instance keeps the last shot across tests
    }
    // The screenshot is let go before the base fixture takes its environment down, so the instance
    // does not carry a texture of this test beyond it.
    void TearDown() override {
        res.temp = nullptr;
        BundleContentTest::TearDown();
    }
    // A Lua error is not caught here: it leaves as an exception and fails the test. Chunks that
    // are meant to fail go through ErrorOf instead.
    void Run(const std::string& chunk) { env.DoString(chunk); }
    template <class T>
    T Eval(const std::string& expression) {
        // The text is prefixed with "return", so it has to be an expression and not a statement.
        // Only the first returned value is used; As<T> turns it into the C++ type the caller
        // names.
        return env.DoString("return " + expression)[0].As<T>();
    }
    // The Lua error `chunk` raises; "" when it runs through.
    std::string ErrorOf(const std::string& chunk) {
        // Only a LuaError becomes text. Any other exception passes through and fails the test, so
        // it cannot be mistaken for a refusal by the binding.
        try {
            env.DoString(chunk);
        } catch (const lua::LuaError& e) {
            return e.what();
        }
        return "";
    }
    // googletest builds a new fixture object for each test, so Lua globals last from one Run to
    // the next within a test but never reach another test. As a member it is destroyed after
    // TearDown has run.
    lua::LuaEnv env;
};

// How scripts reach a member: a class-level operation ('.'), an instance operation (':'), a
// field or property of the instance, or one of the class.
enum class Kind { Function, Method, Field, StaticField };

// One row of the table below. The strings are pasted into Lua source as they stand, so they must
// match the script-side names exactly, odd spellings included.
struct Member {
    const char* cls;
    const char* name;
    Kind kind;
    bool writable = false;  // fields: whether a script may set it
};

// Every member of the three classes, with its kind. Operations are told apart by the name a
// wrong call is refused under: 'ResMgr.X' for a class-level one, 'ResMgr:X' for a method
// (the self check comes first, so nothing runs).
const Member kMembers[] = {
    {"ResMgr", "Instance", Kind::StaticField},
    {"ResMgr", "SetFileSearchStrategy", Kind::Function},
    {"ResMgr", "IsBiggerThan", Kind::Function},
    {"ResMgr", "GetLocalVersion", Kind::Function},
    {"ResMgr", "GetPackageVersion", Kind::Function},
    {"ResMgr", "GetLocalStage", Kind::Function},
    {"ResMgr", "GetPackageStage", Kind::Function},
    {"ResMgr", "IsReadDirect", Kind::Function},
    {"ResMgr", "LoadFileBytes", Kind::Function},
    {"ResMgr", "LoadInAppFileBytes", Kind::Function},
    {"ResMgr", "LoadAndUnzipFile", Kind::Function},
    {"ResMgr", "LoadAndUnzipInAppFile", Kind::Function},
    {"ResMgr", "CopyFile", Kind::Function},
    {"ResMgr", "WriteDocFile", Kind::Function},
    {"ResMgr", "GetSteamingAssetPath", Kind::Function},
    {"ResMgr", "PreloadManifest", Kind::Function},
    {"ResMgr", "GetConfBundle", Kind::Function},
    {"ResMgr", "GetBundleSetting", Kind::Function},
    {"ResMgr", "GetBundlePackStrategy", Kind::Function},
    {"ResMgr", "LoadBundleFromFile", Kind::Function},
    {"ResMgr", "LoadBundleSync", Kind::Function},
    {"ResMgr", "GetBundleName", Kind::Function},
    {"ResMgr", "GetAssetName", Kind::Function},
    {"ResMgr", "pathToAbName", Kind::Function},
    {"ResMgr", "GetLoadedBundlesDic", Kind::Function},
    {"ResMgr", "GetRelPathBundle", Kind::Function},
    {"ResMgr", "GetRelPathBundleLoaded", Kind::Function},
    {"ResMgr", "GetHeldDependencies", Kind::Function},
    {"ResMgr", "GetManifest", Kind::Function},
    {"ResMgr", "LanguageXml", Kind::Function},
    {"ResMgr", "DownloadImage", Kind::Method},
    {"ResMgr", "GetImage", Kind::Method},
    {"ResMgr", "urlTextureList", Kind::StaticField},
    {"ResMgr", "GetAsset", Kind::Method},
    {"ResMgr", "GetPrefab", Kind::Method},
    {"ResMgr", "Instantiate", Kind::Method},
    {"ResMgr", "GetMaterial", Kind::Method},
    {"ResMgr", "GetTexture2D", Kind::Method},
    {"ResMgr", "LoadTextureSync", Kind::Method},
    {"ResMgr", "GetSingleSprite", Kind::Method},
    {"ResMgr", "LoadSpriteAtlasSync", Kind::Method},
    {"ResMgr", "GetAnimatorController", Kind::Method},
    {"ResMgr", "GetAudioClip", Kind::Method},
    {"ResMgr", "GetText", Kind::Method},
    {"ResMgr", "LoadBytesFromBundle", Kind::Method},
    {"ResMgr", "LoadPrefab", Kind::Method},
    {"ResMgr", "LoadMaterial", Kind::Method},
    {"ResMgr", "LoadSpriteAtlas", Kind::Method},
    {"ResMgr", "GetSprite", Kind::Method},
    {"ResMgr", "SetLanguage", Kind::Method},
    {"ResMgr", "ChangeLanguage", Kind::Method},
    {"ResMgr", "GetTexture2DByFullPath", Kind::Method},
    {"ResMgr", "ScreenShootToTex2d", Kind::Method},
    {"ResMgr", "GetScreenShot", Kind::Method},
    {"ResMgr", "GetLinkMultiplePath", Kind::Method},
    {"ResMgr", "width", Kind::Field, true},
    {"ResMgr", "height", Kind::Field, true},
    {"ResMgr", "temp", Kind::Field, true},
    {"ResMgr", "pbFile", Kind::StaticField, true},
    {"ResMgr", "GetLuaFile", Kind::Function},
    {"ResMgr", "UpdateNet", Kind::Method},
    {"ResMgr", "doPreloadLua", Kind::Function},
    {"ResMgr", "loadLuaZip", Kind::Function},
    {"ResMgr", "loadLuaZipBytes", Kind::Function},
    {"ResMgr", "GetPbFile", Kind::Function},
    {"ResMgr", "Release", Kind::Method},
    {"ResMgr", "ReleaseTexture2D", Kind::Method},
    {"ResMgr", "ReleaseGameObject", Kind::Method},
    {"ResMgr", "ReleaseMaterial", Kind::Method},
    {"ResMgr", "ReleaseSpriteAtlas", Kind::Method},
    {"ResMgr", "ReleaseSprite", Kind::Method},
    {"ResMgr", "ReleaseTextAsset", Kind::Method},
    {"ResMgr", "ReleaseAudioClip", Kind::Method},
    {"ResMgr", "ReleaseAnimation", Kind::Method},
    {"ResMgr", "ReleaseRuntimeAnimatorController", Kind::Method},
    {"ResMgr", "RetainBundle", Kind::Function},
    {"ResMgr", "ReleaseBundle", Kind::Function},
    {"ResMgr", "UnloadBundle", Kind::Function},
    {"ResMgr", "UnloadBundleByName", Kind::Function},
    {"ResMgr", "UnloadBundleSelf", Kind::Function},
    {"ResMgr", "UnloadBundleSelfReturn", Kind::Function},
    {"ResMgr", "UnloadBundleSelfByName", Kind::Function},
    {"ResMgr", "UnloadBundleSelfByNameReturn", Kind::Function},
    {"ResMgr", "UnloadBundleOnlyRes", Kind::Function},
    {"ResMgr", "UnloadBundleOnlyResByName", Kind::Function},
    {"ResMgr", "AddBundleReleaseMapByRelPath", Kind::Method},
    {"ResMgr", "AddBundleReleaseMapByName", Kind::Method},
    {"ResMgr", "RemoveBundleReleaseMapByRelPath", Kind::Method},
    {"ResMgr", "RemoveBundleReleaseMapByName", Kind::Method},
    {"ResMgr", "AddBundleSelfReleaseMapByRelPath", Kind::Method},
    {"ResMgr", "AddBundleSelfReleaseMapByName", Kind::Method},
    {"ResMgr", "RemoveBundleSelfReleaseMapByRelPath", Kind::Method},
    {"ResMgr", "RemoveBundleSelfReleaseMapByName", Kind::Method},
    {"ResMgr", "RealeaseBundleHandle", Kind::Method},
    {"ResMgr", "DisposeAll", Kind::Function},
    {"ResMgr", "bundleRefs", Kind::StaticField},
    {"ResMgr", "GetBundleRefs", Kind::Function},
    {"ResMgr", "bundleSelfReleaseMap", Kind::Field, true},
    {"ResMgr", "bundleReleaseMap", Kind::Field, true},
    {"ResMgr", "tempList", Kind::Field, true},
    {"ResMgr", "defeatIntervalTime", Kind::Field, true},
    {"BundleConfig", "BaseDir", Kind::StaticField},
    {"BundleConfig", "Default", Kind::StaticField},
    {"BundleConfig", "cachedPacks", Kind::StaticField},
    {"BundleConfig", "LuaFileMapCache", Kind::StaticField, true},
    {"BundleConfig", "Packs", Kind::Function},
    {"BundleConfig", "Reset", Kind::Function},
    {"BundleConfig", "Cached", Kind::Function},
    {"BundleConfig", "SetCached", Kind::Function},
    {"BundleConfig", "ParsePacks", Kind::Function},
    {"BundleConfig", "WritePacks", Kind::Function},
    {"BundleConfig", "ToRuntime", Kind::Function},
    {"BundleConfig", "Match", Kind::Function},
    {"BundleConfig", "BundleNameFor", Kind::Function},
    {"BundleEditor", "GetConf", Kind::Function},
    {"BundleEditor", "Packs", Kind::Function},
    {"BundleEditor", "EditorConfPath", Kind::Function},
    {"LoadedSAssets", "Contains", Kind::Function},
    {"LoadedSAssets", "Get", Kind::Function},
    {"LoadedSAssets", "Add", Kind::Function},
    {"LoadedSAssets", "Release", Kind::Function},
    {"LoadedSAssets", "UnloadAsset", Kind::Function},
    {"LoadedSAssets", "Del", Kind::Function},
    {"LoadedSAssets", "Clean", Kind::Function},
    {"LoadedSAssets", "Count", Kind::Function},
    {"BundleSetting", "Dir", Kind::Field, true},
    {"BundleSetting", "Strategy", Kind::Field, true},
    {"BundleSetting", "UsedMD5Name", Kind::Field, true},
    {"BundleSetting", "SingleNameStrip", Kind::Field, true},
    {"BundleSetting", "Ignores", Kind::Field, true},
};

// Gives the Lua expression for an object to read fields from: the shared ResMgr.Instance for
// ResMgr, and a newly constructed object for other classes, so "BundleSetting" becomes
// "BundleSetting()".
std::string InstanceOf(const std::string& cls) { return cls == "ResMgr" ? "ResMgr.Instance" : cls + "()"; }

// Goes through the table and tests each row by its kind: operations by the name in their error
// message, fields by reading them and writing their own value back. A member whose kind or
// writability changes in the binding needs its row changed as well.
TEST_F(LuaBundles, EveryMemberIsReachableWithItsKind) {
    for (const Member& m : kMembers) {
        const std::string cls = m.cls, name = m.name;
        const std::string where = cls + "." + name;
        switch (m.kind) {
            case Kind::Function:
            case Kind::Method: {
                // Must hold before the call below makes sense, since calling something that is no
                // function would raise an unrelated error. ASSERT ends the whole test here, so the
                // rows after a failing one are not checked.
                ASSERT_TRUE(Eval<bool>("type(" + where + ") == 'function'")) << where << " is no function";
                // Five tables fit no operation of these classes: a function refuses them under
                // its '.' name, a method under its ':' name, before anything runs.
                const std::string message = ErrorOf("local t = {} " + where + "(t, t, t, t, t)");
                // The closing quote is part of the search text, so a longer name cannot match a
                // shorter one: "ResMgr.UnloadBundle'" is not found in a message about
                // 'ResMgr.UnloadBundleSelf'. The call itself is written with '.' for both kinds;
                // for a method the first table then stands in the place of self.
                const std::string shown = cls + (m.kind == Kind::Function ? "." : ":") + name + "'";
                EXPECT_NE(message.find(shown), std::string::npos) << where << ": " << message;
                break;
            }
            case Kind::Field:
            case Kind::StaticField: {
                // A Field is read through an instance, a StaticField through the class table
                // itself. For BundleSetting this gives "BundleSetting().Dir", for BundleConfig
                // "BundleConfig.BaseDir".
                const std::string read = (m.kind == Kind::Field ? InstanceOf(cls) : cls) + "." + name;
                const std::string holder = m.kind == Kind::Field ? InstanceOf(cls) : cls;
                EXPECT_TRUE(Eval<bool>("type(" + read + ") ~= 'function'")) << read << " reads as a function";
                // The holder is kept in a local so that the read and the write hit the same
                // object; writing BundleSetting() twice would make two. Assigning the value just
                // read gives the setter something of the right type, nil included, so a writable
                // member accepts it and a refusal can only come from the member being read-only.
                const std::string write = "local o = " + holder + " o." + name + " = o." + name;
                if (m.writable) {
                    EXPECT_EQ(ErrorOf(write), "") << read << " cannot be set";
                    // A class table takes a script's own fields of any name; a member's
                    // setter refuses a value of the wrong kind.
                    if (m.kind == Kind::StaticField) {
                        // Reached by the writable class-level rows, pbFile and LuaFileMapCache.
                        // Without it, a misspelled name would pass the write check above, because
                        // the class table would simply store it as a new field.
                        EXPECT_NE(ErrorOf(cls + "." + name + " = {true}"), "") << read << " is no member";
                    }
                } else {
                    // A read-only member has to raise even when given its own value; silently
                    // ignoring the write would fail here.
                    EXPECT_NE(ErrorOf(write), "") << read << " can be set";
                }
                break;
            }
        }
    }
}

TEST_F(LuaBundles, PackSettingsComeFromTheConfigBundle) {
    // The names are assigned without "local" so that they become globals and the Eval calls below
    // can see them.
    Run(R"(
        conf = ResMgr.GetConfBundle()
        settings = ResMgr.GetBundleSetting()
        ui = ResMgr.GetBundlePackStrategy('ui/login/btn.prefab')
        other = ResMgr.GetBundlePackStrategy('sounds/hit.wav')
    )");
    // Asking twice must give handles that compare equal in Lua, which shows the config bundle is
    // handed out again and not opened anew.
    EXPECT_TRUE(Eval<bool>("conf == ResMgr.GetConfBundle() and conf:Contains('bundle')"));
    // The number of entries in testing::kPacks, which SetUp installs; the same four are counted
    // again through BundleConfig and BundleEditor.
    EXPECT_EQ(Eval<int>("#settings"), 4);
    EXPECT_TRUE(Eval<bool>("settings[1].Strategy == BundlePackStrategy.SubDirOrFile and not settings[1].UsedMD5Name"));
    EXPECT_EQ(Eval<std::string>("ui.Dir"), "ui");
    // A path no setting covers falls back to the default, named by the project's folder.
    EXPECT_EQ(Eval<std::string>("other.Dir"), BundleConfig::BaseDir);
    EXPECT_TRUE(Eval<bool>("other.Strategy == BundlePackStrategy.LastDir and other.UsedMD5Name"));
    // Settings are copies: a script's change reaches no later lookup.
    Run("ui.Dir = 'changed' settings[1].Dir = 'changed'");
    // Looks the same path up again after the script overwrote its own copy: the global ui now says
    // 'changed', while a new lookup still gives 'ui'.
    EXPECT_EQ(Eval<std::string>("ResMgr.GetBundlePackStrategy('ui/login/btn.prefab').Dir"), "ui");
    // The native list is checked too. Its front() is the element a script sees as settings[1],
    // because Lua lists start at 1.
    EXPECT_EQ(ResMgr::GetBundleSetting().front().Dir, "dynamicres/hero");
}

TEST_F(LuaBundles, BundleFilesOpenUncountedAndMissingOnesAreNil) {
    Run("login = ResMgr.LoadBundleFromFile('ui/login', false)");
    // Contains takes the asset's name without its extension: the entry is notes.txt, the query
    // 'notes'.
    EXPECT_TRUE(Eval<bool>("login:Contains('notes') and not login:Contains('other')"));
    // Opened outside the books: no record, not among the loaded bundles.
    EXPECT_TRUE(Eval<bool>("ResMgr.bundleRefs['ui/login'] == nil and ResMgr.GetLoadedBundlesDic()['ui/login'] == nil"));
    // The script closes the bundle by itself, since the books have no record of it whose release
    // could do so.
    Run("login:Unload(true)");
    EXPECT_TRUE(Eval<bool>("ResMgr.LoadBundleFromFile('ui/none') == nil"));
    EXPECT_TRUE(Logged("LoadBundleFromFile failed, file not exists!, relPath: ui/none"));
}

TEST_F(LuaBundles, OpenBundlesAndTheirRecordsArriveAsTables) {
    // This one load sets up all that follows: it opens ui/login, and ui/common with it because the
    // manifest lists it as needed.
    EXPECT_EQ(Eval<std::string>("ResMgr.Instance:GetText('ui/login/notes.txt')"), "hello");
    Run(R"(
        open = ResMgr.GetLoadedBundlesDic()
        refs = ResMgr.bundleRefs
    )");
    // Both ways of reaching an open bundle, the table of all and the lookup by path, must lead to
    // the same object.
    EXPECT_TRUE(Eval<bool>("open['ui/login'] == ResMgr.GetRelPathBundle('ui/login')"));
    EXPECT_TRUE(Eval<bool>("not IsNull(open['ui/common']) and ResMgr.GetRelPathBundle('ui/none') == nil"));
    EXPECT_EQ(Eval<std::string>("refs['ui/login'].RelPath"), "ui/login");
    EXPECT_EQ(Eval<int>("refs['ui/login'].RefCount"), 1);
    EXPECT_GT(Eval<int64_t>("refs['ui/login'].UsedAt"), 0);
    // The one loaded text accounts for both the count of 1 and the single entry. ui/common below
    // has a count of 1 with no entry, since it is held by another bundle and not by an asset of
    // its own.
    EXPECT_EQ(Eval<int>("#refs['ui/login'].Assets"), 1);
    EXPECT_EQ(Eval<int>("refs['ui/common'].RefCount"), 1);  // held for ui/login
    EXPECT_EQ(Eval<int>("#refs['ui/common'].Assets"), 0);
    // The tables are copies of the books: a script cannot change a count.
    EXPECT_NE(ErrorOf("refs['ui/login'].RefCount = 9"), "");
    Run("refs['ui/login'] = nil");
    // Refs asks the native side, so it still finds the count of 1 after the script has removed the
    // record from its own table.
    EXPECT_EQ(Refs("ui/login"), 1u);

    // A self-release leaves a stale entry behind; the open bundle of the path is gone.
    ResMgr::UnloadBundleSelf("ui/login");
    EXPECT_TRUE(Eval<bool>("ResMgr.GetRelPathBundle('ui/login') == nil"));
    EXPECT_TRUE(Eval<bool>("IsNull(ResMgr.GetLoadedBundlesDic()['ui/login'])"));

    // A record's entry dropped by a script leaves its registry, as a full release would.
    ASSERT_TRUE(LoadedSAssets::Contains<engine::TextAsset>("ui/login/notes.txt"));
    // The record is fetched again through ResMgr.bundleRefs because the script's refs table lost
    // its ui/login entry further up. The text is still registered here even though its bundle was
    // closed by the self-release.
    Run("ResMgr.bundleRefs['ui/login'].Assets[1]:Del()");
    EXPECT_FALSE(LoadedSAssets::Contains<engine::TextAsset>("ui/login/notes.txt"));
}

// Loads one asset each through three routines that give scripts no result, so success is read from
// the native registry instead.
TEST_F(LuaBundles, LoadRoutinesLoadAtOnce) {
    Run(R"(
        ResMgr.Instance:LoadPrefab('ui/login/btn.prefab')
        ResMgr.Instance:LoadMaterial('ui/login/panel.mat')
        ResMgr.Instance:LoadSpriteAtlas('atlas/ui_common')
    )");
    EXPECT_TRUE(LoadedSAssets::Contains<engine::GameObject>("ui/login/btn.prefab"));
    EXPECT_TRUE(LoadedSAssets::Contains<engine::Material>("ui/login/panel.mat"));
    // An atlas is registered under the path it was asked for, without a file name or extension.
    EXPECT_TRUE(LoadedSAssets::Contains<engine::SpriteAtlas>("atlas/ui_common"));
    // The prefab and the material each add one count to ui/login, 1 + 1 = 2. The atlas lives in a
    // bundle of its own and adds nothing here.
    EXPECT_EQ(Refs("ui/login"), 2u);
    // Nothing is handed back; a missing asset is only logged by the load.
    EXPECT_EQ(ErrorOf("assert(ResMgr.Instance:LoadPrefab('ui/none/x.prefab') == nil)"), "");
}

TEST_F(LuaBundles, AScreenshotIsAScreenSizeTextureAfterTheFrame) {
    // Fixed before the shot is requested so that the expected size is known. The two sides differ,
    // so a swapped width and height would show.
    engine::Screen::SetResolution(64, 32);
    Run("ResMgr.Instance:ScreenShootToTex2d()");
    // The request alone produces nothing yet. This also relies on SetUp having cleared temp,
    // because a shot kept from an earlier test would be returned here.
    EXPECT_TRUE(Eval<bool>("ResMgr.Instance:GetScreenShot() == nil"));
    // Runs one engine frame, after which the requested shot is available.
    engine::Engine::Frame();
    EXPECT_TRUE(Eval<bool>("ResMgr.Instance:GetScreenShot() == ResMgr.Instance.temp"));
    EXPECT_EQ(Eval<int>("ResMgr.Instance.temp.width"), 64);
    EXPECT_EQ(Eval<int>("ResMgr.Instance.temp.height"), 32);
    auto shot = ResMgr::Instance().GetScreenShot();
    // Stops the test when there is no texture, since the loop below dereferences the pointer.
    ASSERT_TRUE(shot);
    // Nothing in the scene: the screen's opaque black.
    for (const auto& pixel : shot->GetPixels32()) ASSERT_EQ(pixel, (engine::Color32{0, 0, 0, 255}));
}

// Follows pack settings from JSON text to the bundle name of a path, and then the caches that
// BundleConfig keeps between calls.
TEST_F(LuaBundles, BundleConfigMapsPathsForScripts) {
    EXPECT_EQ(Eval<std::string>("BundleConfig.BaseDir"), "Assets/BundleResources");
    EXPECT_TRUE(Eval<bool>("BundleConfig.Default.Dir == BundleConfig.BaseDir and BundleConfig.Default.UsedMD5Name"));
    // The packs as read, deeper folders first; the runtime settings strip the project folder.
    EXPECT_EQ(Eval<std::string>("BundleConfig.Packs()[1].Dir"), "Assets/BundleResources/dynamicres/hero");
    EXPECT_EQ(Eval<int>("#BundleConfig.cachedPacks"), 4);
    // The text uses full project paths; ToRuntime turns "Assets/BundleResources/ui" into "ui",
    // which is what lets the short path 'ui/a.png' match below.
    Run(R"(
        runtime = BundleConfig.ToRuntime(BundleConfig.ParsePacks(
            '[{"Dir": "Assets/BundleResources/ui", "Strategy": 2, "MD5": true}]'))
    )");
    EXPECT_EQ(Eval<std::string>("BundleConfig.Match(runtime, 'ui/a.png').Dir"), "ui");
    // With strategy 2, SingleFile, and MD5 on, the name is the setting's folder plus the hash of
    // the whole relative path, not just of the file name. The callback stands in for the hash,
    // which makes its input visible in the result: "ui/" + "md5(ui/a.png)".
    EXPECT_EQ(Eval<std::string>(
                  "BundleConfig.BundleNameFor(runtime, 'ui/a.png', function(p) return 'md5(' .. p .. ')' end)"),
              "ui/md5(ui/a.png)");
    // With no callback the native Util::MD5Path is used, so scripts and native code arrive at the
    // same bundle name.
    EXPECT_EQ(Eval<std::string>("BundleConfig.BundleNameFor(runtime, 'ui/a.png')"),
              "ui/" + Util::MD5Path("ui/a.png"));
    // An object where a list of packs belongs is refused, and the second argument appears in the
    // message to say which text was at fault.
    EXPECT_NE(ErrorOf("BundleConfig.ParsePacks('{}', 'mine')").find("mine"), std::string::npos);
    // Writing the settings out and parsing them again must keep the strategy.
    EXPECT_TRUE(Eval<bool>(
        "BundleConfig.ParsePacks(BundleConfig.WritePacks(runtime))[1].Strategy == BundlePackStrategy.SingleFile"));

    Run("BundleConfig.LuaFileMapCache = 'map'");
    EXPECT_EQ(BundleConfig::LuaFileMapCache(), "map");
    // Reset empties both caches: the packs read as nil from either accessor, and the Lua file map
    // set just above is gone on the native side.
    Run("BundleConfig.Reset()");
    EXPECT_TRUE(Eval<bool>("BundleConfig.cachedPacks == nil and BundleConfig.Cached() == nil"));
    EXPECT_EQ(BundleConfig::LuaFileMapCache(), std::nullopt);
    // The setting is built in Lua and handed over in a table, so this covers the way from a
    // script's list into the native cache.
    Run("local s = BundleSetting() s.Dir = 'x' BundleConfig.SetCached({s})");
    EXPECT_EQ(Eval<std::string>("BundleConfig.Cached()[1].Dir"), "x");
    // The cache is static and outlives the fixture, so the made-up 'x' setting is dropped before
    // another test runs.
    BundleConfig::Reset();
}

TEST_F(LuaBundles, TheManifestAndThePackConfigurationAsRead) {
    EXPECT_TRUE(Eval<bool>("not IsNull(ResMgr.GetManifest()) and ResMgr.GetManifest() == ResMgr.GetManifest()"));
    // The editor side keeps the project folder in Dir, unlike ResMgr.GetBundleSetting, whose first
    // entry reads "dynamicres/hero".
    EXPECT_EQ(Eval<std::string>("BundleEditor.GetConf()[1].Dir"), "Assets/BundleResources/dynamicres/hero");
    EXPECT_EQ(Eval<int>("#BundleEditor.Packs()"), 4);
    // DisposeAll also lets go of the manifest, so scripts then get a plain nil and not a dead
    // object.
    ResMgr::DisposeAll();
    EXPECT_TRUE(Eval<bool>("ResMgr.GetManifest() == nil"));
}

// The installed language's texts, by string name; a language that cannot be installed keeps
// the texts of the one before.
TEST_F(LuaBundles, LanguageTextsAreReadByName) {
    // The content build names bundles and entries in lower case; asset paths are lower-cased.
    Bundle("i18n/i18n_english", ZipWriter().Add("i18n_english.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<resources><string name="login">Log in</string><string name="welcome">Welcome, {0}!</string></resources>)"));
    // Neither element is closed, so the bundle and its entry are found but the text fails to
    // parse. This is a different failure from the missing bundle tried at the end.
    Bundle("i18n/i18n_broken", ZipWriter().Add("i18n_broken.xml", "<resources><string name='x'>"));
    // SetLanguage takes only the language's name and forms the path 'i18n/i18n_' plus that name,
    // as the log line below shows; ChangeLanguage takes the whole path.
    Run("ResMgr.Instance:SetLanguage('English')");
    EXPECT_EQ(Eval<std::string>("ResMgr.LanguageXml().login"), "Log in");
    // The placeholder {0} comes through unfilled; reading a text by name does no formatting.
    EXPECT_EQ(Eval<std::string>("ResMgr.LanguageXml().welcome"), "Welcome, {0}!");
    // A text that cannot be parsed is logged and raises no Lua error, so Run returns normally and
    // the English texts stay in use.
    Run("ResMgr.Instance:SetLanguage('Broken')");
    EXPECT_TRUE(Logged("ChangeLanguage: the language text i18n/i18n_Broken is not XML"));
    EXPECT_EQ(Eval<std::string>("ResMgr.LanguageXml().login"), "Log in");
    Run("ResMgr.Instance:ChangeLanguage('i18n/i18n_None')");
    EXPECT_TRUE(Logged("ChangeLanguage: no language text i18n/i18n_None"));
    EXPECT_EQ(Eval<std::string>("ResMgr.LanguageXml().login"), "Log in");
}

// The registry by type name for scripts, with the same books as the native side keeps.
TEST_F(LuaBundles, TheRegistryIsReachedByTypeName) {
    EXPECT_EQ(Eval<std::string>("ResMgr.Instance:GetText('ui/login/notes.txt')"), "hello");
    EXPECT_TRUE(Eval<bool>("LoadedSAssets.Contains('ui/login/notes.txt', 'TextAsset')"));
    // The type is part of the lookup: the same path under another type name is not found.
    EXPECT_FALSE(Eval<bool>("LoadedSAssets.Contains('ui/login/notes.txt', 'Texture2D')"));
    EXPECT_EQ(Eval<int>("LoadedSAssets.Count('TextAsset')"), 1);
    // Get adds a count of its own on top of the one from GetText, which makes 2 and explains the
    // two releases needed later.
    Run("notes = LoadedSAssets.Get('ui/login/notes.txt', 'TextAsset')");
    EXPECT_EQ(Refs("ui/login"), 2u);
    // A script's retain may name the entry that holds the bundle; without one it holds alone.
    Run("ResMgr.RetainBundle('x/held', ResMgr.bundleRefs['ui/login'].Assets[1]) ResMgr.RetainBundle('x/held')");
    // Both retains count, but only the first named an entry, so the record has a count of 2 and
    // one asset.
    EXPECT_EQ(Refs("x/held"), 2u);
    EXPECT_EQ(ResMgr::GetBundleRefs().at("x/held").Assets.size(), 1u);
    EXPECT_EQ(Eval<std::string>("notes.text"), "hello");
    // Release by the object's own type: two counts, two releases, then the bundle goes.
    EXPECT_TRUE(Eval<bool>("LoadedSAssets.Release(notes)"));
    EXPECT_TRUE(Eval<bool>("LoadedSAssets.Release(notes)"));
    // A third release finds nothing left to give back and answers false without raising an error.
    EXPECT_FALSE(Eval<bool>("LoadedSAssets.Release(notes)"));
    EXPECT_FALSE(HasRecord("ui/login"));

    // A script's own object joins the books of the bundle it names.
    auto note = std::make_shared<engine::TextAsset>("mine", "mine");
    // The test keeps its own shared pointer, so it can still ask whether the object was destroyed
    // after the registry has dropped it.
    env.SetGlobal("mine", note);
    Run("LoadedSAssets.Add('x/mine.txt', mine, 'x/bundle')");
    EXPECT_EQ(Refs("x/bundle"), 1u);
    // One object can be registered only once: a second path for it is refused while the first
    // entry stands.
    EXPECT_NE(ErrorOf("LoadedSAssets.Add('x/again.txt', mine)").find("is registered already"), std::string::npos);
    EXPECT_TRUE(Eval<bool>("LoadedSAssets.UnloadAsset('x/mine.txt', 'TextAsset') == mine"));
    EXPECT_FALSE(HasRecord("x/bundle"));
    EXPECT_FALSE(note->destroyed());  // forgotten, not unloaded

    // The object may be added again because UnloadAsset made the registry forget it. With no
    // bundle named, the count is booked under the asset's own path, which is why Refs is asked for
    // 'x/mine.txt' below.
    Run("LoadedSAssets.Add('x/mine.txt', mine) LoadedSAssets.Del('x/mine.txt', 'TextAsset')");
    EXPECT_TRUE(note->destroyed());  // Del unloads the object
    EXPECT_EQ(Refs("x/mine.txt"), 1u);  // and leaves the bundle's books to its release

    // The atlas has not been loaded in this test, and the result is not used: the call only has to
    // run without raising an error.
    Run("LoadedSAssets.Get('atlas/ui_common', 'SpriteAtlas')");
    Run("ResMgr.Instance:LoadSpriteAtlasSync('atlas/ui_common') LoadedSAssets.Clean('SpriteAtlas')");
    EXPECT_EQ(Eval<int>("LoadedSAssets.Count('SpriteAtlas')"), 0);
    EXPECT_NE(ErrorOf("LoadedSAssets.Count('Banana')").find("'Banana' is not a registered asset type"),
              std::string::npos);
    // A nil is refused with an error, unlike an object already released, for which the answer is
    // just false.
    EXPECT_NE(ErrorOf("LoadedSAssets.Release(nil)"), "");
}

// Sets every field of a setting from Lua and checks that each keeps its type and that a wrong type
// or an unknown name is refused.
TEST_F(LuaBundles, BundleSettingsAreValuesWithTypedFields) {
    Run(R"(
        s = BundleSetting()
        s.Dir = 'ui'
        s.Strategy = BundlePackStrategy.SingleFile
        s.UsedMD5Name = true
        s.SingleNameStrip = '_x'
        s.Ignores = {'a', 'b'}
    )");
    // Strategy reads back as a plain number, the same 2 that stands for SingleFile in the JSON
    // packs.
    EXPECT_EQ(Eval<int>("s.Strategy"), 2);
    EXPECT_EQ(Eval<int>("BundlePackStrategy.LastDir + BundlePackStrategy.SubDirOrFile"), 1);
    EXPECT_TRUE(Eval<bool>("s.UsedMD5Name and s.SingleNameStrip == '_x' and s.Ignores[2] == 'b'"));
    // No conversion by truthiness: the number 1 is not taken for true.
    EXPECT_NE(ErrorOf("s.UsedMD5Name = 1"), "");
    // An object refuses a field it does not have, whereas a class table would accept a new name.
    EXPECT_NE(ErrorOf("s.Other = 1"), "");
}

}  // namespace
}  // namespace rook
