/*
 * Runs the whole build on a temporary copy of the example project and checks what becomes of
 * appSettings.json when it is present, absent or broken. Each test edits the copy made by SetUp
 * before it calls Pack, so the example itself is never changed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/pack/ContentPacker.h"
#include "platform/engine/assets/AssetBundle.h"
#include "platform/engine/device/Console.h"
#include "util/Util/Util.h"

namespace rook::pack {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const fs::path kExample = fs::path(ROOK_SOURCE_DIR) / "examples" / "game";

class PackSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart. The folder is
        // removed first in case an earlier process with the same id left one behind.
        dir = fs::temp_directory_path() / ("rook-pack-settings-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::copy(kExample, dir, fs::copy_options::recursive);
        engine::Console::SetWriter([](engine::LogType, std::string_view) {});
    }
    void TearDown() override {
        engine::AssetBundle::UnloadAllAssetBundles(true);
        engine::Console::SetWriter({});
        fs::remove_all(dir);
    }
    PackResult Pack() { return ContentPacker(ContentProject::Read(dir), "Android").Run(); }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
};

TEST_F(PackSettings, SettingsGoIntoThePackageAsTheyAre) {
    const PackResult r = Pack();
    ASSERT_TRUE(r.files.count("appSettings.json"));
    EXPECT_EQ(r.files.at("appSettings.json").bytes, Read(dir / "appSettings.json"));
    const std::string list = Util::Unzip(r.files.at("Bundles/Android/version_list").bytes);
    // The hash is looked up in the unzipped list, which shows that the settings were added before
    // the list was made.
    EXPECT_THAT(list, HasSubstr("appSettings.json=" + Util::MD5ForBytes(Read(dir / "appSettings.json"))));
}

TEST_F(PackSettings, ProjectWithoutSettingsPacksNone) {
    fs::remove(dir / "appSettings.json");
    EXPECT_FALSE(Pack().files.count("appSettings.json"));
}

TEST_F(PackSettings, BrokenSettingsStopTheBuildNamingTheFile) {
    std::ofstream(dir / "appSettings.json", std::ios::trunc) << R"({"sdkAppKey": "too short"})";
    try {
        Pack();
        ADD_FAILURE() << "packed";
    } catch (const std::exception& e) {
        // The message must name the file and the key but not repeat the value, so a key does not
        // leak into build output. ADD_FAILURE does not throw, so a build that wrongly succeeds is
        // reported without entering this handler.
        EXPECT_THAT(e.what(), HasSubstr((dir / "appSettings.json").string() + ": \"sdkAppKey\" must be 32"));
        EXPECT_THAT(e.what(), ::testing::Not(HasSubstr("too short")));
    }
}

}  // namespace
}  // namespace rook::pack
