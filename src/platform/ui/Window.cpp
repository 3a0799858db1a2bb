/*
 * Gives a component a window's life: content, showing, hiding and one-time set-up. GRoot does the
 * actual showing and hiding, and having a parent is what counts as showing. Both paths use
 * shared_from_this, so a window must be owned by a shared_ptr.
 */
#include "platform/ui/Window.h"

#include "platform/engine/device/Console.h"
#include "platform/ui/GRoot.h"

namespace rook::ui {

Window::Window() { SetName("Window"); }

void Window::SetContentPane(const std::shared_ptr<GComponent>& content) {
    if (content == contentPane_) return;
    if (contentPane_) RemoveChild(contentPane_);
    contentPane_ = content;
    if (!content) return;
    if (!AddChild(content)) {
        // The pane was refused as a child, so it is forgotten and the window keeps its size.
        contentPane_.reset();
        return;
    }
    SetSize(content->width(), content->height());
}

void Window::Show() {
    if (isDisposed()) {
        engine::Console::Error("Window '" + name() + "': cannot show a disposed window");
        return;
    }
    GRoot::inst()->ShowWindow(std::static_pointer_cast<Window>(shared_from_this()));
}

void Window::Hide() {
    if (isShowing()) DoHideAnimation();
}

void Window::HideImmediately() {
    if (GRoot::exists()) GRoot::inst()->HideWindowImmediately(std::static_pointer_cast<Window>(shared_from_this()));
}

bool Window::isShowing() const { return parent() != nullptr; }

void Window::Init() {
    // An OnInit that shows the window must not initialise it a second time.
    if (inited_ || initing_) return;
    initing_ = true;
    OnInit();
    initing_ = false;
    inited_ = true;
}

void Window::Dispose() {
    if (isDisposed()) return;
    // Hiding comes first, while the window is not yet disposed.
    if (isShowing()) HideImmediately();
    contentPane_.reset();
    GComponent::Dispose();
}

}  // namespace rook::ui
