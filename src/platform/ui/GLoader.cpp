/*
 * Turns a URL into shown content or a failure flag. SetUrl empties the loader, stores the URL and
 * picks the package or the external route; the external one ends in OnExternalLoaded or
 * OnExternalLoadFailed, perhaps later. Clear is the common way back to empty, shared by SetUrl and
 * Dispose.
 */
#include "platform/ui/GLoader.h"

#include <algorithm>

#include "platform/engine/device/Console.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/PackageItem.h"
#include "platform/ui/UIPackage.h"

namespace rook::ui {

GLoader::~GLoader() = default;

void GLoader::SetUrl(std::string url) {
    if (url == url_) return;
    Clear();
    // Stored before loading starts, because LoadFromPackage reads url_ and an override of
    // LoadExternal may answer before it returns.
    url_ = std::move(url);
    if (url_.empty() || isDisposed()) return;
    if (url_.starts_with("ui://")) LoadFromPackage();
    else LoadExternal();
}

void GLoader::LoadFromPackage() {
    auto item = UIPackage::GetItemByURL(url_);
    if (!item) {
        engine::Console::Warning("GLoader '" + name() + "': no package item for " + url_);
        failed_ = true;
        return;
    }
    if (item->type == PackageItemType::Component) {
        component_ = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObjectFromURL(url_));
        failed_ = !component_;
    } else if (item->type != PackageItemType::Image) {
        engine::Console::Warning("GLoader '" + name() + "': " + url_ + " is neither an image nor a component");
        failed_ = true;
    }
}

void GLoader::LoadExternal() { OnExternalLoadFailed(); }

void GLoader::OnExternalLoaded(std::shared_ptr<NTexture> texture) {
    // An answer may arrive after disposal; storing its texture then would skip the release that
    // Clear has already done.
    if (isDisposed()) return;
    if (!texture) {
        OnExternalLoadFailed();
        return;
    }
    texture_ = std::move(texture);
    external_ = true;
    failed_ = false;
}

void GLoader::OnExternalLoadFailed() {
    if (isDisposed()) return;
    failed_ = true;
}

void GLoader::Clear() {
    // FreeExternal gets the texture while this reference still holds it, and only when it came
    // from OnExternalLoaded. url_ stays as it was.
    if (texture_ && external_) FreeExternal(texture_);
    texture_.reset();
    external_ = false;
    if (component_) component_->Dispose();
    component_.reset();
    failed_ = false;
}

void GLoader::SetFill(const Fill& fill) {
    fill_ = fill;
    // Goes through the clamp, so a fill amount of 1.5 is stored as 1.
    SetFillAmount(fill.amount);
}

void GLoader::SetFillAmount(float amount) {
    // Not a number shows nothing.
    fill_.amount = amount >= 0 ? std::min(amount, 1.0f) : 0.0f;
}

void GLoader::Setup(const ChildDesc& desc) {
    GObject::Setup(desc);
    SetFill(desc.fill);
    if (!desc.url.empty()) SetUrl(desc.url);
}

void GLoader::Dispose() {
    if (isDisposed()) return;
    Clear();
    GObject::Dispose();
}

}  // namespace rook::ui
