#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/scene/GameObject.h"
#include "platform/engine/assets/TextAsset.h"
#include "platform/engine/assets/Texture2D.h"
#include "testing/BundleContentTest.h"
#include "resources/LoadedSAssets.h"
#include "resources/ReleaseClock.h"

namespace rook {
namespace {

using engine::TextAsset;
using engine::ZipWriter;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::BundleContentTest;

// ui/a and ui/b share ui/c; ui/x needs ui/y, which needs ui/z.
class ResMgrRelease : public BundleContentTest {
protected:
    void SetUp() override {
        BundleContentTest::SetUp();
        Packs(testing::kPacks);
        const auto none = nlohmann::json::array();
        Manifest({{"ui/a", {"ui/c"}},
                  {"ui/b", {"ui/c"}},
                  {"ui/c", none},
                  {"ui/x", {"ui/y"}},
                  {"ui/y", {"ui/z"}},
                  {"ui/z", none}});
        Bundle("ui/a", ZipWriter().Add("a.txt", "a").Add("a2.txt", "a2").Add("hero.prefab", R"({"name": "Hero"})"));
        Bundle("ui/b", ZipWriter().Add("b.txt", "b"));
        Bundle("ui/c", ZipWriter().Add("c.txt", "c").Add("icon.png", engine::SolidPng(2, 2)));
        Bundle("ui/x", ZipWriter().Add("x.txt", "x"));
        Bundle("ui/y", ZipWriter().Add("y.txt", "y"));
        Bundle("ui/z", ZipWriter().Add("z.txt", "z"));
        Boot();
    }

    std::shared_ptr<TextAsset> Text(std::string_view path) { return res.GetAsset<TextAsset>(path); }
    static uint32_t AssetRefs(std::string_view key) {
        auto entry = LoadedSAssets::Entry<TextAsset>(key);
        return entry ? entry->RefCount : 0;
    }
    static void ExpectNothingOpen() {
        EXPECT_THAT(ResMgr::GetBundleRefs(), IsEmpty());
        EXPECT_THAT(ResMgr::GetHeldDependencies(), IsEmpty());
        for (const auto& [path, bundle] : ResMgr::GetLoadedBundlesDic()) ADD_FAILURE() << path << " is still listed";
    }
};

TEST_F(ResMgrRelease, EachReleaseGivesBackOneCountUntilTheBundleCloses) {
    auto first = Text("ui/a/a.txt");
    auto second = Text("UI/A/A.txt");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(AssetRefs("ui/a/a.txt"), 2u);
    EXPECT_EQ(Refs("ui/a"), 2u);

    EXPECT_TRUE(res.Release(first));
    EXPECT_EQ(AssetRefs("ui/a/a.txt"), 1u);
    EXPECT_EQ(Refs("ui/a"), 1u);
    EXPECT_TRUE(Open("ui/a"));
    EXPECT_FALSE(first->destroyed());

    EXPECT_TRUE(res.Release(first));
    EXPECT_FALSE(LoadedSAssets::Contains<TextAsset>("ui/a/a.txt"));
    EXPECT_TRUE(first->destroyed());
    EXPECT_FALSE(Open("ui/a"));
    EXPECT_FALSE(Open("ui/c"));  // its dependency went with it
    ExpectNothingOpen();

    lines.clear();
    EXPECT_FALSE(res.Release(first));
    EXPECT_FALSE(res.Release(std::make_shared<TextAsset>("stranger")));
    EXPECT_TRUE(lines.empty());
}

TEST_F(ResMgrRelease, UnloadAssetReleasesTheBundleOnceAndForgetsTheEntry) {
    for (int i = 0; i < 3; ++i) Text("ui/a/a.txt");
    EXPECT_EQ(Refs("ui/a"), 3u);
    auto object = LoadedSAssets::UnloadAsset<TextAsset>("ui/a/a.txt");
    ASSERT_TRUE(object);
    EXPECT_FALSE(object->destroyed());
    EXPECT_FALSE(LoadedSAssets::Contains<TextAsset>("ui/a/a.txt"));
    EXPECT_EQ(Refs("ui/a"), 2u);
    EXPECT_TRUE(Open("ui/a"));
    EXPECT_EQ(LoadedSAssets::UnloadAsset<TextAsset>("ui/a/a.txt"), nullptr);
}

TEST_F(ResMgrRelease, ReleaseByNameUnloadsTheObjectButNeverATemplate) {
    auto text = Text("ui/a/a.txt");
    auto texture = res.GetTexture2D("ui/c/icon.png");
    auto prefab = res.GetPrefab("ui/a/hero.prefab");
    auto copy = engine::GameObject::Instantiate(prefab);
    ASSERT_TRUE(text && texture && prefab);
    res.ReleaseGameObject("ui/a/hero.prefab");
    EXPECT_FALSE(LoadedSAssets::Contains<engine::GameObject>("ui/a/hero.prefab"));
    EXPECT_FALSE(prefab->destroyed());
    res.ReleaseTexture2D("ui/c/icon.png");
    EXPECT_TRUE(texture->destroyed());
    EXPECT_TRUE(Open("ui/c"));  // still held for ui/a
    res.ReleaseTextAsset("ui/a/a.txt");
    EXPECT_TRUE(text->destroyed());
    // The last count of ui/a is gone: it closes, with ui/c, and unloads the template at last.
    ExpectNothingOpen();
    EXPECT_TRUE(prefab->destroyed());
    EXPECT_FALSE(copy->destroyed());
}

TEST_F(ResMgrRelease, ReleasingABundleWithoutARecordOnlyLogs) {
    Text("ui/a/a.txt");
    ResMgr::ReleaseBundle("ui/none");
    EXPECT_TRUE(Logged("ReleaseBundle failed: ui/none not exist!"));
    EXPECT_EQ(Refs("ui/a"), 1u);
    EXPECT_EQ(Refs("ui/c"), 1u);
}

TEST_F(ResMgrRelease, ASharedDependencyStaysOpenWhileABundleNeedsIt) {
    auto c = Text("ui/c/c.txt");  // used directly too
    auto a = Text("ui/a/a.txt");
    auto b = Text("ui/b/b.txt");
    EXPECT_EQ(Refs("ui/c"), 3u);  // its own asset, and once for each of ui/a and ui/b

    ASSERT_TRUE(res.Release(a));
    EXPECT_FALSE(Open("ui/a"));
    EXPECT_TRUE(Open("ui/c"));
    ASSERT_TRUE(res.Release(c));
    EXPECT_TRUE(Open("ui/c"));
    EXPECT_EQ(Refs("ui/c"), 1u);
    EXPECT_FALSE(b->destroyed());
    ASSERT_TRUE(res.Release(b));
    EXPECT_FALSE(Open("ui/c"));
    ExpectNothingOpen();
}

TEST_F(ResMgrRelease, IndirectDependenciesAreCountedPerDependentBundle) {
    auto x = Text("ui/x/x.txt");
    EXPECT_TRUE(Open("ui/y"));
    EXPECT_TRUE(Open("ui/z"));
    EXPECT_EQ(Refs("ui/y"), 1u);
    EXPECT_EQ(Refs("ui/z"), 2u);  // for ui/x and for ui/y
    EXPECT_THAT(ResMgr::GetHeldDependencies().at("ui/x"), ElementsAre("ui/z", "ui/y"));
    EXPECT_THAT(ResMgr::GetHeldDependencies().at("ui/y"), ElementsAre("ui/z"));

    auto y = Text("ui/y/y.txt");
    ASSERT_TRUE(res.Release(x));
    EXPECT_TRUE(Open("ui/y"));
    EXPECT_TRUE(Open("ui/z"));
    EXPECT_EQ(Refs("ui/z"), 1u);
    ASSERT_TRUE(res.Release(y));
    ExpectNothingOpen();
}

TEST_F(ResMgrRelease, AReopenedSelfReleasedBundleCountsItsDependenciesOnce) {
    auto a = Text("ui/a/a.txt");
    ResMgr::UnloadBundleSelf("ui/a");
    EXPECT_FALSE(Open("ui/a"));
    EXPECT_EQ(Refs("ui/a"), 1u);  // the record stays
    EXPECT_FALSE(a->destroyed());
    EXPECT_EQ(Text("ui/a/a.txt"), a);  // the registered object, the file not reopened
    EXPECT_FALSE(Open("ui/a"));

    EXPECT_TRUE(ResMgr::UnloadBundleSelfReturn("ui/c"));
    EXPECT_FALSE(ResMgr::UnloadBundleSelfReturn("ui/c"));
    auto a2 = Text("ui/a/a2.txt");  // reopens ui/a, and its closed dependency uncounted
    ASSERT_TRUE(a2);
    EXPECT_TRUE(Open("ui/a"));
    EXPECT_TRUE(Open("ui/c"));
    EXPECT_EQ(Refs("ui/c"), 1u);
    EXPECT_EQ(Refs("ui/a"), 3u);

    res.Release(a);
    res.Release(a);
    res.Release(a2);
    ExpectNothingOpen();
}

TEST_F(ResMgrRelease, AFullReleaseOfAClosedBundleDropsItsBooks) {
    auto a = Text("ui/a/a.txt");
    ResMgr::UnloadBundleOnlyResByName("ui/a/a.txt");
    EXPECT_FALSE(Open("ui/a"));
    ResMgr::UnloadBundleByName("ui/a/anything");
    EXPECT_FALSE(HasRecord("ui/a"));
    EXPECT_FALSE(LoadedSAssets::Contains<TextAsset>("ui/a/a.txt"));
    EXPECT_TRUE(a->destroyed());
    ExpectNothingOpen();  // ui/c was held for it
}

TEST_F(ResMgrRelease, DeadlinesAreTakenOnlyWhenStrictlyPast) {
    Text("ui/a/a.txt");
    Text("ui/b/b.txt");
    ReleaseClock::currentTimer = 5.0f;
    res.AddBundleReleaseMapByName("ui/a/a.txt");
    res.AddBundleSelfReleaseMapByRelPath("ui/b");
    EXPECT_FLOAT_EQ(res.bundleReleaseMap.at("ui/a"), 25.0f);

    res.RealeaseBundleHandle(25.0f);
    EXPECT_TRUE(Open("ui/a"));
    EXPECT_TRUE(Open("ui/b"));

    res.RealeaseBundleHandle(25.5f);
    EXPECT_FALSE(HasRecord("ui/a"));  // full release
    EXPECT_TRUE(HasRecord("ui/b"));   // self-release: the books stay
    EXPECT_FALSE(Open("ui/b"));
    EXPECT_TRUE(Open("ui/c"));  // still held for ui/b
    EXPECT_THAT(res.bundleReleaseMap, IsEmpty());
    EXPECT_THAT(res.bundleSelfReleaseMap, IsEmpty());
    EXPECT_THAT(res.tempList, IsEmpty());
}

TEST_F(ResMgrRelease, AFullReleaseDeadlineTakesThePendingSelfReleaseWithIt) {
    Text("ui/a/a.txt");
    res.AddBundleSelfReleaseMapByName("ui/a/a.txt");
    res.AddBundleReleaseMapByRelPath("ui/a");
    res.AddBundleSelfReleaseMapByRelPath("ui/x");  // not due yet
    res.bundleSelfReleaseMap["ui/x"] = 100.0f;
    res.RealeaseBundleHandle(50.0f);
    EXPECT_FALSE(HasRecord("ui/a"));
    EXPECT_THAT(res.bundleReleaseMap, IsEmpty());
    EXPECT_EQ(res.bundleSelfReleaseMap.size(), 1u);
    EXPECT_TRUE(res.bundleSelfReleaseMap.contains("ui/x"));
    res.RemoveBundleSelfReleaseMapByName("ui/x/x.txt");
    EXPECT_THAT(res.bundleSelfReleaseMap, IsEmpty());
}

TEST_F(ResMgrRelease, OpeningABundleAfreshCancelsItsFullReleaseDeadline) {
    res.AddBundleReleaseMapByRelPath("ui/a");
    res.AddBundleReleaseMapByRelPath("ui/c");
    Text("ui/a/a.txt");
    EXPECT_THAT(res.bundleReleaseMap, IsEmpty());
    res.AddBundleReleaseMapByRelPath("ui/a");
    Text("ui/a/a2.txt");  // open already: the deadline stands
    EXPECT_TRUE(res.bundleReleaseMap.contains("ui/a"));
    res.RemoveBundleReleaseMapByName("ui/a/a.txt");
    EXPECT_THAT(res.bundleReleaseMap, IsEmpty());
}

TEST_F(ResMgrRelease, DisposeAllForgetsEverythingButTheDeadlines) {
    auto a = Text("ui/a/a.txt");
    Text("ui/x/x.txt");
    ResMgr::GetConfBundle();
    res.AddBundleReleaseMapByRelPath("ui/x");
    ResMgr::DisposeAll();
    ExpectNothingOpen();
    EXPECT_EQ(LoadedSAssets::Count<TextAsset>(), 0u);
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
    EXPECT_TRUE(a->destroyed());
    EXPECT_EQ(ResMgr::GetManifest(), nullptr);
    EXPECT_TRUE(res.bundleReleaseMap.contains("ui/x"));

    // The next run of the books starts clean; a stale deadline unloads nothing.
    ResMgr::PreloadManifest();
    res.RealeaseBundleHandle(1000.0f);
    EXPECT_EQ(Text("ui/a/a.txt")->text(), "a");
    EXPECT_EQ(Refs("ui/a"), 1u);
    EXPECT_EQ(Refs("ui/c"), 1u);
}

TEST(LoadedSAssets, AnObjectIsRegisteredUnderOneKeyOnly) {
    auto text = std::make_shared<TextAsset>("t", "t");
    LoadedSAssets::Add<TextAsset>("k1", text, "");
    EXPECT_THROW(LoadedSAssets::Add<TextAsset>("k2", text, "b"), std::invalid_argument);
    EXPECT_FALSE(LoadedSAssets::Contains<TextAsset>("k2"));
    EXPECT_EQ(ResMgr::GetBundleRefs().at("k1").RefCount, 1u);  // the key stands for the bundle
    EXPECT_FALSE(ResMgr::GetBundleRefs().contains("b"));

    // A replaced entry lets go of its object.
    auto other = std::make_shared<TextAsset>("o", "o");
    LoadedSAssets::Add<TextAsset>("k1", other, "");
    EXPECT_FALSE(LoadedSAssets::Release(text));
    EXPECT_EQ(LoadedSAssets::Get<TextAsset>("k1"), other);
    LoadedSAssets::Clean<TextAsset>();
    EXPECT_FALSE(LoadedSAssets::Contains<TextAsset>("k1"));
    EXPECT_FALSE(other->destroyed());
}

}  // namespace
}  // namespace rook
