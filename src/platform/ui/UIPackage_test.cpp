/*
 * Checks package loading, URL lookup and object building against JSON descriptions served from
 * memory. The base fixture installs a loader that looks a name up when it is called, so a test can
 * Serve more descriptions at any time before adding them. Refusals are judged by the null or false
 * result, often together with the number of matching console lines. A parameterised suite covers
 * broken descriptions, one fault per case.
 */
#include "platform/ui/UIPackage.h"

#include <gtest/gtest.h>

#include "platform/ui/Controller.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GImage.h"
#include "platform/ui/GLoader.h"
#include "platform/ui/GProgressBar.h"
#include "platform/ui/GTextField.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UIObjectFactory.h"
#include "testing/UITest.h"

namespace rook::ui {
namespace {

// The shared sample package. Panel's button and progress bar take their content from items b0 and
// p0 through "src", while its loader reaches image i0 by URL. The button's title is given both on
// the item ("Default") and on the child entry ("OK") to show which wins. Two children are called
// "title" to pin down lookup by name, and Font is an item that exists but cannot be built.
constexpr const char* kMain = R"({
  "id": "ab12", "name": "Main",
  "items": [
    {"id": "c0", "name": "Panel", "type": "component", "width": 300, "height": 200,
     "children": [
       {"name": "title", "type": "text", "text": "Hello", "x": 10, "y": 5},
       {"name": "icon", "type": "loader", "url": "ui://ab12i0"},
       {"name": "ok", "type": "button", "src": "b0", "text": "OK"},
       {"name": "bar", "type": "progressBar", "src": "p0", "value": 25},
       {"name": "title", "type": "text", "text": "second of the name"}
     ],
     "controllers": [{"name": "c1", "pages": ["a", {"id": "7", "name": "b"}], "selected": 1}],
     "transitions": [{"name": "show", "steps": [{"time": 0.5, "target": "title", "property": "visible", "value": false}]}]},
    {"id": "b0", "name": "Btn", "type": "component", "extension": "button", "title": "Default",
     "children": [{"name": "title", "type": "text"}]},
    {"id": "p0", "name": "Bar", "type": "component", "extension": "progressBar", "max": 50,
     "children": [{"name": "bar", "type": "image", "width": 200}]},
    {"id": "i0", "name": "Icon", "type": "image", "width": 32, "height": 32},
    {"id": "f0", "name": "Font", "type": "font"}
  ]})";

class UIPackageTest : public UITest {
protected:
    // The base SetUp points UIPackage's loader at this fixture's map; without that call the served
    // text would not be found. Serving only stores the description, so each test still has to add
    // the package itself.
    void SetUp() override {
        UITest::SetUp();
        Serve("Main", kMain);
    }
};

TEST_F(UIPackageTest, AddsByNameOnceAndRemovesByNameOrId) {
    auto main = UIPackage::AddPackage("Main");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->id(), "ab12");
    // The second call must give the same instance, not an equal copy: the name lookup at the top
    // of AddPackage returns before the loader runs.
    EXPECT_EQ(UIPackage::AddPackage("Main"), main);
    EXPECT_EQ(UIPackage::GetByName("Main"), main);
    EXPECT_EQ(UIPackage::GetById("ab12"), main);

    // Removal by id also ends lookup by name, because both search the same list. Removing it again
    // by name then finds nothing and leaves one warning.
    EXPECT_TRUE(UIPackage::RemovePackage("ab12"));
    EXPECT_FALSE(UIPackage::GetByName("Main"));
    EXPECT_FALSE(UIPackage::RemovePackage("Main"));
    EXPECT_EQ(CountLogged(engine::LogType::Warning, "no package 'Main' to remove"), 1);

    // Once removed, the package can be added again: its description is still served, so it is
    // simply read anew.
    ASSERT_TRUE(UIPackage::AddPackage("Main"));
    UIPackage::RemoveAllPackages();
    EXPECT_TRUE(UIPackage::GetPackages().empty());
    // With the list empty the package lookup fails first, so the item name is never looked at.
    EXPECT_FALSE(UIPackage::CreateObject("Main", "Panel"));
}

TEST_F(UIPackageTest, ObjectsOutliveTheirPackage) {
    // Creating from a package that has not been added gives null; nothing is loaded on demand.
    auto panel = UIPackage::CreateObject("Main", "Panel");  // not added yet
    EXPECT_FALSE(panel);
    UIPackage::AddPackage("Main");
    panel = UIPackage::CreateObject("Main", "Panel");
    ASSERT_TRUE(panel);
    UIPackage::RemoveAllPackages();
    // The object shares ownership of its item, so the item's name and URL stay readable after the
    // package list has let go of it.
    EXPECT_EQ(panel->packageItem()->name, "Panel");
    EXPECT_EQ(panel->resourceURL(), "ui://ab12c0");
}

TEST_F(UIPackageTest, UrlsInBothForms) {
    UIPackage::AddPackage("Main");
    EXPECT_EQ(UIPackage::GetItemURL("Main", "Panel"), "ui://ab12c0");
    // The two misses take different ways out: here the package is found and the item is not, while
    // with "Other" the package lookup itself fails.
    EXPECT_EQ(UIPackage::GetItemURL("Main", "Nope"), "");
    EXPECT_EQ(UIPackage::GetItemURL("Other", "Panel"), "");
    // The name form is turned into the id form, and a URL already in the id form comes back
    // unchanged, so normalising twice does no harm.
    EXPECT_EQ(UIPackage::NormalizeURL("ui://Main/Btn"), "ui://ab12b0");
    EXPECT_EQ(UIPackage::NormalizeURL("ui://ab12b0"), "ui://ab12b0");
    for (const char* bad : {"", "ui://", "ui://ab12", "ui://ab12zz", "ui://Main/", "http://x/y.png", "ab12c0"}) {
        EXPECT_FALSE(UIPackage::GetItemByURL(bad)) << bad;
    }
    // An object built on its own takes the item's name. As a child it has the name of its entry
    // instead, as the "ok" button shows in the next test.
    EXPECT_EQ(UIPackage::CreateObjectFromURL("ui://Main/Panel")->name(), "Panel");
}

TEST_F(UIPackageTest, BuildsChildrenControllersAndTransitions) {
    UIPackage::AddPackage("Main");
    auto panel = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("Main", "Panel"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->width(), 300);
    // Later checks index into the children, so a wrong count ends the test here.
    ASSERT_EQ(panel->numChildren(), 5);

    auto title = std::dynamic_pointer_cast<GTextField>(panel->GetChild("title"));
    ASSERT_TRUE(title);
    // Lookup by name goes in child order. The second "title", at index 4, can be reached only by
    // its index.
    EXPECT_EQ(title, panel->GetChildAt(0));  // the first of the name
    EXPECT_EQ(title->text(), "Hello");
    EXPECT_EQ(title->x(), 10);

    auto icon = std::dynamic_pointer_cast<GLoader>(panel->GetChildAt(1));
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->loadFailed());
    EXPECT_FALSE(icon->texture());  // a package image, not an external one

    auto ok = std::dynamic_pointer_cast<GButton>(panel->GetChild("ok"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->title(), "OK");  // the child entry's text beats the item's title
    // Setting the button's title has to reach the text child named "title" inside it, not just the
    // value the button reports.
    EXPECT_EQ(std::dynamic_pointer_cast<GTextField>(ok->GetChild("title"))->text(), "OK");
    // The URL still points to the shared item b0, while the name comes from the child entry: the
    // object is an instance of Btn called "ok".
    EXPECT_EQ(ok->resourceURL(), "ui://ab12b0");
    EXPECT_EQ(ok->name(), "ok");

    auto bar = std::dynamic_pointer_cast<GProgressBar>(panel->GetChild("bar"));
    ASSERT_TRUE(bar);
    // The maximum comes from item p0 and the value from the child entry, so both sources are
    // merged. The inner bar is 200 wide at full value, and 25 of 50 leaves 200 * 25 / 50 = 100.
    EXPECT_EQ(bar->max(), 50);
    EXPECT_EQ(bar->value(), 25);
    EXPECT_FLOAT_EQ(bar->GetChild("bar")->width(), 100);  // half of 200

    auto c1 = panel->GetController("c1");
    ASSERT_TRUE(c1);
    // "selected" is a page index counted from 0, so 1 means the second page, "b".
    EXPECT_EQ(c1->selectedIndex(), 1);
    EXPECT_EQ(c1->selectedPage(), "b");
    // The first page is a bare string with no id and gets "0"; the second states its id, "7", and
    // keeps it.
    EXPECT_EQ(c1->pageIds(), (std::vector<std::string>{"0", "7"}));
    ASSERT_TRUE(panel->GetTransitionAt(0));
    // Lookup by name and by index must give the same transition, not two equal ones.
    EXPECT_EQ(panel->GetTransition("show"), panel->GetTransitionAt(0));
    EXPECT_FALSE(panel->GetTransitionAt(1));

    // Five children have indexes 0 to 4, so 5 is the first one past the end. It and -1 must give
    // null instead of reading outside the list.
    EXPECT_FALSE(panel->GetChildAt(5));
    EXPECT_FALSE(panel->GetChildAt(-1));
    EXPECT_FALSE(panel->GetChild("missing"));
}

// Alignment is read for text and input children alike, and a child that states none gets left and
// top. The corner case is an input, yet the cast to GTextField below must succeed for it too.
TEST_F(UIPackageTest, TextChildrenCarryTheirAlignment) {
    Serve("Aligned", R"({"id": "al1", "items": [{"id": "c", "name": "C", "type": "component", "children": [
        {"name": "plain", "type": "text"},
        {"name": "centred", "type": "text", "align": "center", "verticalAlign": "middle"},
        {"name": "corner", "type": "input", "align": "right", "verticalAlign": "bottom"},
        {"name": "empty", "type": "text", "align": "", "verticalAlign": ""}]}]})");
    ASSERT_TRUE(UIPackage::AddPackage("Aligned"));
    auto c = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("Aligned", "C"));
    ASSERT_TRUE(c);
    struct Case {
        const char* child;
        AlignType align;
        VertAlignType verticalAlign;
    };
    // The cases give the two axes different values, so a mix-up between align and verticalAlign
    // would show.
    for (const Case& k : {Case{"plain", AlignType::Left, VertAlignType::Top},
                          Case{"centred", AlignType::Center, VertAlignType::Middle},
                          Case{"corner", AlignType::Right, VertAlignType::Bottom},
                          Case{"empty", AlignType::Left, VertAlignType::Top}}) {
        // Adds the child's name to failure messages, since all cases share the same assertion
        // lines.
        SCOPED_TRACE(k.child);
        auto text = std::dynamic_pointer_cast<GTextField>(c->GetChild(k.child));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->align(), k.align);
        EXPECT_EQ(text->verticalAlign(), k.verticalAlign);
    }
}

TEST_F(UIPackageTest, ItemsThatAreNoObjectsAreRefused) {
    UIPackage::AddPackage("Main");
    // An image item can be created directly, without a component around it.
    EXPECT_TRUE(std::dynamic_pointer_cast<GImage>(UIPackage::CreateObject("Main", "Icon")));
    // Font and Nope are refused at different points: Font is found and then turned away by Build
    // for its type, while Nope already fails the name lookup, which logs the error counted below.
    EXPECT_FALSE(UIPackage::CreateObject("Main", "Font"));
    EXPECT_FALSE(UIPackage::CreateObject("Main", "Nope"));
    EXPECT_EQ(CountLogged(engine::LogType::Error, "no item 'Nope' in package 'Main'"), 1);
}

// A holds B twice and B holds A. Building A puts A on the stack, then B for b1; B's child asks for
// A, which is still there, so it is refused and B ends up empty. B is popped before b2 starts, so
// the repeated use of B is no cycle and b2 goes the same way.
TEST_F(UIPackageTest, AComponentHoldingItselfIsCut) {
    Serve("Loop", R"({"id": "lp", "items": [
        {"id": "a", "name": "A", "type": "component", "children": [
            {"name": "b1", "type": "component", "src": "b"}, {"name": "b2", "type": "component", "src": "b"}]},
        {"id": "b", "name": "B", "type": "component", "children": [{"name": "a", "type": "component", "src": "a"}]}]})");
    ASSERT_TRUE(UIPackage::AddPackage("Loop"));
    EXPECT_EQ(UIPackage::GetByName("Loop")->name(), "Loop");  // the name asked for when none is given
    auto a = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("Loop", "A"));
    ASSERT_TRUE(a);
    // Both B objects are kept; only the A inside each is left out.
    ASSERT_EQ(a->numChildren(), 2);
    EXPECT_EQ(std::dynamic_pointer_cast<GComponent>(a->GetChildAt(0))->numChildren(), 0);
    // One refusal under b1 and one under b2.
    EXPECT_EQ(CountLogged(engine::LogType::Error, "contains itself"), 2);
}

TEST_F(UIPackageTest, PackageItemExtensionMakesTheBoundClass) {
    struct Bound : GComponent {
        std::shared_ptr<GObject> title;
        // The children must exist by the time this hook runs, or the pointer stored here would be
        // null and the comparison with GetChild below would fail.
        void OnConstruct() override { title = GetChildAt(0); }
    };
    UIPackage::AddPackage("Main");
    // Registered before the object is created, because the factory looks for a creator at the
    // moment it makes the object.
    UIObjectFactory::SetPackageItemExtension("ui://ab12c0", [] { return std::make_shared<Bound>(); });
    // The bound class replaces only the C++ type. Panel's children are still built from the item,
    // which is why its title can be found.
    auto bound = std::dynamic_pointer_cast<Bound>(UIPackage::CreateObject("Main", "Panel"));
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->title, bound->GetChild("title"));

    UIObjectFactory::Clear();
    // After Clear the same item builds as a plain component again; objects made earlier keep their
    // class.
    EXPECT_FALSE(std::dynamic_pointer_cast<Bound>(UIPackage::CreateObject("Main", "Panel")));
    // The name form works as well.
    UIObjectFactory::SetPackageItemExtension("ui://Main/Panel", [] { return std::make_shared<Bound>(); });
    EXPECT_TRUE(std::dynamic_pointer_cast<Bound>(UIPackage::CreateObject("Main", "Panel")));
}

// One broken description: the label becomes part of the test's name, the text is what the loader
// serves, and the error is a fragment expected in the logged message.
struct BadPackage {
    const char* label;
    const char* text;
    const char* error;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadPackage. Without it, a parameter would be printed as raw bytes.
void PrintTo(const BadPackage& c, std::ostream* os) { *os << c.label; }

// UITest is already a fixture, so only the parameter interface is mixed in; TestWithParam would
// bring in a second Test base.
class UIPackageErrorTest : public UITest, public ::testing::WithParamInterface<BadPackage> {};

TEST_P(UIPackageErrorTest, RefusedWithAReason) {
    Serve("Bad", GetParam().text);
    EXPECT_FALSE(UIPackage::AddPackage("Bad"));
    // A refused package must not be left in the list half registered.
    EXPECT_FALSE(UIPackage::GetByName("Bad"));
    // Counting the common prefix shows that the refusal is reported once. The next check looks for
    // the reason, so a case cannot pass by failing for some other cause.
    ASSERT_EQ(CountLogged(engine::LogType::Error, "cannot add package 'Bad': "), 1);
    EXPECT_EQ(CountLogged(engine::LogType::Error, GetParam().error), 1)
        << ::testing::PrintToString(Logged(engine::LogType::Error));
}

// Each description should hold just the one fault its label names, so that no other check reports
// first. Some sit right at a limit: one page allows only index 0, so "selected": 1 is refused; a
// grid starting at x 1 with width 4 ends at 5, outside a rect 4 wide. Cases that include "item 0"
// or "child 1" in the expected text also check that the message tells where the fault is. Labels
// become test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, UIPackageErrorTest,
    ::testing::Values(
        BadPackage{"NotJson", "{", "not valid JSON"},
        BadPackage{"NotObject", "[]", "must be an object"},
        BadPackage{"NoId", R"({"items": []})", "missing \"id\""},
        BadPackage{"ItemsNotArray", R"({"id": "x", "items": {}})", "\"items\" must be an array"},
        BadPackage{"DuplicateItem", R"({"id": "x", "items": [{"id": "a", "name": "A", "type": "image"},
            {"id": "a", "name": "B", "type": "image"}]})", "id \"a\" used twice"},
        BadPackage{"UnknownItemType", R"({"id": "x", "items": [{"id": "a", "name": "A", "type": "movie"}]})",
                   "unknown item type \"movie\""},
        BadPackage{"UnknownChildType", R"({"id": "x", "items": [{"id": "a", "name": "A", "type": "component",
            "children": [{"name": "n", "type": "tree"}]}]})", "unknown child type \"tree\""},
        BadPackage{"WrongFieldType", R"({"id": "x", "items": [{"id": "a", "name": "A", "type": "component",
            "children": [{"name": "n", "type": "text", "x": "left"}]}]})", "\"x\" must be a number"},
        BadPackage{"SelectedOutOfRange", R"({"id": "x", "items": [{"id": "a", "name": "A", "type": "component",
            "controllers": [{"name": "c", "pages": ["p"], "selected": 1}]}]})", "\"selected\" is not a page index"},
        BadPackage{"StepOnMissingChild", R"({"id": "x", "items": [{"id": "a", "name": "A", "type": "component",
            "transitions": [{"name": "t", "steps": [{"target": "n", "property": "x", "value": 1}]}]}]})",
                   "no child named \"n\""},
        BadPackage{"UnknownProperty", R"({"id": "x", "items": [{"id": "a", "name": "A", "type": "component",
            "transitions": [{"name": "t", "steps": [{"property": "color", "value": 1}]}]}]})",
                   "unknown property \"color\""},
        BadPackage{"GridNotFourNumbers", R"({"id": "x", "items": [{"id": "a", "name": "A", "type": "image",
            "scale9Grid": [1, 1, 1]}]})", "\"scale9Grid\" must be [x, y, width, height], none negative"},
        BadPackage{"NegativeRect", R"({"id": "x", "items": [{"id": "t", "name": "T", "type": "atlas", "file": "t.png"},
            {"id": "a", "name": "A", "type": "image", "atlas": "t", "rect": [0, -1, 2, 2]}]})",
                   "\"rect\" must be [x, y, width, height], none negative"},
        BadPackage{"GridOutsideRect", R"({"id": "x", "items": [{"id": "t", "name": "T", "type": "atlas", "file": "t.png"},
            {"id": "a", "name": "A", "type": "image", "atlas": "t", "rect": [0, 0, 4, 4], "scale9Grid": [1, 1, 4, 1]}]})",
                   "\"scale9Grid\" does not fit inside \"rect\""},
        BadPackage{"AtlasWithoutRect", R"({"id": "x", "items": [{"id": "t", "name": "T", "type": "atlas", "file": "t.png"},
            {"id": "a", "name": "A", "type": "image", "atlas": "t"}]})", "needs both \"atlas\" and \"rect\""},
        BadPackage{"MissingAtlas", R"({"id": "x", "items": [
            {"id": "a", "name": "A", "type": "image", "atlas": "t", "rect": [0, 0, 1, 1]}]})", "no atlas item \"t\""},
        BadPackage{"AtlasIsNotAnAtlas", R"({"id": "x", "items": [{"id": "t", "name": "T", "type": "image", "file": "t.png"},
            {"id": "a", "name": "A", "type": "image", "atlas": "t", "rect": [0, 0, 1, 1]}]})", "no atlas item \"t\""},
        BadPackage{"GridOnAComponent", R"({"id": "x", "items": [{"id": "a", "name": "A", "type": "component",
            "scale9Grid": [1, 1, 1, 1]}]})", "\"scale9Grid\" is for image items only"},
        BadPackage{"UnknownFillMethod", R"({"id": "x", "items": [{"id": "a", "name": "A", "type": "component",
            "children": [{"name": "n", "type": "image", "fillMethod": "radial360"}]}]})",
                   "unknown fill method \"radial360\""},
        BadPackage{"FillOriginAcross", R"({"id": "x", "items": [{"id": "a", "name": "A", "type": "component",
            "children": [{"name": "n", "type": "image", "fillMethod": "horizontal", "fillOrigin": "top"}]}]})",
                   "fill origin \"top\" does not go with fill method \"horizontal\""},
        BadPackage{"FillAmountOutOfRange", R"({"id": "x", "items": [{"id": "a", "name": "A", "type": "component",
            "children": [{"name": "n", "type": "loader", "fillMethod": "vertical", "fillAmount": 1.5}]}]})",
                   "\"fillAmount\" must be within 0..1"},
        BadPackage{"FillOnText", R"({"id": "x", "items": [{"id": "a", "name": "A", "type": "component",
            "children": [{"name": "n", "type": "text", "fillAmount": 0.5}]}]})",
                   "fill is for image and loader children only"},
        BadPackage{"UnknownTextAlign", R"({"id": "x", "items": [{"id": "a", "name": "A", "type": "component",
            "children": [{"name": "n", "type": "text", "align": "centre"}]}]})",
                   "item 0 (\"A\") child 0: unknown align \"centre\""},
        BadPackage{"UnknownInputVerticalAlign", R"({"id": "x", "items": [{"id": "a", "name": "A", "type": "component",
            "children": [{"name": "n", "type": "text"}, {"name": "m", "type": "input", "verticalAlign": "center"}]}]})",
                   "item 0 (\"A\") child 1: unknown verticalAlign \"center\""},
        BadPackage{"AlignNotAString", R"({"id": "x", "items": [{"id": "a", "name": "A", "type": "component",
            "children": [{"name": "n", "type": "text", "align": 1}]}]})", "\"align\" must be a string"},
        BadPackage{"AlignOnAnImage", R"({"id": "x", "items": [{"id": "a", "name": "A", "type": "component",
            "children": [{"name": "n", "type": "image", "verticalAlign": "top"}]}]})",
                   "\"verticalAlign\" is for list and text children only"}),
    [](const auto& info) { return std::string(info.param.label); });

// Uses the base fixture directly, as the sample package is not needed. "Nowhere" was never served,
// so the loader itself returns nothing and no text is parsed.
TEST_F(UITest, MissingDescriptionAndTakenId) {
    EXPECT_FALSE(UIPackage::AddPackage("Nowhere"));
    EXPECT_EQ(CountLogged(engine::LogType::Error, "cannot add package 'Nowhere': no description found"), 1);
    Serve("One", R"({"id": "same", "items": []})");
    // Neither description gives a name, so each package would take the one it was asked for by.
    // The names differ, which leaves the shared id as the only reason to refuse the second.
    Serve("Two", R"({"id": "same", "items": []})");
    EXPECT_TRUE(UIPackage::AddPackage("One"));
    EXPECT_FALSE(UIPackage::AddPackage("Two"));
    EXPECT_EQ(CountLogged(engine::LogType::Error, "id 'same' is taken by package 'One'"), 1);
}

}  // namespace
}  // namespace rook::ui
