#include "platform/ui/GImage.h"

#include <algorithm>

namespace rook::ui {

void GImage::SetFill(const Fill& fill) {
    fill_ = fill;
    SetFillAmount(fill.amount);
}

void GImage::SetFillAmount(float amount) {
    // Not a number shows nothing.
    fill_.amount = amount >= 0 ? std::min(amount, 1.0f) : 0.0f;
}

void GImage::Setup(const ChildDesc& desc) {
    GObject::Setup(desc);
    SetFill(desc.fill);
}

}  // namespace rook::ui
