#pragma once
// A progress bar: a component with min, max and value. The child named "bar" shows the
// progress: its width follows the fraction of its full width.

#include "platform/ui/GComponent.h"

namespace rook::ui {

class GProgressBar : public GComponent {
public:
    GProgressBar();

    double value() const { return value_; }
    // Kept as given; the bar shows it clamped to [min, max].
    void SetValue(double value);
    double min() const { return min_; }
    void SetMin(double min);
    double max() const { return max_; }
    void SetMax(double max);
    // (value - min) / (max - min) within [0, 1]; 0 when max is not above min.
    double percent() const;

    void Setup(const ChildDesc& desc) override;

protected:
    void ConstructExtension(const PackageItem& item) override;

private:
    void UpdateBar();

    double value_ = 50, min_ = 0, max_ = 100;
    float barFullWidth_ = -1;
};

}  // namespace rook::ui
