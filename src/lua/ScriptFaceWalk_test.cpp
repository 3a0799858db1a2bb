// The Lua host's script face walked from Lua: every member docs/lua/host.md gives is found
// under its name with its kind, on the class table or on an object.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "testing/LuaTest.h"
#include "testing/ScriptFaceReference.h"

namespace rook {
namespace {

// A script object with every function a behaviour forwards to, so that each of the
// behaviour's function fields holds one.
constexpr const char* kEveryFunction = R"(
local M = {}
M.__index = M
function M.New(target) return setmetatable({ target = target }, M) end
for _, n in ipairs({'Awake', 'Start', 'Update', 'LateUpdate', 'FixedUpdate', 'OnDestroy',
                    'OnApplicationFocus', 'OnApplicationPause', 'KeyEscape'}) do
    M[n] = function() end
end
return M
)";

class HostFaceWalk : public testing::LuaTest {};

TEST_F(HostFaceWalk, EveryMemberOfTheReferenceIsFoundWithItsKind) {
    Script("walker.lua", kEveryFunction);
    // Behaviours live in the shell's one environment, so the walk runs there.
    const std::vector<std::string> problems = rook::testing::WalkFamily(
        Env(), "host",
        {
            {"LuaBehaviour", "LuaBehaviour.AddLuaComponent(GameObject('Walker'), 'walker')"},
            {"LuaModule", "LuaModule.Instance"},
        });
    for (const std::string& p : problems) ADD_FAILURE() << p;
    // The behaviour's function fields hold the script object's functions: read, never assigned.
    const std::set<std::string> functionFields = {"luaAwake", "luaStart", "luaUpdate", "luaLateUpdate",
                                                  "luaFixedUpdate", "luaOnDestroy", "luaChangeFocused",
                                                  "luaChangePaused", "luaKeyEscape"};
    for (const std::string& name : functionFields) {
        SCOPED_TRACE(name);
        const std::vector<lua::LuaRef> found = Env().DoString(
            "local b = LuaBehaviour.BehaviourList[GameObject.Find('Walker')]\n"
            "return type(b." + name + ") == 'function', (pcall(function() b." + name + " = print end))");
        ASSERT_EQ(found.size(), 2u);
        EXPECT_TRUE(found[0].As<bool>());
        EXPECT_FALSE(found[1].As<bool>());
    }
}

}  // namespace
}  // namespace rook
