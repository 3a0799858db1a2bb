// The UI toolkit's script face, walked from Lua against docs/lua/ui.md, and driven from Lua as
// the game's scripts drive it: a package's component, its children, a button's click, a
// controller, a progress bar, a window. Lists have their own tests (wrap_GList_test.cpp).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lua/bind/LuaEnv.h"
#include "lua/bind/LuaError.h"
#include "platform/ui/EmojiTable.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GLoader.h"
#include "platform/ui/GTextInput.h"
#include "platform/ui/NTexture.h"
#include "testing/ScriptFaceReference.h"
#include "testing/UITest.h"

namespace rook::lua {
namespace {

constexpr const char* kPanel = R"({"id": "pnl1", "name": "Panel", "items": [
  {"id": "b", "name": "Button", "type": "component", "extension": "button", "title": "Go",
   "children": [{"type": "text", "name": "title"}]},
  {"id": "bar", "name": "Bar", "type": "component", "extension": "progressBar", "width": 100,
   "children": [{"type": "image", "name": "bar", "width": 100}]},
  {"id": "row", "name": "Row", "type": "component", "width": 100, "height": 20},
  {"id": "m", "name": "Main", "type": "component", "width": 400, "height": 300,
   "children": [
     {"type": "text", "name": "label", "text": "hello"},
     {"type": "component", "name": "ok", "src": "b"},
     {"type": "progressBar", "name": "hp", "src": "bar", "value": 30, "max": 60},
     {"type": "input", "name": "input"},
     {"type": "loader", "name": "pic"},
     {"type": "image", "name": "icon"},
     {"type": "graph", "name": "shape"},
     {"type": "group", "name": "group"},
     {"type": "list", "name": "list", "width": 100, "height": 60, "defaultItem": "row", "items": [{}, {}]}],
   "controllers": [{"name": "tab", "pages": ["a", "b", "c"]}],
   "transitions": [{"name": "fade", "steps": [{"time": 0.5, "property": "alpha", "value": 0}]}]}
]})";

class UIFaceTest : public ui::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        Serve("Panel", kPanel);
    }
    LuaEnv env;
};

TEST_F(UIFaceTest, EveryMemberOfTheReferenceIsFoundWithItsKind) {
    env.DoString("UIPackage.AddPackage('Panel'); main = UIPackage.CreateObject('Panel', 'Main')");
    env.SetGlobal("texture", std::make_shared<ui::NTexture>(std::make_shared<engine::Texture2D>(2, 2, "t")));
    env.SetGlobal("emoji", ui::Emoji{"ui://pnl1b"});
    const auto problems = testing::WalkFamily(
        env, "ui",
        {
            {"EventListener", "main:GetChild('ok').onClick"},
            {"GObject", "main:GetChild('icon')"},
            {"GImage", "main:GetChild('icon')"},
            {"GGraph", "main:GetChild('shape')"},
            {"GGroup", "main:GetChild('group')"},
            {"GComponent", "main"},
            {"GButton", "main:GetChild('ok')"},
            {"GTextField", "main:GetChild('label')"},
            {"GTextInput", "main:GetChild('input')"},
            {"GLoader", "main:GetChild('pic')"},
            {"NTexture", "texture"},
            {"GProgressBar", "main:GetChild('hp')"},
            {"Controller", "main:GetController('tab')"},
            {"Transition", "main:GetTransition('fade')"},
            {"GRoot", "GRoot.inst"},
            {"Window", "Window()"},
            {"UIPackage", "UIPackage.GetByName('Panel')"},
            {"UBBParser", "UBBParser()"},
            {"Emoji", "emoji"},
            {"GList", "main:GetChild('list')"},
            {"ScrollPane", "main:GetChild('list').scrollPane"},
            {"ItemEventListener", "main:GetChild('list').onClickItem"},
        },
        {"EventListener", "GObject", "GImage", "GGraph", "GGroup", "GComponent", "GButton", "GTextField", "GTextInput",
         "GLoader", "NTexture", "GProgressBar", "Controller", "Transition", "GRoot", "Window", "UIPackage", "UBBParser",
         "Emoji", "GList", "ScrollPane", "ItemEventListener", "ListLayoutType", "ListSelectionMode", "AlignType",
         "VertAlignType"});
    for (const auto& p : problems) ADD_FAILURE() << p;
}

TEST_F(UIFaceTest, ScriptsBuildAndDriveAComponent) {
    auto result = env.DoString(R"(
        UIPackage.AddPackage('Panel')
        local main = UIPackage.CreateObject('Panel', 'Main')
        local clicks = {}
        local function one() clicks[#clicks + 1] = 'one' end
        local function two() clicks[#clicks + 1] = 'two' end
        local ok = main:GetChild('ok')
        ok.onClick:Add(one)
        ok.onClick:Add(two)
        ok.onClick:Add(one)
        ok:FireClick()
        ok.onClick:Remove(one)       -- the latest subscription of one
        ok:FireClick()
        ok.title = 'Done'
        local hp = main:GetChild('hp')
        hp.value = 45
        local tab = main:GetController('tab')
        local changes = 0
        tab.onChanged:Add(function() changes = changes + 1 end)
        tab.selectedIndex = 2
        main:GetChild('label').text = 'bye'
        main.x = 10; main.alpha = 0.5; main.visible = false
        GRoot.inst:AddChild(main)
        return table.concat(clicks, ','), ok:GetChild('title').text, hp.percent, tab.selectedPage, changes,
               main.parent == GRoot.inst, main:GetChild('label').text, main.x, main.alpha, main.visible,
               main:GetChild('nothing') == nil
    )");
    ASSERT_EQ(result.size(), 11u);
    EXPECT_EQ(result[0].As<std::string>(), "one,two,one,one,two");
    EXPECT_EQ(result[1].As<std::string>(), "Done");
    EXPECT_DOUBLE_EQ(result[2].As<double>(), 0.75);
    EXPECT_EQ(result[3].As<std::string>(), "c");
    EXPECT_EQ(result[4].As<int>(), 1);
    EXPECT_TRUE(result[5].As<bool>());
    EXPECT_EQ(result[6].As<std::string>(), "bye");
    EXPECT_EQ(result[7].As<float>(), 10);
    EXPECT_EQ(result[8].As<float>(), 0.5f);
    EXPECT_FALSE(result[9].As<bool>());
    EXPECT_TRUE(result[10].As<bool>());
}

TEST_F(UIFaceTest, ALuaErrorInAClickReachesWhoeverClicked) {
    env.DoString(R"(
        UIPackage.AddPackage('Panel')
        button = UIPackage.CreateObject('Panel', 'Button')
        button.onClick:Add(function() error('boom') end)
    )");
    EXPECT_THROW(env.DoString("button:FireClick()"), LuaError);
    try {
        env.DoString("button.onClick:Add(42)");
        ADD_FAILURE() << "a number was taken as a subscriber";
    } catch (const LuaError& e) {
        EXPECT_NE(std::string(e.what()).find("Add needs a function"), std::string::npos) << e.what();
    }
}

TEST_F(UIFaceTest, BadPackagesAndMissingItemsGiveNilAndALogLine) {
    Serve("Broken", "{ not json");
    auto result = env.DoString(R"(
        return UIPackage.AddPackage('Broken') == nil, UIPackage.AddPackage('Absent') == nil,
               UIPackage.CreateObject('Panel', 'Main') == nil,
               UIPackage.AddPackage('Panel') ~= nil and UIPackage.CreateObject('Panel', 'NoSuchItem') == nil
    )");
    for (std::size_t i = 0; i < result.size(); ++i) EXPECT_TRUE(result[i].As<bool>()) << "result " << i;
    EXPECT_EQ(CountLogged(engine::LogType::Error, "cannot add package 'Broken'"), 1);
    EXPECT_EQ(CountLogged(engine::LogType::Error, "cannot add package 'Absent'"), 1);
    EXPECT_EQ(CountLogged(engine::LogType::Error, "no item 'NoSuchItem'"), 1);
}

TEST_F(UIFaceTest, AWindowFromLuaShowsItsContentAndHides) {
    auto result = env.DoString(R"(
        UIPackage.AddPackage('Panel')
        local win = Window()
        win.contentPane = UIPackage.CreateObject('Panel', 'Main')
        win:Show()
        local shown = win.isShowing and GRoot.inst:GetTopWindow() == win
        win:Hide()
        return shown, win.isShowing, win.width, win.inited
    )");
    ASSERT_EQ(result.size(), 4u);
    EXPECT_TRUE(result[0].As<bool>());
    EXPECT_FALSE(result[1].As<bool>());
    EXPECT_EQ(result[2].As<float>(), 400);
    EXPECT_TRUE(result[3].As<bool>());
}

}  // namespace
}  // namespace rook::lua
