/*
 * Holds the state common to display objects: identity, place, size, alpha and the link to the
 * parent. ConstructFromItem gives an object its item's name and size, then Setup can override them
 * from a child entry. Size changes travel first to the parent and then to the object's own hook.
 */
#include "platform/ui/GObject.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/GComponent.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/GTween.h"
#include "platform/ui/PackageItem.h"

namespace rook::ui {
namespace {

std::string NextId() {
    // The counter only rises, so ids run n1, n2 and so on; it has no lock.
    static unsigned long long next = 0;
    return "n" + std::to_string(++next);
}

}  // namespace

GObject::GObject(ObjectType type) : type_(type), id_(NextId()) {}

GObject::~GObject() = default;

void GObject::SetXY(float x, float y) {
    x_ = x;
    y_ = y;
}

void GObject::SetSize(float width, float height) {
    // Cleaned before the comparison below: NaN never equals the stored size, so it would notify
    // the parent on every call.
    width = std::isfinite(width) ? std::max(0.0f, width) : 0.0f;
    height = std::isfinite(height) ? std::max(0.0f, height) : 0.0f;
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    if (auto p = parent()) p->HandleChildSizeChanged(*this);
    HandleSizeChanged();
}

// Infinity and NaN become fully opaque, while -0.5 becomes 0.
void GObject::SetAlpha(float alpha) { alpha_ = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f; }

void GObject::RemoveFromParent() {
    if (auto p = parent()) p->RemoveChild(shared_from_this());
}

void GObject::MakeFullScreen() {
    auto root = GRoot::inst();
    SetXY(0, 0);
    SetSize(root->width(), root->height());
}

void GObject::Dispose() {
    if (disposed_) return;
    // Set before the calls below, so a Dispose that comes back here through them returns at once.
    disposed_ = true;
    GTween::Kill(this);
    if (auto p = parent()) p->RemoveChild(shared_from_this());
}

void GObject::ConstructFromItem(const std::shared_ptr<const PackageItem>& item) {
    packageItem_ = item;
    resourceURL_ = item->url();
    name_ = item->name;
    SetSize(item->width, item->height);
}

void GObject::Setup(const ChildDesc& desc) {
    name_ = desc.name;
    SetXY(desc.x, desc.y);
    // A child entry without a size keeps the size of its item.
    if (desc.width > 0 || desc.height > 0) SetSize(desc.width, desc.height);
    SetAlpha(desc.alpha);
    visible_ = desc.visible;
}

}  // namespace rook::ui
