#include <gtest/gtest.h>

#include <string>

#include "lua/bind/LuaEnv.h"
#include "testing/UpdateTest.h"

namespace rook {
namespace {

using testing::UpdateTest;

class LuaGameVersionUpdate : public UpdateTest {};

// Two faces open the class "GameVersion"; scripts see the members of both in one table.
TEST_F(LuaGameVersionUpdate, BothFacesOfTheClassReachScripts) {
    Package("1.0.0\n", {});
    lua::LuaEnv env;
    env.DoString(R"(
        assert(type(GameVersion.VersionHost) == "function")        -- the first face
        GameVersion.SetLocalVersion("1.1.0")
        GameVersion.SetLocalVersionList("a=0123456789abcdef0123456789abcdef=1\n")
        assert(GameVersion.DynamicResVersion ~= nil)
    )");
    EXPECT_EQ(DocText("version.txt"), "1.1.0");
    EXPECT_EQ(DocList(), "a=0123456789abcdef0123456789abcdef=1\n");
    Doc("transfered_version.txt", "0.9.0");
    Doc("Bundles/Android/ui/a.ab", "old");
    env.DoString("GameVersion.CleanHotUpdateRes()");
    EXPECT_FALSE(DocHas("Bundles/Android/ui"));
    EXPECT_EQ(DocText("version.txt"), "1.0.0\n");
    EXPECT_EQ(DocText("transfered_version.txt"), "1.0.0");
}

// The update routines a script starts run on the launcher over the next frames and return at
// once: here a staged transfer handed FileVersion objects made in Lua.
TEST_F(LuaGameVersionUpdate, AScriptStartsAStagedTransferOnTheLauncher) {
    Package("1.0.0\n", {});
    const Files target = {{"a.ab", "alpha"}, {"ui/b.ab", "beta"}};
    for (const auto& [name, body] : target) Doc("PreHotUpdate/" + name, body);
    lua::LuaEnv env;
    auto files = env.NewTable();
    int i = 0;
    for (const auto& [name, body] : target) files.Set(++i, Entry("1.1.0", name, body));
    env.SetGlobal("files", files);
    env.SetGlobal("list", List(target));
    env.DoString(R"(
        GameVersion.RemoteVersion = Version("1.1.0")
        GameVersion.transferPreHotUpdateFiles(list, files)
    )");
    ASSERT_TRUE(RunUntil([&] { return DocHas("version.txt") && DocText("version.txt") == "1.1.0"; }));
    for (const auto& [name, body] : target) EXPECT_EQ(DocText(name), body) << name;
    EXPECT_EQ(DocList(), List(target));
    EXPECT_FALSE(DocHas("PreHotUpdate"));
}

TEST_F(LuaGameVersionUpdate, SaveVersionInfoRecordsTheListThenTheVersion) {
    Package("1.0.0\n", {});
    lua::LuaEnv env;
    env.DoString(R"(
        GameVersion.RemoteVersion = Version("1.2.0")
        GameVersion.saveVersionInfo("a.ab=0123456789abcdef0123456789abcdef=1\n")
    )");
    EXPECT_EQ(DocText("version.txt"), "1.2.0");
    EXPECT_EQ(DocList(), "a.ab=0123456789abcdef0123456789abcdef=1\n");
}

}  // namespace
}  // namespace rook
