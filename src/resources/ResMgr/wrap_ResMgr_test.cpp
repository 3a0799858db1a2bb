#include <gtest/gtest.h>

#include <string>

#include "testing/LuaTest.h"
#include "lua/bind/LuaEnv.h"
#include "resources/GetResourceFullPathType.h"

namespace rook {
namespace {

// The editor's direct-read mode on a content project whose in-app root holds ui/main.txt.
class LuaResourcesTest : public testing::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        Put(content / "Product" / "ui" / "main.txt", "hello");
    }
    template <class T>
    T Eval(const std::string& expression) {
        return env.DoString("return " + expression)[0].As<T>();
    }
    lua::LuaEnv env;
};

TEST_F(LuaResourcesTest, LookupsAnswerTypeAndPathAsTwoValues) {
    env.DoString(R"(
        kind, path = KResourceModule.GetResourceFullPath('ui/main.txt', false)
        noKind, noPath = KResourceModule.GetResourceFullPath('ui/none.txt', false)
        exists, candidate = KResourceModule.TryGetInAppStreamingUrl('ui/main.txt', false)
    )");
    EXPECT_EQ(env.Global("kind").As<int>(), static_cast<int>(GetResourceFullPathType::InApp));
    EXPECT_EQ(env.Global("path").As<std::string>(), (content / "Product" / "ui" / "main.txt").string());
    EXPECT_TRUE(Eval<bool>("noKind == GetResourceFullPathType.Invalid and noPath == nil"));
    EXPECT_TRUE(env.Global("exists").As<bool>());
    EXPECT_EQ(env.Global("candidate").As<std::string>(), env.Global("path").As<std::string>());
    EXPECT_EQ(Eval<std::string>("KResourceModule.GetResourceFullPath('ui/main.txt')"), env.Global("path").As<std::string>());
}

TEST_F(LuaResourcesTest, ResourcePathAndFileReads) {
    EXPECT_EQ(Eval<std::string>("ResourcePath('ui/main.txt').InAppContent"), "hello");
    EXPECT_TRUE(Eval<bool>("ResourcePath('ui/none.txt').PathInApp == nil"));
    EXPECT_TRUE(Eval<bool>("ResourcePath('../escape.txt').CurrentPath == nil"));
    EXPECT_EQ(Eval<std::string>("ResMgr.LoadFileBytes('ui/main.txt', false)"), "hello");
    EXPECT_TRUE(Eval<bool>("ResMgr.IsReadDirect()"));
    EXPECT_TRUE(Eval<bool>("ResMgr.IsBiggerThan('1.10.0', '1.9.0') and not ResMgr.IsBiggerThan('1.0', '0.9.0')"));
}

TEST_F(LuaResourcesTest, AssetsComeFromTheInstanceAndUnknownTypesAreErrors) {
    EXPECT_TRUE(Eval<bool>("ResMgr.Instance == ResMgr.Instance"));
    EXPECT_TRUE(Eval<bool>("ResMgr.Instance:GetAsset('ui/none.txt', '') == nil"));
    EXPECT_TRUE(Eval<bool>("ResMgr.Instance:GetTexture2D('ui/none.png') == nil"));
    EXPECT_EQ(Eval<int>("ResMgr.Instance.defeatIntervalTime"), 20);
    struct Case {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        {"ResMgr.Instance:GetAsset('ui/thing.xyz', '')", "the asset type of 'ui/thing.xyz' is unknown"},
        {"ResMgr.Instance:GetAsset('ui/main.txt', '', 'Banana')", "'Banana' is not an asset type"},
        {"ResMgr.Instance:GetAsset(nil, '')", "ResMgr:GetAsset"},
    };
    for (const auto& c : cases) {
        try {
            env.DoString(std::string("return ") + c.call);
            ADD_FAILURE() << c.call << " passed";
        } catch (const lua::LuaError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// GetAsset takes a path's type from the same table the bundles read entries by: every
// extension of that table names a type (a missing asset is nil), any other is an error.
TEST_F(LuaResourcesTest, GetAssetKnowsTheTypeOfEveryExtensionTheBundlesRead) {
    const char* known[] = {"prefab", "png", "jpg", "JPEG", "tga", "mat", "spriteatlas", "sprite", "txt", "bytes",
                           "json", "xml", "csv", "html", "htm", "yaml", "fnt", "lua", "wav", "ogg", "anim",
                           "controller"};
    for (const char* ext : known) {
        EXPECT_TRUE(Eval<bool>(std::string("ResMgr.Instance:GetAsset('ui/none.") + ext + "', '') == nil")) << ext;
    }
    // A bundle's manifest is the manifest loader's, not an asset for scripts.
    const std::pair<const char*, const char*> refused[] = {
        {"mp3", "is unknown"}, {"xyz", "is unknown"}, {"manifest", "'AssetBundleManifest' is not an asset type"}};
    for (const auto& [ext, message] : refused) {
        try {
            env.DoString(std::string("return ResMgr.Instance:GetAsset('ui/none.") + ext + "', '')");
            ADD_FAILURE() << ext << " has a type";
        } catch (const lua::LuaError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace rook
