#pragma once
// An image (with how much of it shows), a graph (a drawn shape) and a group: headless they are only their object state.

#include "platform/ui/GObject.h"
#include "platform/ui/PackageItem.h"

namespace rook::ui {

class GImage : public GObject {
public:
    GImage() : GObject(ObjectType::Image) {}

    const Fill& fill() const { return fill_; }
    // The amount is kept within 0..1.
    void SetFill(const Fill& fill);
    float fillAmount() const { return fill_.amount; }
    void SetFillAmount(float amount);
    void Setup(const ChildDesc& desc) override;

private:
    Fill fill_;
};

class GGraph : public GObject {
public:
    GGraph() : GObject(ObjectType::Graph) {}
};

class GGroup : public GObject {
public:
    GGroup() : GObject(ObjectType::Group) {}
};

}  // namespace rook::ui
