#pragma once
// A window: a component on the UI root that holds one content component. It is initialised
// the first time it is shown (OnInit, where a subclass usually sets its content), shown and
// hidden through the root's window manager, each with an animation step that a subclass may
// replace. The defaults run no animation: shown at once, hidden at once.

#include <memory>

#include "platform/ui/GComponent.h"

namespace rook::ui {

class GRoot;

class Window : public GComponent {
public:
    Window();

    // The content: a child of the window, which takes the content's size. Null clears it.
    const std::shared_ptr<GComponent>& contentPane() const { return contentPane_; }
    void SetContentPane(const std::shared_ptr<GComponent>& content);

    // On the UI root: initialised first if needed, brought to the front, then the show
    // animation. Showing a window that shows already only brings it to the front.
    void Show();
    // The hide animation, which ends by hiding the window; nothing when it is not showing.
    void Hide();
    // Off the root at once, without the animation.
    void HideImmediately();
    bool isShowing() const;

    // Runs OnInit once; the first Show does it.
    void Init();
    bool inited() const { return inited_; }

    // Hides it first when it shows.
    void Dispose() override;

protected:
    virtual void OnInit() {}
    virtual void OnShown() {}
    // After the window left the root: the close-extension notification goes to the peers.
    virtual void OnHide() { NotifyExtendClose(); }
    virtual void DoShowAnimation() { OnShown(); }
    virtual void DoHideAnimation() { HideImmediately(); }

private:
    friend class GRoot;
    std::shared_ptr<GComponent> contentPane_;
    bool inited_ = false;
    bool initing_ = false;
};

}  // namespace rook::ui
