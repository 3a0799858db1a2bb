// Lists driven from Lua as the game's scripts drive them: numItems with an item renderer, a
// virtual list scrolled by its scroll pane, selection modes and the item click.

#include <gtest/gtest.h>

#include <string>

#include "lua/bind/LuaEnv.h"
#include "lua/bind/LuaError.h"
#include "testing/UITest.h"

namespace rook::lua {
namespace {

// The sizes here give the numbers the tests expect. Rows 50 high with a gap of 10 start every 60,
// so a view 220 high shows rows 0 to 3, the last one (180 to 230) cut off by 10.
constexpr const char* kShop = R"({"id": "shp1", "name": "Shop", "items": [
  {"id": "row", "name": "Row", "type": "component", "extension": "button", "width": 200, "height": 50,
   "children": [{"type": "text", "name": "title"}]},
  {"id": "w", "name": "Window", "type": "component", "width": 400, "height": 600, "children": [
    {"type": "list", "name": "goods", "width": 200, "height": 220, "defaultItem": "row", "lineGap": 10}
  ]}
]})";

// GoogleTest builds a new fixture object for each test, and with it a new Lua environment, so a
// renderer or selection set in one test does not reach the next.
class GListFaceTest : public ui::UITest {
protected:
    // The base is set up first and the package served next, because the script's AddPackage needs
    // it. The script makes win and list without local, so they are globals that later DoString
    // calls on env still reach.
    void SetUp() override {
        UITest::SetUp();
        Serve("Shop", kShop);
        env.DoString(R"(
            UIPackage.AddPackage('Shop')
            win = UIPackage.CreateObject('Shop', 'Window')
            list = win:GetChild('goods')
        )");
    }
    LuaEnv env;
};

TEST_F(GListFaceTest, NumItemsCallsTheRendererForEachIndexWithPoolItems) {
    // The renderer holds calls and ids as upvalues, so after calls = {} it fills the new table.
    // kept saves the id of item 1 because the later rendering overwrites ids[1]. Going from 3
    // items to 1 puts two in the pool. Going to 4 renders all four indexes again, index 0
    // included, takes both items back and needs one more, so poolCount ends at 0.
    auto result = env.DoString(R"(
        local calls, ids = {}, {}
        local function render(index, item)
            calls[#calls + 1] = index
            item.title = 'goods ' .. index
            ids[index] = item.id
        end
        list.itemRenderer = render
        list.numItems = 3
        local first = table.concat(calls, ',')
        local kept = ids[1]
        list.numItems = 1
        local pooled = list.poolCount
        calls = {}
        list.numItems = 4
        return first, list:GetChildAt(2).title, pooled, table.concat(calls, ','), ids[1] == kept,
               list.poolCount, list.itemRenderer == render, list:GetChildAt(3).y, list.numItems
    )");
    ASSERT_EQ(result.size(), 9u);
    EXPECT_EQ(result[0].As<std::string>(), "0,1,2");
    EXPECT_EQ(result[1].As<std::string>(), "goods 2");
    EXPECT_EQ(result[2].As<int>(), 2);
    EXPECT_EQ(result[3].As<std::string>(), "0,1,2,3");
    EXPECT_TRUE(result[4].As<bool>()) << "item 1 came back from the pool";
    EXPECT_EQ(result[5].As<int>(), 0);
    EXPECT_TRUE(result[6].As<bool>()) << "the script's own function reads back";
    EXPECT_EQ(result[7].As<float>(), 180);  // 3 * (50 + 10)

    // Without a renderer numItems still sets the count. The refused 42 leaves the renderer nil,
    // while -1 raises no Lua error: it is logged once and the count becomes 0.
    result = env.DoString(R"(
        list.itemRenderer = nil
        list.numItems = 2
        local ok, err = pcall(function() list.itemRenderer = 42 end)
        list.numItems = -1
        return list.itemRenderer == nil, list.numItems, ok, tostring(err)
    )");
    EXPECT_TRUE(result[0].As<bool>());
    EXPECT_EQ(result[1].As<int>(), 0);
    EXPECT_FALSE(result[2].As<bool>());
    EXPECT_NE(result[3].As<std::string>().find("itemRenderer must be a function or nil"), std::string::npos);
    EXPECT_EQ(CountLogged(engine::LogType::Error, "GList 'goods': numItems -1 is negative, taken as 0"), 1);
}

TEST_F(GListFaceTest, ARendererErrorReachesTheScriptThatSetNumItems) {
    // The assignment fails with the renderer's error, yet the count is 3 afterwards and the item
    // after the failing one exists, at y 2 * 60 = 120.
    auto result = env.DoString(R"(
        list.itemRenderer = function(index) if index == 1 then error('no price for ' .. index) end end
        local ok, err = pcall(function() list.numItems = 3 end)
        return ok, tostring(err), list.numItems, list:GetChildAt(2).y
    )");
    EXPECT_FALSE(result[0].As<bool>());
    EXPECT_NE(result[1].As<std::string>().find("no price for 1"), std::string::npos) << result[1].As<std::string>();
    EXPECT_EQ(result[2].As<int>(), 3);
    EXPECT_EQ(result[3].As<float>(), 120) << "laid out on the next change at the latest";
}

TEST_F(GListFaceTest, AVirtualListRendersWhatComesIntoViewAsItScrolls) {
    // rendered is replaced before each step, so each string holds only the indexes which that step
    // rendered. The onScroll handler notes the item shown by child 0 and the position, one entry
    // for each of the three scrolls; it is added after numItems is set.
    auto result = env.DoString(R"(
        local rendered = {}
        list:SetVirtual()
        list.itemRenderer = function(index, item)
            rendered[#rendered + 1] = index
            item.title = 'row ' .. index
        end
        list.numItems = 10000
        local atStart = table.concat(rendered, ',')
        local pane = list.scrollPane
        local seen = {}
        pane.onScroll:Add(function()
            seen[#seen + 1] = list:ChildIndexToItemIndex(0) .. '@' .. math.tointeger(pane.posY)
        end)
        rendered = {}
        pane.posY = 600          -- rows 60 apart: 10 .. 13 show
        local afterScroll = table.concat(rendered, ',')
        rendered = {}
        pane:SetPosY(630)        -- 10 .. 14: only 14 is new
        local afterNudge = table.concat(rendered, ',')
        pane:ScrollBottom()
        return atStart, afterScroll, afterNudge, list.numChildren, table.concat(seen, ' '),
               list:GetChildAt(list.numChildren - 1).title, pane.percY, pane.contentHeight, pane.viewHeight,
               list:ItemIndexToChildIndex(9999), list.isVirtual
    )");
    ASSERT_EQ(result.size(), 11u);
    EXPECT_EQ(result[0].As<std::string>(), "0,1,2,3");
    EXPECT_EQ(result[1].As<std::string>(), "10,11,12,13");
    // At 630 row 10 (600 to 650) still shows its last 20, and row 14 starts at 840, just inside
    // the lower edge at 850. Rows 10 to 13 stay in view and are not rendered again.
    EXPECT_EQ(result[2].As<std::string>(), "14");
    EXPECT_EQ(result[3].As<int>(), 4);
    EXPECT_EQ(result[4].As<std::string>(), "10@600 10@630 9996@599770") << "items are in place when onScroll runs";
    EXPECT_EQ(result[5].As<std::string>(), "row 9999");
    EXPECT_EQ(result[6].As<float>(), 1);
    // 10000 * 60 less the gap after the last row. The lowest position is therefore 599990 - 220 =
    // 599770, where row 9996 (599760 to 599810) is the first in view and item 9999 is child 3.
    EXPECT_EQ(result[7].As<float>(), 599990);
    EXPECT_EQ(result[8].As<float>(), 220);
    EXPECT_EQ(result[9].As<int>(), 3);
    EXPECT_TRUE(result[10].As<bool>());
}

TEST_F(GListFaceTest, ARendererThatKeepsChangingAVirtualListIsStopped) {
    // Each call of the renderer raises numItems, which would call for another rendering without
    // end. The list breaks the loop itself, logs it once and returns normally, so pcall gives
    // true; the children are still just the 4 rows that fill the view.
    auto result = env.DoString(R"(
        list:SetVirtual()
        list.itemRenderer = function(index) list.numItems = list.numItems + 1 end
        local ok = pcall(function() list.numItems = 5 end)
        return ok, list.numChildren
    )");
    EXPECT_TRUE(result[0].As<bool>());
    EXPECT_EQ(result[1].As<int>(), 4);
    EXPECT_EQ(CountLogged(engine::LogType::Error, "the item renderer changes the list on every call"), 1);
}

TEST_F(GListFaceTest, SelectionModesAndTheItemClick) {
    // In the mode the list starts with, a click replaces the selection: 1, then 2. Item 2 is still
    // selected after the switch to Multiple, so the click on 0 joins it, AddSelection adds 3, and
    // the second click on 2 leaves 0,3. In None both the click and selectedIndex = 1 leave the
    // selection empty and selectedIndex at -1.
    auto result = env.DoString(R"(
        list.numItems = 4
        local clicked = {}
        list.onClickItem:Add(function(item) clicked[#clicked + 1] = list:GetChildIndex(item) end)
        local function selection() return table.concat(list:GetSelection(), ',') end
        local out = {}
        list:GetChildAt(1):FireClick()           -- a touch on the item
        list:FireClickItem(list:GetChildAt(2))
        out[#out + 1] = selection() .. '/' .. list.selectedIndex
        list.selectionMode = ListSelectionMode.Multiple
        list:FireClickItem(list:GetChildAt(0))
        list:AddSelection(3)
        list:FireClickItem(list:GetChildAt(2))   -- selected: the click lets it go
        out[#out + 1] = selection()
        list:RemoveSelection(0)
        out[#out + 1] = selection() .. '/' .. tostring(list:IsSelected(3))
        list.selectionMode = ListSelectionMode.None
        list:FireClickItem(list:GetChildAt(1))
        list.selectedIndex = 1
        out[#out + 1] = selection() .. '/' .. list.selectedIndex
        list.selectionMode = ListSelectionMode.Single
        list.selectedIndex = 3
        list:ClearSelection()
        out[#out + 1] = selection() .. '/' .. list.selectedIndex
        return table.concat(out, ' '), table.concat(clicked, ','), list.onClickItem.isEmpty
    )");
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0].As<std::string>(), "2/2 0,3 3/true /-1 /-1");
    // Each FireClick and FireClickItem reaches the handler once, in order, even in mode None.
    // AddSelection and setting selectedIndex are not clicks and add nothing here.
    EXPECT_EQ(result[1].As<std::string>(), "1,2,0,2,1");
    EXPECT_FALSE(result[2].As<bool>());
}

TEST_F(GListFaceTest, LayoutAndEnumerationsAreCheckedFromScripts) {
    auto result = env.DoString(R"(
        list.layout = ListLayoutType.FlowHorizontal
        list.columnCount = 2
        list.columnGap = 4
        list.align = AlignType.Center
        list.verticalAlign = VertAlignType.Middle
        list.numItems = 3
        local ok, err = pcall(function() list.layout = 9 end)
        return list:GetChildAt(1).x, list:GetChildAt(2).y, list.scrollPane.contentWidth, ok, tostring(err),
               list.layout == ListLayoutType.FlowHorizontal
    )");
    ASSERT_EQ(result.size(), 6u);
    // 404 wide in a 200 view: no room to centre; 110 high in 220: 55 down.
    EXPECT_EQ(result[0].As<float>(), 204);
    // With two columns item 2 opens the second row: 60 down, plus the 55 from centring, gives 115.
    EXPECT_EQ(result[1].As<float>(), 115);
    EXPECT_EQ(result[2].As<float>(), 404);
    // The refused 9 raises a Lua error that names the property and the number, and the layout set
    // before it stays in force.
    EXPECT_FALSE(result[3].As<bool>());
    EXPECT_NE(result[4].As<std::string>().find("layout 9 is not one of its values"), std::string::npos);
    EXPECT_TRUE(result[5].As<bool>());
}

}  // namespace
}  // namespace rook::lua
