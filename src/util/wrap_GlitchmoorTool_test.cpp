/*
 * Checks the script face of GlitchmoorTool and the version label it builds. Plain tests cover the
 * bound members and the user id, which ends up in the crash reporter. A parameterized fixture
 * writes version files, selects a kind of resource root and compares the label, natively and once
 * through Lua.
 */
#include <gtest/gtest.h>

#include <string>

#include "lua/bind/LuaEnv.h"
#include "platform/crash/CrashReporter.h"
#include "testing/ContentTest.h"
#include "testing/ScriptFaceReference.h"
#include "util/GlitchmoorTool.h"

namespace rook {
namespace {

using testing::RootKind;

TEST(LuaGlitchmoorToolTest, EveryMemberIsThereWithItsKind) {
    lua::LuaEnv env;
    for (const auto& p : testing::WalkFamily(env, "util", {{"GlitchmoorTool", "GlitchmoorTool.Instance"}}, {"GlitchmoorTool"})) {
        ADD_FAILURE() << p;
    }
    EXPECT_EQ(env.DoString("return GlitchmoorTool.VersionFileName")[0].As<std::string>(), "version.txt");
    // rawequal skips the __eq metamethod, so both reads must give the very same Lua object.
    EXPECT_TRUE(env.DoString("return rawequal(GlitchmoorTool.Instance, GlitchmoorTool.Instance)")[0].As<bool>());
}

TEST(LuaGlitchmoorToolTest, SetUserIdIsAnInstanceMethod) {
    lua::LuaEnv env;
    // The user id is static in the reporter and would leak into later tests, so it is put back at
    // the end.
    const std::string saved = crash::CrashReporter::userId();
    env.DoString("GlitchmoorTool.Instance:SetUserId('player-3')");
    EXPECT_EQ(crash::CrashReporter::userId(), "player-3");
    // With a dot the string takes the place of the instance, which must raise.
    EXPECT_THROW(env.DoString("GlitchmoorTool.Instance.SetUserId('player-4')"), lua::LuaError);
    crash::CrashReporter::SetUserId(saved);
}

// The in-app half of the label is read through the resource locations, so a packaged root
// answers as a folder does.
class GlitchmoorVersionLabelTest : public testing::ContentTest, public ::testing::WithParamInterface<RootKind> {};

TEST_P(GlitchmoorVersionLabelTest, ReadsBothVersionFiles) {
    InApp("version.txt", "1.2.3");
    Doc("version.txt", "1.2.9");
    UseRoot(GetParam());
    EXPECT_EQ(GlitchmoorTool::AppVersionLabel(), "1.2.3-1.2.9");
    lua::LuaEnv env;
    EXPECT_EQ(env.DoString("return GlitchmoorTool.AppVersionLabel()")[0].As<std::string>(), "1.2.3-1.2.9");
}

TEST_P(GlitchmoorVersionLabelTest, MissingFilesGiveEmptyParts) {
    InApp("stage", "Develop");
    UseRoot(GetParam());
    // The separator stays when both parts are empty. Once the document file exists the next call
    // gives '-1.0.4', so the label is read afresh.
    EXPECT_EQ(GlitchmoorTool::AppVersionLabel(), "-");
    Doc("version.txt", "1.0.4");
    EXPECT_EQ(GlitchmoorTool::AppVersionLabel(), "-1.0.4");
}

INSTANTIATE_TEST_SUITE_P(Roots, GlitchmoorVersionLabelTest,
                         ::testing::Values(RootKind::AndroidPackage, RootKind::AndroidFolder, RootKind::AndroidBare,
                                           RootKind::WindowsFolder),
                         testing::RootKindName);

}  // namespace
}  // namespace rook
