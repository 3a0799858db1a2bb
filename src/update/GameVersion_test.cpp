/*
 * Checks how GameVersion derives the content host and the addresses of a target version from the
 * gate configuration, the stage, the white-device flag and the platform. The fixture installs a
 * small host table and starts on the Android package with stage "ChinaQA". Tests then change one
 * input at a time and ask for the address again.
 */
#include "update/GameVersion.h"

#include <gtest/gtest.h>

#include "testing/ContentTest.h"
#include "resources/KResourceModule.h"
#include "update/GateConfig.h"

namespace rook {
namespace {

using engine::Platform;
using engine::RuntimePlatform;
using testing::ContentTest;
using testing::RootKind;

class GameVersionTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        InApp("configServer.json", R"({
          "ChinaQA": {"Hotupdate": "http://qa-cdn", "WhiteHotupdate": "http://qa-white"},
          "ChinaProduction": {"Hotupdate": "https://cdn", "WhiteHotupdate": "https://white"},
          "WindowsHotupdateUrl": "https://win"
        })");
        InApp("stage", "ChinaQA");
        UseRoot(RootKind::AndroidPackage);
        KResourceModule::Instance(false);
    }
};

TEST_F(GameVersionTest, ContentHostForThisDevice) {
    struct {
        const char* stage;
        bool white;
        std::optional<std::string> host;
    } cases[] = {
        {"ChinaProduction", true, "https://white"},
        {"ChinaProduction", false, "https://cdn"},
        {"ChinaQA", true, "http://qa-cdn"},
        {"ChinaQA", false, "http://qa-cdn"},
        {"JapanProduction", true, std::nullopt},
    };
    GateConfig::LoadFromJson();
    for (const auto& c : cases) {
        GateConfig::Stage = c.stage;
        GameVersion::IsWhiteDevice = c.white;
        EXPECT_EQ(GameVersion::VersionHost(), c.host) << c.stage << " white " << c.white;
    }
}

TEST_F(GameVersionTest, AddressesOfTheTargetVersion) {
    EXPECT_EQ(GameVersion::VersionHostUrl(), std::nullopt);  // no answer from the gate yet
    EXPECT_EQ(GameVersion::VersionListUrl(), std::nullopt);
    // The line break at the end must not reach the addresses built from this version.
    GameVersion::RemoteVersion = Version("1.4.27\n");
    EXPECT_EQ(GameVersion::VersionHostUrl(), "http://qa-cdn/1.4.27");
    EXPECT_EQ(GameVersion::VersionListUrl(), "http://qa-cdn/1.4.27/Bundles/Android/version_list");
    GameVersion::LocalVersion = Version("1.4.26");
    // The dynamic content follows the local version, not the target that the addresses above use.
    EXPECT_EQ(GameVersion::DynamicResVersion(), "1.4.26");
}

TEST_F(GameVersionTest, WindowsPlayersUseTheirOwnHostForGood) {
    EXPECT_FALSE(GameVersion::IsWindows());
    GateConfig::LoadFromJson();  // read while the package is still the Android one
    // The earlier answer was false and is not kept: the platform change is seen at once.
    Platform::Set(RuntimePlatform::WindowsPlayer);
    EXPECT_TRUE(GameVersion::IsWindows());
    // The Windows address ends in the stage name in lower case. The white flag set next does not
    // change the host, only the stage does.
    EXPECT_EQ(GameVersion::VersionHost(), "https://win/chinaqa");
    GameVersion::IsWhiteDevice = true;
    GateConfig::Stage = "ChinaProduction";
    EXPECT_EQ(GameVersion::VersionHost(), "https://win/chinaproduction");
    Platform::Set(RuntimePlatform::Android);
    // Once true, the answer outlasts the switch back to Android; the reset below makes the
    // platform count again.
    EXPECT_TRUE(GameVersion::IsWindows());
    // Only preparing the content for another platform ends the answer.
    GameVersion::ResetPlatform();
    EXPECT_FALSE(GameVersion::IsWindows());
    EXPECT_EQ(GameVersion::VersionHost(), "https://white");
}

}  // namespace
}  // namespace rook
