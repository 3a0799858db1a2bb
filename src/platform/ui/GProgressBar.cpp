/*
 * Keeps a range and a value, and sizes the child named "bar" to match. ConstructExtension records
 * the bar's full width; after that, every change of min, max or value ends in UpdateBar.
 */
#include "platform/ui/GProgressBar.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/PackageItem.h"

namespace rook::ui {

GProgressBar::GProgressBar() : GComponent(ObjectType::ProgressBar) {}

void GProgressBar::SetValue(double value) {
    // A value that is not finite falls back to the minimum, whereas SetMin and SetMax keep their
    // old limit.
    value_ = std::isfinite(value) ? value : min_;
    UpdateBar();
}

void GProgressBar::SetMin(double min) {
    if (std::isfinite(min)) min_ = min;
    UpdateBar();
}

void GProgressBar::SetMax(double max) {
    if (std::isfinite(max)) max_ = max;
    UpdateBar();
}

double GProgressBar::percent() const {
    // Also guards the division against a zero range.
    if (!(max_ > min_)) return 0;
    return std::clamp((value_ - min_) / (max_ - min_), 0.0, 1.0);
}

void GProgressBar::Setup(const ChildDesc& desc) {
    GComponent::Setup(desc);
    if (desc.min) min_ = *desc.min;
    if (desc.max) max_ = *desc.max;
    if (desc.value) value_ = *desc.value;
    UpdateBar();
}

void GProgressBar::ConstructExtension(const PackageItem& item) {
    min_ = item.min;
    max_ = item.max;
    value_ = item.value;
    // Must be read before UpdateBar shrinks the bar, or the full width would be lost.
    if (auto bar = GetChild("bar")) barFullWidth_ = bar->width();
    UpdateBar();
}

void GProgressBar::UpdateBar() {
    if (barFullWidth_ < 0) return;
    // With a full width of 200, range 0 to 100 and value 50, the bar becomes 100 wide.
    if (auto bar = GetChild("bar")) bar->SetSize(static_cast<float>(barFullWidth_ * percent()), bar->height());
}

}  // namespace rook::ui
