#pragma once
// A text field: its text and font name. Headless, the text is kept, not laid out.

#include <string>

#include "platform/ui/GObject.h"

namespace rook::ui {

class GTextField : public GObject {
public:
    GTextField() : GObject(ObjectType::Text) {}

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    // The registered font name; "" is the default font.
    const std::string& font() const { return font_; }
    void SetFont(std::string font) { font_ = std::move(font); }

    void Setup(const ChildDesc& desc) override;

protected:
    explicit GTextField(ObjectType type) : GObject(type) {}

private:
    std::string text_;
    std::string font_;
};

}  // namespace rook::ui
