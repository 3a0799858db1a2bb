// The "HotUpdate" package the shell ships: every item, id and member the hot-update screen
// binds by index or name must be there, with the right kind.

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/ui/Controller.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/GImage.h"
#include "platform/ui/GLoader.h"
#include "platform/ui/GProgressBar.h"
#include "platform/ui/GTextField.h"
#include "platform/ui/Transition.h"
#include "testing/UITest.h"

namespace rook::ui {
namespace {

// Reads the package from the source tree, in binary mode so its bytes arrive unconverted. If the
// file cannot be opened the result is an empty string, not an exception, so the failure has to
// show up later, in the fixture.
std::string ReadShipped() {
    std::ifstream in(std::string(ROOK_SOURCE_DIR) + "/examples/game/Resources/HotUpdate.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One child the test looks up by index; the name and type found there must both match, so a
// reordered child list fails even if nothing was removed.
struct Member {
    int index;
    const char* name;
    ObjectType type;
};

// One package item with the URL its name must resolve to. The children may have gaps in their
// indices, but the controllers are matched by their position in the list, so they must be written
// from index 0 without gaps.
struct Bound {
    const char* item;
    const char* url;
    std::vector<Member> children;
    std::vector<const char*> controllers;  // by index
};

// Only what is listed is checked: the "HotUpdate" row goes from index 3 to 8 and then to 10, and
// children at the indices between may be anything.
const std::vector<Bound> kTable = {
    {"HotUpdate", "ui://7j8fcjo5tp5n0",
     {{0, "_bg", ObjectType::Loader}, {1, "progressBar", ObjectType::ProgressBar}, {2, "txtUp", ObjectType::Text},
      {3, "textDown", ObjectType::Text}, {8, "textC", ObjectType::Text}, {10, "btnMiniCS", ObjectType::Button},
      {11, "btnRepair", ObjectType::Button}},
     {}},
    {"Alert", "ui://7j8fcjo5tp5n5",
     {{0, "bgMask", ObjectType::Loader}, {1, "bg", ObjectType::Loader}, {2, "btnClose", ObjectType::Button},
      {3, "btnRight", ObjectType::Button}, {4, "btnLeft", ObjectType::Button}, {5, "content", ObjectType::Text}},
     {"c1"}},
    {"Alert2", "ui://7j8fcjo5a0nlv",
     {{0, "bgMask", ObjectType::Loader}, {1, "bg", ObjectType::Loader}, {2, "btnClose", ObjectType::Button},
      {3, "btnConfirm", ObjectType::Button}, {4, "btnCancel", ObjectType::Button}, {5, "content", ObjectType::Text},
      {6, "title", ObjectType::Text}},
     {}},
    {"btn_loading", "ui://7j8fcjo5ap2qa",
     {{0, "n7", ObjectType::Image}, {1, "n8", ObjectType::Image}, {2, "title", ObjectType::Text}},
     {"color"}},
    {"btnClose", "ui://7j8fcjo5ea4wb", {{0, "n1", ObjectType::Image}}, {"button"}},
    {"btnCS", "ui://7j8fcjo5f6d3r", {{0, "n7", ObjectType::Image}, {1, "n8", ObjectType::Image}}, {"color"}},
    {"btnRepair", "ui://7j8fcjo5f6d3t", {{0, "n7", ObjectType::Image}, {1, "n8", ObjectType::Image}}, {"color"}},
    {"progressBar", "ui://7j8fcjo5tp5n2",
     {{0, "n6", ObjectType::Image}, {1, "bar", ObjectType::Image}, {2, "_graphSparking", ObjectType::Graph}},
     {}},
};

class HotUpdatePackageTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The JSON must be served before AddPackage asks for the package by name. A failed
        // assertion here is fatal, so the test body is then not run.
        Serve("HotUpdate", ReadShipped());
        ASSERT_TRUE(UIPackage::AddPackage("HotUpdate"));
    }
};

TEST_F(HotUpdatePackageTest, EveryBoundItemAndMemberIsThere) {
    for (const auto& bound : kTable) {
        SCOPED_TRACE(bound.item);
        EXPECT_EQ(UIPackage::GetItemURL("HotUpdate", bound.item), bound.url);
        // Built from the URL in the table, not from the name, so the id itself is shown to create
        // a component. A null result or another kind of object fails the assertion below.
        auto component = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObjectFromURL(bound.url));
        ASSERT_TRUE(component);
        for (const auto& member : bound.children) {
            auto child = component->GetChildAt(member.index);
            // Fatal, because the child is dereferenced next; it ends the whole test, so later rows
            // are not looked at.
            ASSERT_TRUE(child) << member.name;
            EXPECT_EQ(child->name(), member.name);
            EXPECT_EQ(child->objectType(), member.type) << member.name;
        }
        // Rows with an empty list skip this loop, and controllers beyond those listed are not
        // reported.
        for (std::size_t i = 0; i < bound.controllers.size(); ++i) {
            ASSERT_TRUE(component->GetControllerAt(static_cast<int>(i)));
            EXPECT_EQ(component->GetControllerAt(static_cast<int>(i))->name(), bound.controllers[i]);
        }
    }
    // Checked once after all rows, so an error logged while building any of the items fails the
    // test even if its members matched.
    EXPECT_TRUE(Logged(engine::LogType::Error).empty()) << ::testing::PrintToString(Logged(engine::LogType::Error));
}

TEST_F(HotUpdatePackageTest, TheScreenHasItsControllersAndTransitions) {
    auto screen = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("HotUpdate", "HotUpdate"));
    ASSERT_TRUE(screen);
    // The "HotUpdate" row of the table lists no controllers, so these two are looked up here, by
    // name and not by index. Each needs at least two pages, or there would be nothing to switch
    // between.
    for (const char* name : {"c1", "miniGame"}) {
        auto controller = screen->GetController(name);
        ASSERT_TRUE(controller) << name;
        EXPECT_GE(controller->pageCount(), 2) << name;
    }
    ASSERT_TRUE(screen->GetTransitionAt(0));
    ASSERT_TRUE(screen->GetTransitionAt(1));
    EXPECT_GT(screen->GetTransitionAt(0)->totalDuration(), 0);
    EXPECT_GT(screen->GetTransitionAt(1)->totalDuration(), 0);
    // The buttons and the progress bar are built from their own items.
    EXPECT_EQ(screen->GetChildAt(10)->resourceURL(), "ui://7j8fcjo5f6d3r");
    EXPECT_EQ(screen->GetChildAt(11)->resourceURL(), "ui://7j8fcjo5f6d3t");
    auto bar = std::dynamic_pointer_cast<GProgressBar>(screen->GetChildAt(1));
    ASSERT_TRUE(bar);
    // Checks that a value reaches the inner "bar" image: at 50 it must be 298 wide, so a change to
    // the bar's size in the package has to be matched here.
    bar->SetValue(50);
    EXPECT_FLOAT_EQ(bar->GetChild("bar")->width(), 298);
}

}  // namespace
}  // namespace rook::ui
