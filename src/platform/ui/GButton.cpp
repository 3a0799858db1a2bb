#include "platform/ui/GButton.h"

#include "platform/ui/GTextField.h"
#include "platform/ui/PackageItem.h"
#include "platform/ui/Translations.h"

namespace rook::ui {

GButton::GButton() : GComponent(ObjectType::Button) {}

void GButton::SetTitle(std::string title) {
    title_ = std::move(title);
    if (auto field = std::dynamic_pointer_cast<GTextField>(GetChild("title"))) field->SetText(title_);
}

void GButton::FireClick() {
    if (!enabled_ || isDisposed()) return;
    // Keeps the button alive if a subscriber disposes it.
    auto self = shared_from_this();
    onClick.Call();
}

void GButton::Setup(const ChildDesc& desc) {
    GComponent::Setup(desc);
    const std::string& title = Translations::Translate(desc.textKey, desc.text);
    if (!title.empty()) SetTitle(title);
}

void GButton::Dispose() {
    if (isDisposed()) return;
    onClick.Clear();
    GComponent::Dispose();
}

void GButton::ConstructExtension(const PackageItem& item) {
    if (!item.title.empty()) SetTitle(item.title);
}

}  // namespace rook::ui
