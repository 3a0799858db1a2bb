/*
 * Tests the dependency queries on manifests that are written into a zip file, opened as a bundle
 * and loaded as an asset, so parsing and error reports run through AssetBundle too. The cases
 * cover the order of dependencies, cycles and unlisted bundles, a very long chain and malformed
 * descriptions.
 */
#include "platform/engine/assets/AssetBundleManifest.h"

#include <gtest/gtest.h>

#include "testing/BundleTest.h"

namespace rook::engine {
namespace {

using Names = std::vector<std::string>;

class AssetBundleManifestTest : public BundleTest {
protected:
    // Through the manifest bundle, as the resource manager gets it.
    std::shared_ptr<AssetBundleManifest> Manifest(const std::string& json) {
        // "pre" puts three bytes before the archive, hence the offset 3 in the next call. Each
        // call writes the same file.
        ZipWriter().Add("AssetBundleManifest.manifest", json).Comment("android").Write(dir / "Android", "pre");
        auto bundle = AssetBundle::LoadFromFile(dir / "Android", 3);
        if (!bundle) return nullptr;
        return bundle->LoadAsset<AssetBundleManifest>("AssetBundleManifest");
    }
};

TEST_F(AssetBundleManifestTest, ListsDependenciesBeforeTheirDependents) {
    // ui/login needs ui/common and fonts directly; both need base, ui/common also atlas/x.
    auto manifest = Manifest(R"({
        "ui/login": ["ui/common", "fonts"],
        "ui/common": ["atlas/x", "base"],
        "fonts": ["base"],
        "atlas/x": ["base"],
        "base": [],
        "UI/Shop": ["UI/Common"]
    })");
    ASSERT_TRUE(manifest);

    // The walk goes from ui/login to ui/common, atlas/x and base, which finish in reverse; fonts
    // then finds base done and comes last.
    EXPECT_EQ(manifest->GetAllDependencies("ui/login"), (Names{"base", "atlas/x", "ui/common", "fonts"}));
    EXPECT_EQ(manifest->GetDirectDependencies("ui/login"), (Names{"ui/common", "fonts"}));
    EXPECT_EQ(manifest->GetAllDependencies("ui/common"), (Names{"base", "atlas/x"}));
    EXPECT_EQ(manifest->GetAllDependencies("base"), Names{});
    // Bundle paths are lower case however they were written or asked for.
    EXPECT_EQ(manifest->GetAllDependencies("UI/SHOP"), (Names{"base", "atlas/x", "ui/common"}));
    EXPECT_EQ(manifest->GetAllAssetBundles(), (Names{"atlas/x", "base", "fonts", "ui/common", "ui/login", "ui/shop"}));
    // A bundle the manifest does not know has no dependencies.
    EXPECT_EQ(manifest->GetAllDependencies("nowhere"), Names{});
    EXPECT_EQ(manifest->GetDirectDependencies("nowhere"), Names{});
    EXPECT_TRUE(Logged(LogType::Warning).empty());
}

TEST_F(AssetBundleManifestTest, WarnsOfMissingBundlesAndCyclesOnceWithoutHanging) {
    auto manifest = Manifest(R"({
        "a": ["b", "ghost"],
        "b": ["c"],
        "c": ["a", "d"],
        "d": [],
        "self": ["self"]
    })");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(CountLogged(LogType::Warning, "'a' depends on 'ghost', which the manifest does not list"), 1);

    // The link that closes the cycle is left out; what remains is still ordered.
    EXPECT_EQ(manifest->GetAllDependencies("a"), (Names{"d", "c", "b", "ghost"}));
    EXPECT_EQ(CountLogged(LogType::Warning, "cycle 'a' -> 'b' -> 'c' -> 'a'"), 1);
    // Answered from the cache, so the walk does not run again.
    EXPECT_EQ(manifest->GetAllDependencies("a"), (Names{"d", "c", "b", "ghost"}));
    // Seen from b the path is b, c, a, and the link from a back to b is the one cut. Then ghost
    // and a finish, followed by d and c.
    EXPECT_EQ(manifest->GetAllDependencies("b"), (Names{"ghost", "a", "d", "c"}));
    EXPECT_EQ(manifest->GetAllDependencies("self"), Names{});
    EXPECT_EQ(CountLogged(LogType::Warning, "cycle"), 3);  // c->a, a->b seen from b, self->self
    // An unlisted bundle is never walked, although others depend on it.
    EXPECT_EQ(manifest->GetAllDependencies("ghost"), Names{});
}

TEST_F(AssetBundleManifestTest, SurvivesALongChain) {
    std::string json = "{";
    constexpr int n = 20000;
    // Each bundle needs the next, so the walk's path grows to all 20001 of them. The trailing
    // comma is why the last bundle is added separately.
    for (int i = 0; i < n; ++i) json += "\"b" + std::to_string(i) + "\": [\"b" + std::to_string(i + 1) + "\"],";
    json += "\"b" + std::to_string(n) + "\": []}";
    auto manifest = Manifest(json);
    ASSERT_TRUE(manifest);
    auto deps = manifest->GetAllDependencies("b0");
    // b1 to b20000; the root b0 is not counted, and the far end of the chain comes first.
    ASSERT_EQ(deps.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(deps.front(), "b" + std::to_string(n));
    EXPECT_EQ(deps.back(), "b1");
}

TEST_F(AssetBundleManifestTest, BadDescriptionsGiveNullOrAreWarnedAbout) {
    // One failure gives two errors: the parser names the cause, and the bundle then says that the
    // asset could not be loaded.
    EXPECT_EQ(Manifest("[1, 2]"), nullptr);
    EXPECT_EQ(CountLogged(LogType::Error, "not a JSON object"), 1);
    EXPECT_EQ(CountLogged(LogType::Error, "could not be loaded as AssetBundleManifest"), 1);
    // The next call opens the same file at the same offset, which is refused while the first
    // bundle is loaded.
    AssetBundle::UnloadAllAssetBundles(true);

    // "a" has a string for a list and ends up empty. For "c" the 7 is left out with a warning and
    // "D" is dropped as a repeat of "d".
    auto manifest = Manifest(R"({"a": "b", "c": ["d", 7, "D"], "d": null})");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->GetAllDependencies("a"), Names{});
    EXPECT_EQ(manifest->GetAllDependencies("c"), Names{"d"});
    EXPECT_EQ(CountLogged(LogType::Warning, "\"a\" is not an array of bundle paths"), 1);
    EXPECT_EQ(CountLogged(LogType::Warning, "a dependency of 'c' is not a bundle path"), 1);
}

}  // namespace
}  // namespace rook::engine
