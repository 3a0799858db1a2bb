#include "platform/render/UIPainter.h"

#include <gtest/gtest.h>

#include "platform/ui/GList.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIPackage.h"
#include "testing/BundleTest.h"
#include "testing/RenderTest.h"

namespace rook::render {
namespace {

// Rows 6 wide and 2 high, red and green, in a 4 x 4 list at (1, 1) of an 8 x 8 screen.
constexpr const char* kListPackage = R"({"id": "lp01", "name": "ListPics", "items": [
  {"id": "r", "name": "RedRow", "type": "component", "width": 6, "height": 2,
   "children": [{"type": "image", "name": "img", "src": "red", "width": 6, "height": 2}]},
  {"id": "g", "name": "GreenRow", "type": "component", "width": 6, "height": 2,
   "children": [{"type": "image", "name": "img", "src": "green", "width": 6, "height": 2}]},
  {"id": "red", "name": "red", "type": "image", "file": "red.png", "width": 2, "height": 2},
  {"id": "green", "name": "green", "type": "image", "file": "green.png", "width": 2, "height": 2},
  {"id": "p", "name": "Panel", "type": "component", "width": 8, "height": 8, "children": [
    {"type": "list", "name": "list", "x": 1, "y": 1, "width": 4, "height": 4, "defaultItem": "r",
     "items": [{}, {"url": "g"}, {}]}]}
]})";

class ListPaintTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        engine::Screen::SetResolution(8, 8);
        Serve("ListPics", kListPackage);
        Picture("red.png", engine::SolidPng(2, 2, {255, 0, 0, 255}));
        Picture("green.png", engine::SolidPng(2, 2, {0, 255, 0, 255}));
        ASSERT_TRUE(ui::UIPackage::AddPackage("ListPics"));
    }
    std::vector<std::string> Screen() { return Rows(*Renderer::CaptureScreen(), PixelKey); }
};

TEST_F(ListPaintTest, AListDrawsItsItemsScrolledAndClippedToItsBounds) {
    auto panel = std::dynamic_pointer_cast<ui::GComponent>(ui::UIPackage::CreateObject("ListPics", "Panel"));
    ASSERT_TRUE(panel);
    ui::GRoot::inst()->AddChild(panel);
    auto list = std::dynamic_pointer_cast<ui::GList>(panel->GetChild("list"));
    ASSERT_TRUE(list);
    struct Case {
        float posY;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {0, {"........", ".RRRR...", ".RRRR...", ".GGGG...", ".GGGG...", "........"}},
        {1, {"........", ".RRRR...", ".GGGG...", ".GGGG...", ".RRRR...", "........"}},
        {5, {"........", ".GGGG...", ".GGGG...", ".RRRR...", ".RRRR...", "........"}},  // kept to 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posY);
        list->scrollPane().SetPosY(c.posY);
        const auto rows = Screen();
        for (std::size_t y = 0; y < c.rows.size(); ++y) EXPECT_EQ(rows[y], c.rows[y]) << "row " << y;
        EXPECT_EQ(rows[7], "........");
    }
}

TEST_F(ListPaintTest, AVirtualListDrawsWhatItHoldsInView) {
    auto list = std::make_shared<ui::GList>();
    list->SetSize(8, 3);
    list->SetXY(0, 2);
    list->SetDefaultItem("ui://ListPics/GreenRow");
    list->SetVirtual();
    list->SetNumItems(1000);
    ui::GRoot::inst()->AddChild(list);
    list->scrollPane().SetPosY(2500);
    EXPECT_FLOAT_EQ(list->scrollPane().posY(), 1997) << "the last 3 of 2000";
    ASSERT_EQ(list->numChildren(), 2);
    EXPECT_EQ(list->ChildIndexToItemIndex(0), 998);
    const auto rows = Screen();
    EXPECT_EQ(rows[1], "........");
    for (int y = 2; y < 5; ++y) EXPECT_EQ(rows[y], "GGGGGG..") << "row " << y;
    EXPECT_EQ(rows[5], "........");
}

}  // namespace
}  // namespace rook::render
