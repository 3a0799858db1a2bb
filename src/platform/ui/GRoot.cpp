/*
 * Owns the single UI root, fits it to the screen and manages the windows among its children. The
 * scale is worked out from the stored design size and mode, and the root's size is the screen
 * divided by it. Windows are shown by adding them as children and hidden by removing them, so the
 * child list is the record of what is showing and in which order.
 */
#include "platform/ui/GRoot.h"

#include <algorithm>

#include "platform/engine/device/Console.h"
#include "platform/engine/device/Screen.h"
#include "platform/ui/Window.h"

namespace rook::ui {
namespace {

// Returned by reference so that inst() can fill the pointer and Dispose can empty it.
std::shared_ptr<GRoot>& Instance() {
    static std::shared_ptr<GRoot> root;
    return root;
}

}  // namespace

GRoot::GRoot() {
    SetName("GRoot");
    SetSize(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()));
}

std::shared_ptr<GRoot> GRoot::inst() {
    auto& root = Instance();
    if (!root) root = std::make_shared<GRoot>();
    return root;
}

bool GRoot::exists() { return static_cast<bool>(Instance()); }

void GRoot::SetContentScaleFactor(int designWidth, int designHeight, ScreenMatchMode mode) {
    if (designWidth <= 0 || designHeight <= 0) {
        engine::Console::Error("GRoot: design resolution " + std::to_string(designWidth) + "x" +
                               std::to_string(designHeight) + " is not positive");
        return;
    }
    designWidth_ = designWidth;
    designHeight_ = designHeight;
    mode_ = mode;
    ApplyContentScaleFactor();
}

void GRoot::ApplyContentScaleFactor() {
    float screenW = static_cast<float>(engine::Screen::width());
    float screenH = static_cast<float>(engine::Screen::height());
    // Without a design size or a usable screen the last scale stays, which is 1 at the start.
    if (designWidth_ > 0 && screenW > 0 && screenH > 0) {
        float byWidth = screenW / static_cast<float>(designWidth_);
        float byHeight = screenH / static_cast<float>(designHeight_);
        switch (mode_) {
            case ScreenMatchMode::MatchWidth: scale_ = byWidth; break;
            case ScreenMatchMode::MatchHeight: scale_ = byHeight; break;
            case ScreenMatchMode::MatchWidthOrHeight: scale_ = std::min(byWidth, byHeight); break;
        }
    }
    // A 1080x2400 screen with a 750x1334 design and MatchWidth has scale 1.44, so the root
    // measures 750 by about 1666.67.
    SetSize(screenW / scale_, screenH / scale_);
}

void GRoot::ShowWindow(const std::shared_ptr<Window>& window) {
    if (!window || window->isDisposed()) return;
    // Read before AddChild, since afterwards the window has this parent in either case.
    const bool wasShowing = window->parent().get() == this;
    if (!AddChild(window)) return;
    if (wasShowing) return;
    window->Init();
    // OnInit may have hidden or disposed it again.
    if (window->parent().get() == this) window->DoShowAnimation();
}

void GRoot::HideWindow(const std::shared_ptr<Window>& window) {
    if (window) window->Hide();
}

void GRoot::HideWindowImmediately(const std::shared_ptr<Window>& window) {
    // A window that is already off the root gets no second OnHide.
    if (!window || window->parent().get() != this) return;
    RemoveChild(window);
    window->OnHide();
}

std::shared_ptr<Window> GRoot::GetTopWindow() const {
    // Walks from the end because later children lie on top; children that aren't windows are
    // passed over.
    for (auto it = children().rbegin(); it != children().rend(); ++it) {
        if (auto window = std::dynamic_pointer_cast<Window>(*it)) return window;
    }
    return nullptr;
}

void GRoot::CloseAllWindows() {
    // A copy, because HideWindowImmediately changes the child list during the loop. A window that
    // an earlier OnHide took down fails the parent check and is skipped.
    auto all = children();
    for (const auto& child : all) {
        if (auto window = std::dynamic_pointer_cast<Window>(child)) HideWindowImmediately(window);
    }
}

void GRoot::Dispose() {
    if (isDisposed()) return;
    GComponent::Dispose();
    // Runs after the children are disposed, so inst() called meanwhile still returns this root.
    // The comparison keeps a root made outside inst() from dropping the shared one.
    if (Instance().get() == this) Instance().reset();
}

}  // namespace rook::ui
