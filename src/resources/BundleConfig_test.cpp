#include "resources/BundleConfig.h"

#include <gtest/gtest.h>

#include "platform/engine/device/Console.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

const char* kConf = R"([
  {"Dir": "Assets/BundleResources/ui", "Strategy": 0, "MD5": true, "NameStrip": ""},
  {"Dir": "Assets/BundleResources/dynamicres/hero", "Strategy": 1, "MD5": false, "NameStrip": ""},
  {"Dir": "Assets/BundleResources/Prefabs", "Strategy": 2, "MD5": false, "NameStrip": ""},
  {"Dir": "Assets/BundleResources/dynamicres", "Strategy": 0, "MD5": false, "NameStrip": ""}
])";

std::string Md5(const std::string& s) { return Util::md5(s); }

TEST(BundleConfig, DeeperFoldersComeFirstAndRuntimeDirsAreRelative) {
    auto packs = BundleConfig::ParsePacks(kConf);
    ASSERT_EQ(packs.size(), 4u);
    EXPECT_EQ(packs[0].Dir, "Assets/BundleResources/dynamicres/hero");
    auto rt = BundleConfig::ToRuntime(packs);
    EXPECT_EQ(rt[0].Dir, "dynamicres/hero");
    EXPECT_EQ(rt[1].Dir, "ui");  // equal depth keeps file order
    EXPECT_EQ(rt[2].Dir, "prefabs");
    EXPECT_EQ(rt[3].Dir, "dynamicres");
    EXPECT_EQ(BundleConfig::ParsePacks(BundleConfig::WritePacks(packs)).size(), 4u);
}

TEST(BundleConfig, BundleNamesFollowTheStrategies) {
    auto rt = BundleConfig::ToRuntime(BundleConfig::ParsePacks(kConf));
    struct {
        const char* asset;
        std::string bundle;
    } cases[] = {
        {"ui/login/btn", "ui/" + Md5("ui/login")},
        {"UI/Login/Btn.prefab", "ui/" + Md5("ui/login")},
        {"dynamicres/hero/a.mat", "dynamicres/hero/a.mat"},
        {"dynamicres/hero/skin/b.mat", "dynamicres/hero/skin"},
        {"dynamicres/hero/skin/deep/c.png", "dynamicres/hero/skin"},
        {"dynamicres/other/x.png", "dynamicres/dynamicres/other"},
        {"prefabs/units/tank.prefab", "prefabs/prefabs/units/tank.prefab"},
        // No setting covers it: the default keeps the project folder and MD5-names the folder.
        {"sounds/click.wav", "Assets/BundleResources/" + Md5("sounds")},
        {"loose", "Assets/BundleResources/" + Md5("loose")},
    };
    for (const auto& c : cases) EXPECT_EQ(BundleConfig::BundleNameFor(rt, c.asset, Md5), c.bundle) << c.asset;
}

TEST(BundleConfig, FolderPrefixMustEndAtASlash) {
    auto rt = BundleConfig::ToRuntime(BundleConfig::ParsePacks(kConf));
    EXPECT_EQ(&BundleConfig::Match(rt, "uix/a"), &BundleConfig::Default);
    EXPECT_EQ(BundleConfig::Match(rt, "ui/a").Dir, "ui");
    EXPECT_EQ(&BundleConfig::Match(rt, "ui"), &BundleConfig::Default);
}

TEST(BundleConfig, BadConfigurationsAreNamed) {
    engine::Console::SetWriter([](engine::LogType, std::string_view) {});
    for (const char* bad : {"", "{", "{\"Dir\": 1}", "42"}) {
        try {
            BundleConfig::ParsePacks(bad, "confs/bundle.txt");
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("confs/bundle.txt"), std::string::npos) << e.what();
        }
    }
    auto packs = BundleConfig::ParsePacks(R"([{"Strategy": 1}, 3, {"Dir": "Assets/BundleResources/a", "Strategy": 9}])");
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs[0].Strategy, BundlePackStrategy::LastDir);
    // Members of the wrong kind take their defaults (found by fuzzing: they used to raise).
    packs = BundleConfig::ParsePacks(
        R"([{"Dir": "Assets/BundleResources/b", "Strategy": "", "MD5": "yes", "NameStrip": 7},
            {"Dir": "Assets/BundleResources/c", "Strategy": 99999999999999999999}])");
    ASSERT_EQ(packs.size(), 2u);
    for (const auto& p : packs) {
        EXPECT_EQ(p.Strategy, BundlePackStrategy::LastDir) << p.Dir;
        EXPECT_FALSE(p.UsedMD5Name) << p.Dir;
        EXPECT_EQ(p.SingleNameStrip, "") << p.Dir;
    }
    engine::Console::SetWriter({});
}

}  // namespace
}  // namespace rook
