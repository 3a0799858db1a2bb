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

}  // namespace
}  // namespace rook
