#include "platform/ui/GComponent.h"

#include <gtest/gtest.h>

#include "platform/ui/Controller.h"
#include "platform/ui/DragDropManager.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GImage.h"
#include "platform/ui/GLoader.h"
#include "platform/ui/GProgressBar.h"
#include "platform/ui/GTextInput.h"
#include "platform/ui/UIObjectFactory.h"
#include "testing/UITest.h"

namespace rook::ui {
namespace {

std::shared_ptr<GImage> Named(const std::string& name) {
    auto image = std::make_shared<GImage>();
    image->SetName(name);
    return image;
}

using GComponentTest = UITest;

TEST_F(GComponentTest, ChildrenByIndexAndName) {
    auto box = std::make_shared<GComponent>();
    auto a = box->AddChild(Named("a"));
    auto b = box->AddChild(Named("b"));
    auto c = box->AddChildAt(Named("c"), 0);
    EXPECT_EQ(box->numChildren(), 3);
    EXPECT_EQ(box->GetChildAt(0), c);
    EXPECT_EQ(box->GetChild("b"), b);
    EXPECT_EQ(a->parent(), box);

    box->RemoveChild(c);
    EXPECT_EQ(box->GetChildAt(0), a);
    EXPECT_FALSE(c->parent());
    EXPECT_FALSE(c->isDisposed());
    box->RemoveChild(c);  // not a child any more: nothing
    EXPECT_EQ(box->numChildren(), 2);

    // Adding to another parent moves the child.
    auto other = std::make_shared<GComponent>();
    other->AddChild(a);
    EXPECT_EQ(box->numChildren(), 1);
    EXPECT_EQ(a->parent(), other);
    a->RemoveFromParent();
    EXPECT_EQ(other->numChildren(), 0);

    EXPECT_FALSE(box->RemoveChildAt(5));
}

TEST_F(GComponentTest, RefusesCyclesNullAndDisposed) {
    auto outer = std::make_shared<GComponent>();
    auto inner = std::make_shared<GComponent>();
    outer->AddChild(inner);
    EXPECT_FALSE(inner->AddChild(outer));
    EXPECT_FALSE(inner->AddChild(inner));
    EXPECT_FALSE(outer->AddChild(nullptr));
    auto gone = Named("gone");
    gone->Dispose();
    EXPECT_FALSE(outer->AddChild(gone));
    EXPECT_EQ(outer->numChildren(), 1);
    EXPECT_EQ(inner->numChildren(), 0);
    EXPECT_EQ(Logged(engine::LogType::Error).size(), 4u);
}

TEST_F(GComponentTest, DisposeTakesTheSubtree) {
    auto root = std::make_shared<GComponent>();
    auto panel = std::make_shared<GComponent>();
    auto leaf = Named("leaf");
    root->AddChild(panel);
    panel->AddChild(leaf);
    panel->Dispose();
    EXPECT_TRUE(leaf->isDisposed());
    EXPECT_EQ(panel->numChildren(), 0);
    EXPECT_EQ(root->numChildren(), 0);
    panel->Dispose();  // twice: nothing

    auto kept = Named("kept");
    root->AddChild(kept);
    root->RemoveChildren(true);
    EXPECT_TRUE(kept->isDisposed());
}

TEST_F(GComponentTest, ControllerSelection) {
    Controller c("c1", {"0", "1", "2"}, {"a", "b", "c"});
    int changes = 0;
    c.onChanged.Add([&] { ++changes; });
    EXPECT_EQ(c.selectedIndex(), 0);
    c.SetSelectedPage("c");
    EXPECT_EQ(c.selectedIndex(), 2);
    EXPECT_EQ(c.previousIndex(), 0);
    c.SetSelectedIndex(2);  // unchanged: no event
    c.SetSelectedIndex(3);
    c.SetSelectedIndex(-1);
    c.SetSelectedPage("z");
    EXPECT_EQ(c.selectedIndex(), 2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Logged(engine::LogType::Error).size(), 3u);

    Controller empty("none", {}, {});
    EXPECT_EQ(empty.selectedIndex(), -1);
    EXPECT_EQ(empty.selectedPage(), "");
}

TEST_F(GComponentTest, ClickSubscribersRunInOrderAdded) {
    auto button = std::make_shared<GButton>();
    std::vector<int> order;
    button->onClick.Add([&] { order.push_back(1); });
    auto second = button->onClick.Add([&] { order.push_back(2); });
    button->onClick.Add([&] { order.push_back(3); });
    button->FireClick();
    button->onClick.Remove(second);
    button->FireClick();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 1, 3}));

    button->SetEnabled(false);
    button->FireClick();
    EXPECT_EQ(order.size(), 5u);
}

TEST_F(GComponentTest, AClickThatDisposesTheButtonEndsCleanly) {
    auto parent = std::make_shared<GComponent>();
    auto button = std::make_shared<GButton>();
    parent->AddChild(button);
    int later = 0;
    std::weak_ptr<GButton> weak = button;
    button->onClick.Add([&] { parent->RemoveChild(weak.lock(), true); });
    button->onClick.Add([&] { ++later; });
    button.reset();
    weak.lock()->FireClick();
    EXPECT_EQ(parent->numChildren(), 0);
    EXPECT_EQ(later, 1);  // subscribers of this click still run
    EXPECT_TRUE(weak.expired());
}

TEST_F(GComponentTest, ProgressBarClampsOnlyWhatItShows) {
    GProgressBar bar;
    bar.SetMax(200);
    bar.SetValue(250);
    EXPECT_EQ(bar.value(), 250);
    EXPECT_EQ(bar.percent(), 1);
    bar.SetValue(-5);
    EXPECT_EQ(bar.percent(), 0);
    bar.SetMin(10);
    bar.SetMax(10);
    EXPECT_EQ(bar.percent(), 0);
}

class CountingLoader : public GLoader {
public:
    static inline std::vector<std::string> asked;
    static inline int freed = 0;

protected:
    void LoadExternal() override { asked.push_back(url()); }
    void FreeExternal(const std::shared_ptr<NTexture>&) override { ++freed; }
};

TEST_F(GComponentTest, LoaderExtensionGetsExternalUrls) {
    Serve("P", R"({"id": "pp", "items": [{"id": "i", "name": "Img", "type": "image"},
        {"id": "c", "name": "Box", "type": "component", "children": [{"name": "l", "type": "loader", "url": "avatar/7"}]}]})");
    UIPackage::AddPackage("P");
    UIObjectFactory::SetLoaderExtension<CountingLoader>();
    auto box = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("P", "Box"));
    auto loader = std::dynamic_pointer_cast<CountingLoader>(box->GetChild("l"));
    ASSERT_TRUE(loader);
    EXPECT_EQ(CountingLoader::asked, (std::vector<std::string>{"avatar/7"}));

    loader->OnExternalLoaded(std::make_shared<NTexture>(std::make_shared<engine::Texture2D>(4, 4)));
    EXPECT_EQ(loader->texture()->width(), 4);
    loader->SetUrl("ui://ppi");  // a package image is not asked for
    EXPECT_EQ(CountingLoader::freed, 1);
    EXPECT_FALSE(loader->texture());
    EXPECT_EQ(CountingLoader::asked.size(), 1u);

    UIObjectFactory::Clear();
    EXPECT_FALSE(UIObjectFactory::HasLoaderExtension());
    EXPECT_FALSE(std::dynamic_pointer_cast<CountingLoader>(UIObjectFactory::NewObject(ObjectType::Loader)));
    auto plain = std::static_pointer_cast<GLoader>(UIObjectFactory::NewObject(ObjectType::Loader));
    plain->SetUrl("avatar/8");
    EXPECT_TRUE(plain->loadFailed());
}

TEST_F(GComponentTest, CaretResetAndDragDropDispose) {
    auto input = std::make_shared<GTextInput>();
    input->SetText("abc");
    EXPECT_FALSE(GTextInput::caret());
    input->RequestFocus();
    ASSERT_TRUE(GTextInput::caret());
    EXPECT_EQ(GTextInput::caret()->position, 3);
    EXPECT_TRUE(input->focused());
    GTextInput::ResetCaret();
    EXPECT_FALSE(GTextInput::caret());
    EXPECT_FALSE(input->focused());

    auto manager = DragDropManager::inst();
    auto source = Named("card");
    manager->StartDrag(source, "ui://x/y", std::string("payload"));
    EXPECT_TRUE(manager->dragging());
    EXPECT_EQ(std::any_cast<std::string>(manager->sourceData()), "payload");
    auto agent = manager->dragAgent();
    DragDropManager::Dispose();
    EXPECT_FALSE(manager->dragging());
    EXPECT_TRUE(agent->isDisposed());
    EXPECT_NE(DragDropManager::inst(), manager);
    EXPECT_FALSE(DragDropManager::inst()->dragging());
}

}  // namespace
}  // namespace rook::ui
