// The hot update's classes walked from Lua against docs/lua/update.md: versions, version lists,
// the downloader, the gate, the pre-release cache and the hot-update screen with its
// components.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "lua/bind/LuaEnv.h"
#include "resources/KResourceModule.h"
#include "testing/HotUpdateTest.h"
#include "testing/ScriptFaceReference.h"
#include "update/screen/HULoading.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

// A package of version 1.2.0 with an empty version list and a Develop stage, the content
// prepared, and the hot-update screen open: so a pre-release downloader can read the package,
// and HULoading.ins and the screen's components exist.
class UpdateFaceWalk : public testing::HotUpdateTest {
protected:
    void SetUp() override {
        HotUpdateTest::SetUp();
        InApp("version.txt", "1.2.0");
        InApp("configServer.json", R"({"Develop": {"Gate": "http://127.0.0.1:1", "Hotupdate": "http://127.0.0.1:1"}})");
        InApp("Bundles/Android/version_list", Util::Zip(""));
        KResourceModule::Instance(false);
        HULoading::Open();
        ASSERT_TRUE(HULoading::ins) << AllLines();
    }
};

TEST_F(UpdateFaceWalk, EveryMemberIsWhereTheReferenceSays) {
    lua::LuaEnv env;
    // GameVersion, GateConfig, HULoading, HotUpdateBinder and LoadingTip are class-wide;
    // UpdateType is a table of numbers. The buttons and the progress bar offer class-level
    // members only: their own members are of the UI toolkit's kinds, which scripts do not see.
    const std::string task = "DownloadTask(FileVersion(), '" + (doc / "walk.bin").string() + "')";
    const auto problems = testing::WalkFamily(env, "update",
                                              {
                                                  {"Version", "Version('1.2.3')"},
                                                  {"FileVersion", "FileVersion()"},
                                                  {"FileVersionList", "FileVersionList('', false)"},
                                                  {"Downloader", "Downloader(5, '')"},
                                                  {"DownloadTask", task},
                                                  {"PreReleaseDownloader", "PreReleaseDownloader('1.3.0')"},
                                                  {"Tip", "Tip()"},
                                                  {"UI_HotUpdate", "HULoading.ins"},
                                                  {"UI_Alert", "UI_Alert.CreateInstance()"},
                                                  {"UI_Alert2", "UI_Alert2.CreateInstance()"},
                                              });
    for (const auto& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace rook
