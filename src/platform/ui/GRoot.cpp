#include "platform/ui/GRoot.h"

#include <algorithm>

#include "platform/engine/device/Console.h"
#include "platform/engine/device/Screen.h"

namespace rook::ui {
namespace {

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
    if (designWidth_ > 0 && screenW > 0 && screenH > 0) {
        float byWidth = screenW / static_cast<float>(designWidth_);
        float byHeight = screenH / static_cast<float>(designHeight_);
        switch (mode_) {
            case ScreenMatchMode::MatchWidth: scale_ = byWidth; break;
            case ScreenMatchMode::MatchHeight: scale_ = byHeight; break;
            case ScreenMatchMode::MatchWidthOrHeight: scale_ = std::min(byWidth, byHeight); break;
        }
    }
    SetSize(screenW / scale_, screenH / scale_);
}

void GRoot::Dispose() {
    if (isDisposed()) return;
    GComponent::Dispose();
    if (Instance().get() == this) Instance().reset();
}

}  // namespace rook::ui
