// The shell's UI classes walked from Lua against docs/lua/ui.md.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lua/ui/CustomGLoader.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIObjectFactory.h"
#include "platform/ui/UIPackage.h"
#include "testing/LuaTest.h"
#include "testing/ScriptFaceReference.h"

namespace rook {
namespace {

class UIShellFaceWalk : public testing::LuaTest {
protected:
    void TearDown() override {
        // The root goes first, while the factory extension and the packages its objects were built
        // from are still registered.
        if (ui::GRoot::exists()) ui::GRoot::inst()->Dispose();
        ui::UIObjectFactory::Clear();
        ui::UIPackage::RemoveAllPackages();
        // An empty loader takes the place of the test's own, so its canned package does not reach
        // the next test.
        ui::UIPackage::SetLoader({});
        LuaTest::TearDown();
    }
};

TEST_F(UIShellFaceWalk, EveryMemberOfTheReferenceIsFoundWithItsKind) {
    // Whatever name is asked for, the answer is this one package, so no file is needed. Its
    // component holds a single loader child, which the walk fetches as 'pic'.
    ui::UIPackage::SetLoader([](const std::string&) -> std::optional<std::string> {
        return std::string(R"({"id": "wk01", "items": [{"id": "a", "name": "Walk", "type": "component", "children": [{"type": "loader", "name": "pic"}]}]})");
    });
    ui::UIPackage::AddPackage("Walk");
    // Has to come before the walk, whose expression creates the object: the extension is what
    // makes 'pic' a CustomGLoader.
    ui::UIObjectFactory::SetLoaderExtension<CustomGLoader>();
    Script("ui/walk/walk.lua", R"(
        local M = {}
        function M.New(c) return setmetatable({}, { __index = M }) end
        for _, n in ipairs({'OnInit', 'OnOpen', 'OnClose', 'DoOpenAnim', 'DoCloseAnim'}) do M[n] = function() end end
        return M
    )");
    // FUIUtils has no expression in the first list, so it is named for the walk without an
    // instance.
    const std::vector<std::string> problems = testing::WalkFamily(
        Env(), "ui",
        {
            {"CustomGLoader", "UIPackage.CreateObject('Walk', 'Walk'):GetChild('pic')"},
            {"FUIController", "FUIController('Walk', 'Walk', false)"},
        },
        {"CustomGLoader", "FUIController", "FUIUtils"});
    // ADD_FAILURE does not stop the test, so one run lists each mismatch.
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST_F(UIShellFaceWalk, TheEmojiTableAndTheVideoScreenAreFoundWithTheirKinds) {
    const std::vector<std::string> problems = testing::WalkFamily(
        Env(), "ui",
        {
            {"EmojiMgr", "EmojiMgr.getInstance()"},
            {"VideoPlayerController", "GameObject('walk video'):AddComponent('VideoPlayerController')"},
        },
        {"EmojiMgr", "VideoPlayerController"});
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace rook
