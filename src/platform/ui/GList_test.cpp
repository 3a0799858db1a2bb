/*
 * Drives lists built in code and lists read from a served package, and checks where items stand,
 * which items exist, what scrolling does and what is selected. The fixture serves the package
 * before a test body runs; most tests then build a list, set its layout and item count, and read
 * back its children, its scroll pane and the log. Nearly all expected numbers come from one item
 * size, 100 x 40, in a 300 x 200 view with gaps of 10 across and 5 down, so rows start 45 apart
 * and columns 110 apart. Changing the item, the view or the gaps moves those numbers throughout.
 */
#include "platform/ui/GList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/GButton.h"
#include "testing/UITest.h"

namespace rook::ui {
namespace {

// The three lists cover different ways in: "list" mixes its default item with one entry of its own
// URL, "endless" is virtual and so declares no items, and "broken" has a default item in a package
// that is not served, next to one entry that can be made. The default items are written as a bare
// id, as a URL by names and as a URL by id.
constexpr const char* kLists = R"({"id": "ls01", "name": "Lists", "items": [
  {"id": "it", "name": "Item", "type": "component", "extension": "button", "width": 100, "height": 40,
   "children": [{"type": "text", "name": "title"}]},
  {"id": "big", "name": "Big", "type": "component", "width": 150, "height": 60},
  {"id": "m", "name": "Main", "type": "component", "width": 400, "height": 300, "children": [
    {"type": "list", "name": "list", "x": 10, "y": 20, "width": 300, "height": 200, "defaultItem": "it",
     "layout": "flowHorizontal", "lineGap": 5, "columnGap": 10, "selectionMode": "multiple",
     "items": [{"name": "a", "title": "A"}, {"name": "b"}, {"url": "big", "name": "c"}]},
    {"type": "list", "name": "endless", "width": 300, "height": 200, "defaultItem": "ui://Lists/Item",
     "virtual": true, "lineGap": 5},
    {"type": "list", "name": "broken", "width": 100, "height": 100, "defaultItem": "ui://nopkg1xx",
     "items": [{}, {"name": "second"}, {"url": "big"}]}
  ]}
]})";

using Places = std::vector<std::pair<float, float>>;

class GListTest : public UITest {
protected:
    // The package is served before AddPackage asks for it. A failed ASSERT here makes gtest skip
    // the test body, so no test runs against a missing package.
    void SetUp() override {
        UITest::SetUp();
        Serve("Lists", kLists);
        ASSERT_TRUE(UIPackage::AddPackage("Lists"));
    }

    // A list of the package's 100 x 40 item in a 300 x 200 view, 5 apart vertically and 10
    // horizontally.
    static std::shared_ptr<GList> MakeList(bool isVirtual = false) {
        // The list has no parent and is not told its item count, so a test can still change layout
        // and alignment before the first items are made.
        auto list = std::make_shared<GList>();
        list->SetSize(300, 200);
        list->SetDefaultItem("ui://Lists/Item");
        list->SetLineGap(5);
        list->SetColumnGap(10);
        if (isVirtual) list->SetVirtual();
        return list;
    }

    // Positions come in child order. For a virtual list entry k is therefore the k-th item held,
    // not item k; ChildIndexToItemIndex makes the step between them.
    static std::vector<std::pair<float, float>> PlacesOf(const GList& list) {
        std::vector<std::pair<float, float>> out;
        for (const auto& child : list.children()) out.emplace_back(child->x(), child->y());
        return out;
    }
};

// Runs the same table through a plain and a virtual list, so that the two ways of placing items
// cannot drift apart.
TEST_F(GListTest, LayoutsPlaceTheirItems) {
    struct Case {
        const char* name;
        ListLayoutType layout;
        int lineCount, columnCount;
        AlignType align;
        VertAlignType verticalAlign;
        Places expected;
        float contentWidth, contentHeight;
    };
    using L = ListLayoutType;
    // Two items fit a line because 100 + 10 + 100 = 210 is within 300 and a third needs 320; four
    // fit a column at 175, a fifth needs 220. A set count wins over the fit, so three a line make
    // content 320 wide. A pagination page is as wide as the view: item 2 starts at 300, and three
    // pages make 900. Centring adds (300 - 210) / 2 = 45 and (200 - 130) / 2 = 35 to the positions
    // but not to the content size. Content wider than the view, as 540 is, gets no shift across.
    const std::vector<Case> cases = {
        {"single column", L::SingleColumn, 0, 0, AlignType::Left, VertAlignType::Top,
         {{0, 0}, {0, 45}, {0, 90}, {0, 135}, {0, 180}}, 100, 220},
        {"single row", L::SingleRow, 0, 0, AlignType::Left, VertAlignType::Top,
         {{0, 0}, {110, 0}, {220, 0}, {330, 0}, {440, 0}}, 540, 40},
        {"flow horizontal: two fit a line", L::FlowHorizontal, 0, 0, AlignType::Left, VertAlignType::Top,
         {{0, 0}, {110, 0}, {0, 45}, {110, 45}, {0, 90}}, 210, 130},
        {"flow horizontal, three a line by columnCount", L::FlowHorizontal, 0, 3, AlignType::Left, VertAlignType::Top,
         {{0, 0}, {110, 0}, {220, 0}, {0, 45}, {110, 45}}, 320, 85},
        {"flow vertical: four fit a column", L::FlowVertical, 0, 0, AlignType::Left, VertAlignType::Top,
         {{0, 0}, {0, 45}, {0, 90}, {0, 135}, {110, 0}}, 210, 175},
        {"flow vertical, two a column by lineCount", L::FlowVertical, 2, 0, AlignType::Left, VertAlignType::Top,
         {{0, 0}, {0, 45}, {110, 0}, {110, 45}, {220, 0}}, 320, 85},
        {"pagination, one line a page", L::Pagination, 1, 0, AlignType::Left, VertAlignType::Top,
         {{0, 0}, {110, 0}, {300, 0}, {410, 0}, {600, 0}}, 900, 40},
        {"pagination, one item a page", L::Pagination, 1, 1, AlignType::Left, VertAlignType::Top,
         {{0, 0}, {300, 0}, {600, 0}, {900, 0}, {1200, 0}}, 1500, 40},
        {"flow horizontal centred", L::FlowHorizontal, 0, 0, AlignType::Center, VertAlignType::Middle,
         {{45, 35}, {155, 35}, {45, 80}, {155, 80}, {45, 125}}, 210, 130},
        {"single row at the bottom right, wider than the view", L::SingleRow, 0, 0, AlignType::Right,
         VertAlignType::Bottom, {{0, 160}, {110, 160}, {220, 160}, {330, 160}, {440, 160}}, 540, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool isVirtual : {false, true}) {
            SCOPED_TRACE(isVirtual ? "virtual" : "not virtual");
            // A fresh list for each run, since the setters below would otherwise leave values from
            // the case before.
            auto list = MakeList(isVirtual);
            list->SetLayout(c.layout);
            list->SetLineCount(c.lineCount);
            list->SetColumnCount(c.columnCount);
            list->SetAlign(c.align);
            list->SetVerticalAlign(c.verticalAlign);
            list->SetNumItems(5);
            EXPECT_EQ(list->numItems(), 5);
            EXPECT_FLOAT_EQ(list->scrollPane().contentWidth(), c.contentWidth);
            EXPECT_FLOAT_EQ(list->scrollPane().contentHeight(), c.contentHeight);
            // A virtual list holds only what its view shows; those stand where all would.
            ASSERT_GT(list->numChildren(), 0);
            for (int k = 0; k < list->numChildren(); ++k) {
                // The virtual single row holds only the items that start at 0, 110 and 220, so the
                // expected place is looked up by item index and not by counting to five.
                const int index = list->ChildIndexToItemIndex(k);
                // An index of -1 would read before the start of the expected places, so the test
                // stops here instead.
                ASSERT_GE(index, 0);
                EXPECT_EQ(PlacesOf(*list)[k], c.expected[index]) << "item " << index;
            }
            // The count of children is fixed only for the plain list; a virtual one holds as many
            // as the case's view shows.
            if (!isVirtual) {
                EXPECT_EQ(list->numChildren(), 5);
            }
        }
    }
}

// A plain list measures its children one by one, and a size change of a child or of the list, or a
// removal, lays it out again without a call from the test.
TEST_F(GListTest, ItemsOfTheirOwnSizesFlowAndFollowChanges) {
    auto list = MakeList();
    list->SetLayout(ListLayoutType::FlowHorizontal);
    list->AddItemFromPool();
    // Big is 150 x 60: 100 + 10 + 150 = 260 fits the 300 line, while another 100 would need 370
    // and wraps to y = 60 + 5.
    auto big = list->AddItemFromPool("ui://Lists/Big");
    auto last = list->AddItemFromPool();
    // The big one still fits the first line; the line is as tall as it.
    EXPECT_EQ(PlacesOf(*list), (Places{{0, 0}, {110, 0}, {0, 65}}));
    // Now 100 + 10 + 200 = 310 no longer fits, and neither does 200 + 10 + 100, so there are three
    // lines, at 0, 45 and 45 + 60 + 5 = 110.
    big->SetSize(200, 60);
    EXPECT_EQ(PlacesOf(*list), (Places{{0, 0}, {0, 45}, {0, 110}})) << "a child's new size lays the list out again";
    // At 500 wide all three share a line, 100 + 10 + 200 + 10 + 100 = 420.
    list->SetSize(500, 200);
    EXPECT_EQ(PlacesOf(*list), (Places{{0, 0}, {110, 0}, {320, 0}})) << "so does the list's";
    list->RemoveChild(big);
    EXPECT_EQ(PlacesOf(*list), (Places{{0, 0}, {110, 0}}));
    EXPECT_EQ(last->x(), 110);
}

TEST_F(GListTest, NumItemsMakesAndReturnsPoolItems) {
    auto list = MakeList();
    list->SetNumItems(3);
    // This is a copy of the child list, not a reference, so it still names the first three objects
    // after they have gone to the pool and can be compared by pointer.
    const auto first = list->children();
    list->SetNumItems(1);
    EXPECT_EQ(list->numChildren(), 1);
    EXPECT_EQ(list->poolCount(), 2);
    list->SetNumItems(4);
    EXPECT_EQ(list->poolCount(), 0);
    // The ones that left come back before any is made.
    EXPECT_EQ(list->GetChildAt(0), first[0]);
    // The order matters as well: the items come back to the places they had.
    EXPECT_EQ(list->GetChildAt(1), first[1]);
    EXPECT_EQ(list->GetChildAt(2), first[2]);

    // The end is exclusive: of four children, 1 and 2 go, and the first and the last stay.
    list->RemoveChildrenToPool(1, 3);
    EXPECT_EQ(list->numChildren(), 2);
    EXPECT_EQ(list->poolCount(), 2);
    auto code = list->AddChild(std::make_shared<GComponent>());
    list->RemoveChildToPool(code);
    EXPECT_TRUE(code->isDisposed()) << "an object of no package item cannot be handed out again";
    // The object is still a child here, so returning it also takes it out of the list. It is
    // first[0], which the next line returns again; the pool grows from 2 to 3 only.
    list->ReturnToPool(list->GetChildAt(0));
    list->ReturnToPool(first[0]);
    EXPECT_EQ(list->poolCount(), 3) << "an object returned twice waits once";

    list->SetNumItems(-3);
    EXPECT_EQ(list->numItems(), 0);
    EXPECT_EQ(CountLogged(engine::LogType::Error, "numItems -3 is negative, taken as 0"), 1);
    // Taken out before Dispose to show the limit of ownership: the list disposes what waits in its
    // pool, not what it has handed out.
    auto pooled = list->GetFromPool();
    list->Dispose();
    EXPECT_FALSE(pooled->isDisposed()) << "handed out before: no longer the list's";
    EXPECT_EQ(list->poolCount(), 0);
}

TEST_F(GListTest, AVirtualListHoldsOnlyWhatItsViewShows) {
    auto list = MakeList(true);
    std::vector<int> rendered;
    // The renderer both records the call and names the item, so later checks can tell a freshly
    // rendered item from a reused one that still carries its old name.
    list->SetItemRenderer([&](int index, const std::shared_ptr<GObject>& item) {
        rendered.push_back(index);
        item->SetName("item" + std::to_string(index));
    });
    list->SetNumItems(100000);
    // Rows 45 apart: 0, 45, ... 180 start inside a 200-high view.
    EXPECT_EQ(list->numChildren(), 5);
    EXPECT_EQ(rendered, (std::vector<int>{0, 1, 2, 3, 4}));
    // No gap follows the last row. The result, 4499995, is still exact in a float.
    EXPECT_FLOAT_EQ(list->scrollPane().contentHeight(), 100000 * 45.0f - 5);

    struct Step {
        float posY;
        int first, last;
        std::vector<int> rendered;
    };
    // A row counts when part of it is in view. At 470 row 10 (450 to 490) still shows and row 15
    // (675) does not yet; at 500 row 10 is out and row 15 is in. Moving back to 420 brings in 9
    // (405 to 445) and 10, while 11 to 13 stay and are not rendered again.
    const std::vector<Step> steps = {
        {450, 10, 14, {10, 11, 12, 13, 14}},
        {470, 10, 14, {}},  // the same rows: nothing to render again
        {500, 11, 15, {15}},
        {420, 9, 13, {9, 10}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.posY);
        // Cleared before the move, so the record holds only what this step rendered.
        rendered.clear();
        list->scrollPane().SetPosY(s.posY);
        EXPECT_EQ(rendered, s.rendered);
        EXPECT_EQ(list->ChildIndexToItemIndex(0), s.first);
        EXPECT_EQ(list->ChildIndexToItemIndex(list->numChildren() - 1), s.last);
        for (int k = 0; k < list->numChildren(); ++k) {
            // Name and place are checked for the kept items too, which shows that a reused object
            // was rendered for its new index and that child order follows item order.
            EXPECT_EQ(list->GetChildAt(k)->name(), "item" + std::to_string(s.first + k));
            EXPECT_FLOAT_EQ(list->GetChildAt(k)->y(), 45.0f * (s.first + k));
        }
    }
    EXPECT_EQ(list->ItemIndexToChildIndex(9), 0);
    EXPECT_EQ(list->ItemIndexToChildIndex(8), -1);
    // Five in view and at most two spare after all the moves above.
    EXPECT_LE(list->numChildren() + list->poolCount(), 7) << "items are handed on, not made anew";

    rendered.clear();
    // Nothing has moved, yet the rows in view are all rendered again; this is how changed data
    // reaches items already showing.
    list->RefreshVirtualList();
    EXPECT_EQ(rendered, (std::vector<int>{9, 10, 11, 12, 13}));
    rendered.clear();
    // Three rows are 130 high, less than the 200 view, so the position drops from 420 to 0 and
    // rows 0 to 2 replace 9 to 13.
    list->SetNumItems(3);
    EXPECT_FLOAT_EQ(list->scrollPane().posY(), 0) << "the position stays within the shorter content";
    EXPECT_EQ(rendered, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list->numChildren(), 3);
}

TEST_F(GListTest, AVirtualPaginationListHoldsThePagesInView) {
    auto list = MakeList(true);
    list->SetLayout(ListLayoutType::Pagination);
    list->SetNumItems(20);  // two a line, four lines: eight a page, three pages
    EXPECT_FLOAT_EQ(list->scrollPane().contentWidth(), 900);
    struct Case {
        float posX;
        int first, count;
    };
    // A page that only touches the view's edge is not held: at 300 page 0 has just left. At 150
    // the view spans 150 to 450 and shows parts of two pages, hence 16 items. The last page has
    // the 20 - 16 = 4 left over.
    for (const Case& c : std::vector<Case>{{0, 0, 8}, {300, 8, 8}, {150, 0, 16}, {600, 16, 4}}) {
        SCOPED_TRACE(c.posX);
        list->scrollPane().SetPosX(c.posX);
        EXPECT_EQ(list->ChildIndexToItemIndex(0), c.first);
        EXPECT_EQ(list->numChildren(), c.count);
    }
    list->scrollPane().SetPosX(0);
    // Item 9 is the second on page 1, at 300 + 110 = 410. The least scroll to show it would be
    // 210, but pagination moves by whole pages, to 300.
    list->ScrollToView(9);
    EXPECT_FLOAT_EQ(list->scrollPane().posX(), 300);
    const int child = list->ItemIndexToChildIndex(9);
    ASSERT_GE(child, 0);
    EXPECT_EQ(PlacesOf(*list)[child], (std::pair<float, float>{410, 0}));
}

TEST_F(GListTest, TheScrollPaneKeepsItsPositionWithinTheContent) {
    auto list = MakeList();
    list->SetNumItems(10);  // single column: 445 high in a 200-high view
    ScrollPane& pane = list->scrollPane();
    int scrolls = 0;
    pane.onScroll.Add([&] { ++scrolls; });
    // The furthest position is content less view, 445 - 200 = 245, and 20 percent of that is the
    // 49 used below.
    pane.SetPosY(1000);
    EXPECT_FLOAT_EQ(pane.posY(), 245);
    EXPECT_TRUE(pane.isBottomMost());
    EXPECT_FLOAT_EQ(pane.percY(), 1);
    pane.SetPercY(0.2f);
    EXPECT_FLOAT_EQ(pane.posY(), 49);
    pane.SetPosY(49);
    EXPECT_EQ(scrolls, 2) << "no event when the position stays";
    // The content is 100 wide in a 300 view, so there is no room to scroll and both the position
    // and the percentage read 0.
    pane.SetPosX(50);
    EXPECT_FLOAT_EQ(pane.posX(), 0) << "the content is narrower than the view";
    EXPECT_FLOAT_EQ(pane.percX(), 0);
    pane.ScrollTop();
    EXPECT_FLOAT_EQ(pane.posY(), 0);

    struct Case {
        int index;
        bool setFirst;
        float from, expected;
    };
    // Item 6 spans 270..310.
    const std::vector<Case> cases = {
        {6, false, 0, 110},  // its bottom at the view's bottom
        {6, true, 0, 245},  // at the top, as far as the content goes
        {3, false, 100, 100},  // in view already
        {1, false, 100, 45},  // above: its top at the view's top
    };
    for (const Case& c : cases) {
        // The start is set for each case, because a least scroll depends on where the view stands:
        // item 3 (135 to 175) needs no move from 100, while item 1 (45) is above it.
        pane.SetPosY(c.from);
        list->ScrollToView(c.index, false, c.setFirst);
        EXPECT_FLOAT_EQ(pane.posY(), c.expected) << "item " << c.index;
    }
    // Index 10 is one past the end of ten items: it is logged and refused.
    list->ScrollToView(10);
    EXPECT_EQ(CountLogged(engine::LogType::Error, "no item 10 to scroll to (10 items)"), 1);

    list->SetLayout(ListLayoutType::Pagination);
    // With one item a page, item 3 is the whole of page 3 and starts at 3 * 300.
    list->SetLineCount(1);
    list->SetColumnCount(1);
    list->ScrollToView(3);
    EXPECT_FLOAT_EQ(pane.posX(), 900) << "a page scrolls whole";
}

// Only the growing axis changes, and the size fits the asked items without a gap after the last
// one.
TEST_F(GListTest, ResizeToFitGrowsAlongItsLayout) {
    auto list = MakeList();
    list->SetNumItems(5);
    list->ResizeToFit();
    EXPECT_FLOAT_EQ(list->height(), 220);
    list->ResizeToFit(3);
    EXPECT_FLOAT_EQ(list->height(), 130);
    // Two items need 85, so the minimum of 150 decides.
    list->ResizeToFit(2, 150);
    EXPECT_FLOAT_EQ(list->height(), 150);
    // A row grows in width: 100 + 10 + 100 = 210. The height stays at the 150 left from the step
    // before.
    list->SetLayout(ListLayoutType::SingleRow);
    list->ResizeToFit(2);
    EXPECT_FLOAT_EQ(list->width(), 210);
    EXPECT_FLOAT_EQ(list->height(), 150);
    auto endless = MakeList(true);
    endless->SetLayout(ListLayoutType::FlowHorizontal);
    endless->SetNumItems(1000);
    // Seven items take four lines of two. The new height of 175 shows the lines at 0, 45, 90 and
    // 135 in full, so item 8 of the fourth line is held as well.
    endless->ResizeToFit(7);
    EXPECT_FLOAT_EQ(endless->height(), 4 * 45 - 5) << "seven items, two a line";
    EXPECT_EQ(endless->numChildren(), 8) << "the taller view shows whole lines";
}

TEST_F(GListTest, SelectionFollowsTheModeAndTheClicks) {
    auto list = MakeList();
    list->SetNumItems(4);
    std::vector<std::string> clicked;
    list->onClickItem.Add([&](const std::shared_ptr<GObject>& item) { clicked.push_back(item->id()); });
    // Looks the child up at the time of the call, so after a removal the same number can mean
    // another item.
    auto item = [&](int i) { return list->GetChildAt(i); };

    // Both ways of clicking must end in the same place: the list selects the item and raises
    // onClickItem once for it. In single mode, the default, the second click replaces the first
    // selection.
    list->FireClickItem(item(1));
    std::dynamic_pointer_cast<GButton>(item(2))->FireClick();  // a touch on the item itself
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{2}));
    EXPECT_EQ(clicked, (std::vector<std::string>{item(1)->id(), item(2)->id()}));

    list->SetSelectionMode(ListSelectionMode::Multiple);
    list->FireClickItem(item(0));
    list->FireClickItem(item(3));
    list->FireClickItem(item(2));  // selected: a click lets it go
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{0, 3}));
    EXPECT_EQ(list->selectedIndex(), 0);
    // The selection was 0 and 3. Item 0 leaves and takes its mark along; the other selected item
    // moves down to index 2 and stays selected.
    list->RemoveChildToPoolAt(0);
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{2})) << "the selection leaves with its item";

    list->SetNumItems(4);
    list->AddSelection(1);
    // Two items, 1 and 2, are selected at this point, so the switch has to drop one and keeps the
    // lowest index.
    list->SetSelectionMode(ListSelectionMode::Single);
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{1})) << "single keeps the first";
    // In single mode adding a selection replaces the one before.
    list->AddSelection(3);
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{3}));
    list->AddSelection(9);
    EXPECT_EQ(CountLogged(engine::LogType::Error, "no item 9 to select (4 items)"), 1);
    list->SetSelectedIndex(-1);
    EXPECT_EQ(list->selectedIndex(), -1);

    // This mode turns off selection from clicks and from code alike, but not the click event.
    list->SetSelectionMode(ListSelectionMode::None);
    clicked.clear();
    list->FireClickItem(item(1));
    list->SetSelectedIndex(2);
    EXPECT_TRUE(list->GetSelection().empty());
    EXPECT_EQ(clicked.size(), 1u) << "the click is still told";
    // Neither an object that is not a child nor null reaches onClickItem, so the count stays at
    // one.
    auto stranger = std::make_shared<GButton>();
    list->FireClickItem(stranger);
    list->FireClickItem(nullptr);
    EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(GListTest, AVirtualListSelectsByIndexAcrossScrolling) {
    auto list = MakeList(true);
    list->SetNumItems(50);
    // The list stands at the top, so child 2 is item 2.
    list->FireClickItem(list->GetChildAt(2));
    // Item 40 spans 1800 to 1840, so the least scroll puts the view at 1640 to 1840. Items 36 to
    // 40 show and 41, at 1845, does not, which makes 40 the last child.
    list->AddSelection(40, true);
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{40}));
    EXPECT_EQ(list->ItemIndexToChildIndex(40), list->numChildren() - 1) << "scrolled into view at the bottom";
    list->SetSelectionMode(ListSelectionMode::Multiple);
    // Item 45 is not in view and has no object; a virtual list keeps its selection by index, so it
    // can be selected all the same. With 42 items the last index is 41, and 45 is dropped.
    list->AddSelection(45);
    list->SetNumItems(42);
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{40})) << "indices past the end go";
}

TEST_F(GListTest, APackageListIsReadBackWithItsItems) {
    auto main = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("Lists", "Main"));
    ASSERT_TRUE(main);
    auto list = std::dynamic_pointer_cast<GList>(main->GetChild("list"));
    ASSERT_TRUE(list);
    // The package wrote just "it"; the list keeps the full URL, the package id ls01 followed by
    // the item id.
    EXPECT_EQ(list->defaultItem(), "ui://ls01it");
    EXPECT_EQ(list->layout(), ListLayoutType::FlowHorizontal);
    EXPECT_EQ(list->lineGap(), 5);
    EXPECT_EQ(list->columnGap(), 10);
    EXPECT_EQ(list->selectionMode(), ListSelectionMode::Multiple);
    EXPECT_EQ(list->x(), 10);
    EXPECT_EQ(list->width(), 300);
    ASSERT_EQ(list->numItems(), 3);
    auto a = std::dynamic_pointer_cast<GButton>(list->GetChildAt(0));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name(), "a");
    EXPECT_EQ(a->title(), "A");
    EXPECT_EQ(list->GetChildAt(2)->resourceURL(), "ui://ls01big");
    // The third entry is the 150 wide one: after two items it would end at 370, past 300, so it
    // starts the second line.
    EXPECT_EQ(PlacesOf(*list), (Places{{0, 0}, {110, 0}, {0, 45}}));

    auto endless = std::dynamic_pointer_cast<GList>(main->GetChild("endless"));
    ASSERT_TRUE(endless);
    EXPECT_TRUE(endless->isVirtual());
    // The package only makes the list virtual; the count comes from code. Rows at 0, 45, 90, 135
    // and 180 start within the view.
    endless->SetNumItems(20);
    EXPECT_EQ(endless->numChildren(), 5);
}

TEST_F(GListTest, AListWhoseDefaultItemIsMissingStaysEmptyAndSaysSo) {
    auto main = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("Lists", "Main"));
    ASSERT_TRUE(main);
    auto broken = std::dynamic_pointer_cast<GList>(main->GetChild("broken"));
    ASSERT_TRUE(broken);
    // The item of its own URL is made; the two of the missing default item log once.
    EXPECT_EQ(broken->numItems(), 1);
    EXPECT_EQ(CountLogged(engine::LogType::Error, "GList 'broken': item URL ui://nopkg1xx names no item"), 1);
    // Emptied first, so that the four items asked for next can come only from the missing default
    // item.
    broken->SetNumItems(0);
    broken->SetNumItems(4);
    EXPECT_EQ(broken->numItems(), 0);
    EXPECT_EQ(CountLogged(engine::LogType::Error, "names no item"), 2);
    // A virtual list otherwise reports the count it was given; with no item to measure it reports
    // 0, and scrolling it must do no harm.
    broken->SetVirtual();
    broken->SetNumItems(4);
    EXPECT_EQ(broken->numItems(), 0);
    broken->scrollPane().SetPosY(100);

    // Having no default item at all is a different error from having one that names nothing; the
    // result is null in the same way.
    auto none = std::make_shared<GList>();
    EXPECT_FALSE(none->AddItemFromPool());
    EXPECT_EQ(CountLogged(engine::LogType::Error, "no item URL and no default item"), 1);
}

TEST_F(GListTest, BrokenListEntriesAreRefusedWithWhereAndWhat) {
    struct Case {
        const char* child;
        const char* message;
    };
    // The gap may be negative but a count may not, hence the two ranges. The virtual entry has a
    // default item, so that its declared items are the only thing wrong with it. The last entry
    // puts a list's key on a child of another type.
    const std::vector<Case> cases = {
        {R"({"type": "list", "layout": "spiral"})", R"(unknown layout "spiral")"},
        {R"({"type": "list", "lineGap": 1.5})", R"("lineGap" must be a whole number within -10000..10000)"},
        {R"({"type": "list", "columnCount": -1})", R"("columnCount" must be a whole number within 0..10000)"},
        {R"({"type": "list", "selectionMode": "all"})", R"(unknown selectionMode "all")"},
        {R"({"type": "list", "items": [{}]})", R"(list item 0: no "url" and the list has no "defaultItem")"},
        {R"({"type": "list", "defaultItem": "x", "virtual": true, "items": [{}]})",
         R"(a virtual list has no declared "items")"},
        {R"({"type": "component", "layout": "row"})", R"("layout" is for list children only)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.child);
        UIPackage::RemoveAllPackages();
        // The entry becomes the only child of the only component; the closing text ends the
        // children, the component, the items and the package. The error is expected from
        // AddPackage itself, before any object is created.
        Serve("Bad", std::string(R"({"id": "bad1", "items": [{"id": "m", "name": "Main", "type": "component",
            "children": [)") + c.child + "]}]}");
        EXPECT_FALSE(UIPackage::AddPackage("Bad"));
        EXPECT_EQ(CountLogged(engine::LogType::Error, c.message), 1);
    }
}

}  // namespace
}  // namespace rook::ui
