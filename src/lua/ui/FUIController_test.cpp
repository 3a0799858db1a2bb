// FUIController with real scripts and a real package: the module it runs, the component it
// shows, the order of the script's moments, and a package or item that is not there.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "lua/ui/FUIController.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIPackage.h"
#include "testing/LuaTest.h"

namespace rook {
namespace {

// _title and _panel carry the leading underscore that gets a child into the script object; plain
// does not, so the script must see nil for it.
constexpr const char* kMain = R"({"id": "mn01", "name": "Main", "items": [
  {"id": "t", "name": "Top", "type": "component", "width": 750, "height": 120,
   "children": [{"type": "text", "name": "_title", "text": "top"}, {"type": "text", "name": "plain"},
                {"type": "component", "name": "_panel"}]}
]})";

// Records each moment with what it received.
constexpr const char* kTop = R"(
local M = {}
M.__index = M
moments = {}
local function note(s) moments[#moments + 1] = s end
function M.New(ctrl) return setmetatable({ ctrl = ctrl }, M) end
function M:OnInit() note('init:' .. self._title.text .. ':' .. tostring(self.plain)) end
function M:OnOpen(a, b) note('open:' .. tostring(a) .. ',' .. tostring(b)) end
function M:OnClose() note('close') end
function M:DoOpenAnim(a) note('openAnim:' .. tostring(a)) end
function M:DoCloseAnim() note('closeAnim') end
return M
)";

// The script lies under a lower-case path, although the tests ask for "Main" and "Common/Top".
class FUIControllerTest : public testing::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        ui::UIPackage::SetLoader([](const std::string& name) -> std::optional<std::string> {
            if (name == "Main") return std::string(kMain);
            return std::nullopt;
        });
        ui::UIPackage::AddPackage("Main");
        Script("ui/main/common/top.lua", kTop);
    }
    void TearDown() override {
        // The root, with any window still on it, goes before the packages its content was made
        // from.
        if (ui::GRoot::exists()) ui::GRoot::inst()->Dispose();
        ui::UIPackage::RemoveAllPackages();
        ui::UIPackage::SetLoader({});
        LuaTest::TearDown();
    }
    static std::string Moments() {
        // `moments` is a global that the module creates when it runs. Before that, the empty table
        // makes the result an empty text instead of an error.
        return Env().DoString("return table.concat(moments or {}, ' ')")[0].As<std::string>();
    }
};

TEST_F(FUIControllerTest, MainWithCommonTopShowsTopAndRunsItsModule) {
    auto ctrl = FUIController::Create("Main", "Common/Top", false);
    EXPECT_EQ(ctrl->_uiName, "Top");
    ASSERT_TRUE(ctrl->_luaTable.isTable());
    ctrl->Show();
    ASSERT_NE(ctrl->contentPane(), nullptr);
    // The URL is made of the package id mn01 and the item id t, not of their names.
    EXPECT_EQ(ctrl->contentPane()->resourceURL(), "ui://mn01t");
    EXPECT_EQ(ctrl->width(), 750);
    // "top" shows that _title was bound before OnInit ran, and the first nil that plain was not.
    // No arguments were set, so the later moments record nil.
    EXPECT_EQ(Moments(), "init:top:nil openAnim:nil open:nil,nil");
    ctrl->Hide();
    // The closing animation comes first, because DoHideAnimation calls it before it hides the
    // window, and hiding is what brings OnClose.
    EXPECT_EQ(Moments(), "init:top:nil openAnim:nil open:nil,nil closeAnim close");
    EXPECT_FALSE(ctrl->isShowing());
}

TEST_F(FUIControllerTest, ArgumentsFollowTheScriptObjectAndFullScreenTakesTheRoot) {
    Env().DoString("ctrl = FUIController('Main', 'Common/Top', true); ctrl:SetArgs('a', 7); ctrl:Show()");
    // Lua counts from 1, so the list is the script object, 'a', 7, and index 3 holds the 7.
    auto result = Env().DoString(R"(
        return ctrl._lastOnOpenArgs[1] == ctrl._luaTable, ctrl._lastOnOpenArgs[3], ctrl.width == GRoot.inst.width,
               ctrl._luaTable._panel ~= nil, ctrl.isShowing
    )");
    EXPECT_TRUE(result[0].As<bool>());
    EXPECT_EQ(result[1].As<int>(), 7);
    EXPECT_TRUE(result[2].As<bool>());
    EXPECT_TRUE(result[3].As<bool>());
    EXPECT_TRUE(result[4].As<bool>());
    // The animation function declares one parameter and notes only 'a', though it is passed the
    // same list as OnOpen.
    EXPECT_EQ(Moments(), "init:top:nil openAnim:a open:a,7");
}

TEST_F(FUIControllerTest, DisposeDropsTheScriptObjectBeforeTheWindowGoes) {
    auto ctrl = FUIController::Create("Main", "Common/Top", false);
    ctrl->Show();
    ctrl->Dispose();
    EXPECT_FALSE(ctrl->_luaTable.isTable());
    // With this handle empty, the hiding that disposal brings has no function left to call.
    EXPECT_FALSE(ctrl->luaOnClose.isFunction());
    // Hidden by the disposal, but the script object was already let go: no "close".
    EXPECT_EQ(Moments().find("close"), std::string::npos) << Moments();
    EXPECT_EQ(ui::GRoot::inst()->GetTopWindow(), nullptr);
}

TEST_F(FUIControllerTest, AMissingItemOrPackageLeavesAnEmptyWindow) {
    // Both modules exist, so Create succeeds and the failure comes only when the window is shown.
    Script("ui/main/nothing.lua", kTop);
    Script("ui/absent/top.lua", kTop);
    // The first pair is a loaded package without that item, the second a package that was never
    // added.
    for (auto [pkg, name] : {std::pair{"Main", "Nothing"}, std::pair{"Absent", "Top"}}) {
        SCOPED_TRACE(pkg);
        auto ctrl = FUIController::Create(pkg, name, false);
        // The script's OnInit reads its children, which are not there: its error reaches the caller.
        EXPECT_THROW(ctrl->Show(), lua::LuaError);
        // The script error came after the component was found missing, so no content was ever set.
        EXPECT_EQ(ctrl->contentPane(), nullptr);
        ctrl->Dispose();
    }
}

TEST_F(FUIControllerTest, AScriptModuleThatIsMissingRaises) {
    // The module is loaded inside Create, so the caller gets the error and no controller.
    EXPECT_THROW(FUIController::Create("Main", "NoScript", false), lua::LuaError);
}

}  // namespace
}  // namespace rook
