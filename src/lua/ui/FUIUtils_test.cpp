// FUIUtils: the log capture with its cap and event, package-item extensions with script
// peers, and font replacement.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "lua/ZeluaEvent.h"
#include "lua/bind/ui/LuaScriptPeer.h"
#include "lua/ui/FUIUtils.h"
#include "platform/ui/FontManager.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIObjectFactory.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/Window.h"
#include "testing/LuaTest.h"

namespace rook {
namespace {

// Page nests a Card through src "c", so creating Page also builds a Card and runs whatever
// extension is set for it. Card itself is declared as a button with a title, which lets the tests
// tell a GButton from a plain GComponent.
constexpr const char* kShop = R"({"id": "sh01", "name": "Shop", "items": [
  {"id": "c", "name": "Card", "type": "component", "extension": "button", "children": [{"type": "text", "name": "title"}]},
  {"id": "p", "name": "Page", "type": "component", "children": [{"type": "component", "name": "card", "src": "c"}]}
]})";

class FUIUtilsTest : public testing::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        // Subscribers of the event bus that belong to earlier environments must not hear these.
        ZeluaEvent::Clear();
        FUIUtils::linkList.clear();
        ui::UIPackage::SetLoader([](const std::string& name) -> std::optional<std::string> {
            if (name == "Shop") return std::string(kShop);
            return std::nullopt;
        });
        ui::UIPackage::AddPackage("Shop");
    }
    // The extension lambdas and event handlers hold Lua references, so they are cleared before the
    // base fixture is torn down. The list is static and would otherwise carry lines into the next
    // test.
    void TearDown() override {
        FUIUtils::linkList.clear();
        ZeluaEvent::Clear();
        if (ui::GRoot::exists()) ui::GRoot::inst()->Dispose();
        ui::UIObjectFactory::Clear();
        ui::UIPackage::RemoveAllPackages();
        ui::UIPackage::SetLoader({});
        ui::FontManager::Clear();
        LuaTest::TearDown();
    }
};

TEST_F(FUIUtilsTest, The101stMessageDropsTheOldest) {
    for (int i = 1; i <= 101; ++i) FUIUtils::HandleLog("line " + std::to_string(i), "", 3);
    auto console = FUIUtils::GetConsole();
    ASSERT_EQ(console.size(), 100u);
    EXPECT_EQ(console.front(), "line 101");
    EXPECT_EQ(console.back(), "line 2");
}

// The handler calls HandleLog from inside the event. The inside flag turns that call back at once,
// so "echo of boom" is neither stored nor raised again; without the flag the two would call each
// other without end.
TEST_F(FUIUtilsTest, TheHandleLogEventHearsEachMessageAndItsOwnLinesAreNotCapturedAgain) {
    Env().DoString(R"(
        heard = {}
        ZeluaEvent.AddEvent('HandleLog', function(text, stack, kind)
            heard[#heard + 1] = text .. '|' .. stack .. '|' .. kind
            FUIUtils.HandleLog('echo of ' .. text, '', 3)
        end)
    )");
    FUIUtils::HandleLog("boom", "at x", 0);
    EXPECT_EQ(Env().DoString("return table.concat(heard, ';')")[0].As<std::string>(), "boom|at x|0");
    EXPECT_EQ(FUIUtils::GetConsole(), std::vector<std::string>{"boom"});
}

// The Card is reached as a child of Page, which shows that the extension also applies to nested
// items and not just to objects created directly.
TEST_F(FUIUtilsTest, AnExtensionMakesItsBaseTypeAndKeepsTheTableAsPeer) {
    Env().DoString(R"(
        Card = {}
        function Card.Extend(component)
            local peer = { component = component, closed = 0 }
            function peer:OnExtendClose() self.closed = self.closed + 1 end
            return peer
        end
        FUIUtils.SetExtension('ui://Shop/Card', GButton, Card)
        page = UIPackage.CreateObject('Shop', 'Page')
        card = page:GetChild('card')
    )");
    // Hiding the window must reach the peer of a component nested in its content, exactly once. A
    // title that is not nil shows that the object really was made as a GButton.
    auto result = Env().DoString(R"(
        local win = Window(); win.contentPane = page; win:Show(); win:Hide()
        return card.scriptPeer.component == card, card.scriptPeer.closed, card.title ~= nil
    )");
    EXPECT_TRUE(result[0].As<bool>());
    EXPECT_EQ(result[1].As<int>(), 1);
    EXPECT_TRUE(result[2].As<bool>());
}

// Extend answers 42, which is no table, so SetScriptPeer is skipped but the component is still
// returned. The missing title shows that the base type given to SetExtension wins over the item's
// own "button" extension.
TEST_F(FUIUtilsTest, AnExtendAnsweringNoTableGivesNoPeerAndABadBaseTypeIsRefused) {
    Env().DoString(R"(
        FUIUtils.SetExtension('ui://Shop/Card', 'GComponent', { Extend = function(c) return 42 end })
        plain = UIPackage.CreateObject('Shop', 'Card')
    )");
    EXPECT_TRUE(Env().DoString("return plain.scriptPeer == nil and plain.title == nil")[0].As<bool>());
    EXPECT_THROW(Env().DoString("FUIUtils.SetExtension('ui://Shop/Card', Window, {})"), lua::LuaError);
    // A table without Extend: an error line, and a component without a peer.
    Env().DoString("FUIUtils.SetExtension('ui://Shop/Card', GButton, {}); bare = UIPackage.CreateObject('Shop', 'Card')");
    EXPECT_TRUE(Env().DoString("return bare ~= nil and bare.scriptPeer == nil")[0].As<bool>());
}

// The system font does not exist on purpose: the replacement still takes the old name and keeps
// the name it was asked for, only with an empty file path.
TEST_F(FUIUtilsTest, ReplaceFontPutsTheSystemFontUnderTheOldName) {
    auto old = std::make_shared<ui::DynamicFont>("Arvo", "font bytes");
    ui::FontManager::RegisterFont(old, "Arvo");
    FUIUtils::ReplaceFont("Arvo", "No Such System Font");
    auto font = ui::FontManager::GetFont("Arvo");
    EXPECT_NE(font, old);
    EXPECT_EQ(font->systemName(), "No Such System Font");
    EXPECT_TRUE(font->systemFile().empty());
    // The old font is registered under no name any more.
    EXPECT_FALSE(ui::FontManager::IsRegistered("No Such System Font"));
}

}  // namespace
}  // namespace rook
