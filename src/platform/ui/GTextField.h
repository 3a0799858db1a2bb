#pragma once
// A text field: its text, font name and where its lines sit in its box. Headless, the text is
// kept, not laid out; the renderer places it by `align` and `verticalAlign`.

#include <string>

#include "platform/ui/GObject.h"
#include "platform/ui/ListLayout.h"

namespace rook::ui {

class GTextField : public GObject {
public:
    GTextField() : GObject(ObjectType::Text) {}

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    // The registered font name; "" is the default font.
    const std::string& font() const { return font_; }
    void SetFont(std::string font) { font_ = std::move(font); }
    // Each line by its own width: left, centred or right in the box.
    AlignType align() const { return align_; }
    void SetAlign(AlignType align) { align_ = align; }
    // The block of lines by its height: top, middle or bottom of the box.
    VertAlignType verticalAlign() const { return verticalAlign_; }
    void SetVerticalAlign(VertAlignType align) { verticalAlign_ = align; }

    void Setup(const ChildDesc& desc) override;

protected:
    explicit GTextField(ObjectType type) : GObject(type) {}

private:
    std::string text_;
    std::string font_;
    AlignType align_ = AlignType::Left;
    VertAlignType verticalAlign_ = VertAlignType::Top;
};

}  // namespace rook::ui
