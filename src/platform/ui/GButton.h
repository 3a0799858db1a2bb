#pragma once
// A button: a component with a title and a click event. The title goes to the child named
// "title" when the button has a text field of that name.

#include <string>

#include "platform/ui/EventListener.h"
#include "platform/ui/GComponent.h"

namespace rook::ui {

class GButton : public GComponent {
public:
    GButton();

    const std::string& title() const { return title_; }
    void SetTitle(std::string title);
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // Subscribers run in the order they were added.
    EventListener<> onClick;
    // A click as a touch would make it: nothing on a disabled or disposed button.
    void FireClick();

    void Setup(const ChildDesc& desc) override;
    void Dispose() override;

protected:
    void ConstructExtension(const PackageItem& item) override;

private:
    std::string title_;
    bool enabled_ = true;
};

}  // namespace rook::ui
