// Windows and the root's window manager: initialisation once, the order of the moments, the
// close-extension notification, and hiding on disposal.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/GRoot.h"
#include "platform/ui/ScriptPeer.h"
#include "platform/ui/Window.h"
#include "testing/UITest.h"

namespace rook::ui {
namespace {

// One log for windows and peers alike, so a test can check the order between them and not just
// within each. As a function static it outlives a test, which is why SetUp empties it.
std::vector<std::string>& Moments() {
    static std::vector<std::string> moments;
    return moments;
}

// Each override logs first and then calls the base where the base carries the sequence on:
// Window::DoShowAnimation calls OnShown, DoHideAnimation calls HideImmediately, and OnHide sends
// the close-extension notification. Dropping one of these calls would cut off the entries after
// it.
class RecordingWindow : public Window {
protected:
    void OnInit() override {
        Moments().push_back("init");
        auto content = std::make_shared<GComponent>();
        // The window takes this size through SetContentPane; a test reads the 300 back as the
        // window's width.
        content->SetSize(300, 200);
        SetContentPane(content);
    }
    void OnShown() override { Moments().push_back("shown"); }
    void OnHide() override {
        Moments().push_back("hide");
        Window::OnHide();
    }
    void DoShowAnimation() override {
        Moments().push_back("showAnim");
        Window::DoShowAnimation();
    }
    void DoHideAnimation() override {
        Moments().push_back("hideAnim");
        Window::DoHideAnimation();
    }
};

class RecordingPeer : public ScriptPeer {
public:
    explicit RecordingPeer(std::string tag) : tag_(std::move(tag)) {}
    void Notify(const std::string& name, GComponent&) override { Moments().push_back(tag_ + ":" + name); }

private:
    std::string tag_;
};

class WindowTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        Moments().clear();
    }
};

TEST_F(WindowTest, ShowInitialisesOnceAndHideRunsTheAnimationThenTheNotification) {
    auto window = std::make_shared<RecordingWindow>();
    window->Show();
    EXPECT_TRUE(window->isShowing());
    EXPECT_EQ(window->width(), 300);
    window->Hide();
    EXPECT_FALSE(window->isShowing());
    window->Show();
    // The second Show adds showAnim and shown but no second init, since the window stays
    // initialised after being hidden.
    EXPECT_EQ(Moments(), (std::vector<std::string>{"init", "showAnim", "shown", "hideAnim", "hide", "showAnim", "shown"}));
}

TEST_F(WindowTest, ShowingAShownWindowOnlyBringsItToTheFront) {
    auto first = std::make_shared<RecordingWindow>();
    auto second = std::make_shared<RecordingWindow>();
    first->Show();
    second->Show();
    EXPECT_EQ(GRoot::inst()->GetTopWindow(), second);
    // Drops the entries of the first two shows, so that an empty log proves that showing again
    // runs neither initialisation nor animation.
    Moments().clear();
    first->Show();
    EXPECT_TRUE(Moments().empty());
    EXPECT_EQ(GRoot::inst()->GetTopWindow(), first);
}

TEST_F(WindowTest, HidingAWindowThatIsNotShownDoesNothing) {
    auto window = std::make_shared<RecordingWindow>();
    window->Hide();
    window->HideImmediately();
    GRoot::inst()->CloseAllWindows();
    EXPECT_TRUE(Moments().empty());
}

TEST_F(WindowTest, TheCloseNotificationReachesEveryPeerBelowTheWindowDepthFirst) {
    auto window = std::make_shared<RecordingWindow>();
    window->Show();
    window->SetScriptPeer(std::make_shared<RecordingPeer>("window"));
    auto outer = std::make_shared<GComponent>();
    auto inner = std::make_shared<GComponent>();
    auto sibling = std::make_shared<GComponent>();
    outer->SetScriptPeer(std::make_shared<RecordingPeer>("outer"));
    inner->SetScriptPeer(std::make_shared<RecordingPeer>("inner"));
    sibling->SetScriptPeer(std::make_shared<RecordingPeer>("sibling"));
    outer->AddChild(inner);
    // The content pane has no peer and so adds no entry, yet the walk passes through it to outer
    // and sibling. inner comes before sibling because outer's subtree is finished first.
    window->contentPane()->AddChild(outer);
    window->contentPane()->AddChild(sibling);
    Moments().clear();
    window->HideImmediately();
    EXPECT_EQ(Moments(), (std::vector<std::string>{"hide", "window:OnExtendClose", "outer:OnExtendClose",
                                                   "inner:OnExtendClose", "sibling:OnExtendClose"}));
}

TEST_F(WindowTest, DisposingAShownWindowHidesItAndDropsThePeer) {
    auto window = std::make_shared<RecordingWindow>();
    window->Show();
    window->SetScriptPeer(std::make_shared<RecordingPeer>("window"));
    Moments().clear();
    window->Dispose();
    // There is no hideAnim entry: disposal skips the animation. The window's own entry also shows
    // that its peer was still attached when the notification went out, though it is gone
    // afterwards.
    EXPECT_EQ(Moments(), (std::vector<std::string>{"hide", "window:OnExtendClose"}));
    EXPECT_EQ(GRoot::inst()->GetTopWindow(), nullptr);
    EXPECT_EQ(window->scriptPeer(), nullptr);
    window->Show();
    EXPECT_EQ(CountLogged(engine::LogType::Error, "cannot show a disposed window"), 1);
}

// Each request needs its own leave, also with the same id: two captures in one frame both
// get their picture.
TEST_F(WindowTest, PaintingModeHoldsWhileAnyRequestHoldsIt) {
    GComponent component;
    // Request 1 stays held until the end, so paintingMode() remains true after 2 has gone from two
    // holds to one to none; only the leave of 1 ends the mode.
    component.EnterPaintingMode(1);
    component.EnterPaintingMode(2);
    component.EnterPaintingMode(2);
    component.LeavePaintingMode(2);
    EXPECT_TRUE(component.IsPaintingFor(2)) << "the second request of 2 still holds it";
    component.LeavePaintingMode(2);
    component.LeavePaintingMode(3);  // never entered: nothing
    EXPECT_FALSE(component.IsPaintingFor(2));
    EXPECT_TRUE(component.paintingMode());
    component.LeavePaintingMode(1);
    EXPECT_FALSE(component.paintingMode());
}

}  // namespace
}  // namespace rook::ui
