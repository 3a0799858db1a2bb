// Text fields and text inputs for scripts: the text, the font, the alignment (numbers of the
// AlignType and VertAlignType enumerations), an input's focus and selection.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "lua/bind/ui/EnumValue.h"
#include "platform/ui/GTextField.h"
#include "platform/ui/GTextInput.h"

ROOK_SCRIPT_FACE(GTextField) {
    using rook::ui::GTextField;
    using rook::ui::GTextInput;
    using rook::lua::EnumValue;
    using rook::ui::AlignType;
    using rook::ui::VertAlignType;
    // Alignments cross into Lua as plain integers. The getters cast the enumeration to int; the
    // setters pass the number through EnumValue with the count 3 and the property's name for the
    // error text, so 0 to 2 are accepted. EnumValue runs before SetAlign or SetVerticalAlign is
    // entered, so a refused number never reaches the field.
    rook::lua::ClassBuilder<GTextField>(env, "GTextField")
        .Base<rook::ui::GObject>()
        .Property("text", &GTextField::text, [](GTextField& t, std::string text) { t.SetText(std::move(text)); })
        .Property("font", &GTextField::font, [](GTextField& t, std::string font) { t.SetFont(std::move(font)); })
        .Property("align", [](const GTextField& t) { return static_cast<int>(t.align()); },
                  [](GTextField& t, int v) { t.SetAlign(EnumValue<AlignType>(v, 3, "align")); })
        .Property("verticalAlign", [](const GTextField& t) { return static_cast<int>(t.verticalAlign()); },
                  [](GTextField& t, int v) { t.SetVerticalAlign(EnumValue<VertAlignType>(v, 3, "verticalAlign")); });
    // An input builds on GTextField and so has its text, font and alignments too. Focus and
    // selection are read as properties but changed through methods: RequestFocus, SetSelection and
    // ReplaceSelection.
    rook::lua::ClassBuilder<GTextInput>(env, "GTextInput")
        .Base<GTextField>()
        .Method("RequestFocus", &GTextInput::RequestFocus)
        .Property("focused", &GTextInput::focused)
        .Property("selectionStart", &GTextInput::selectionStart)
        .Property("selectionLength", &GTextInput::selectionLength)
        .Property("selectedText", &GTextInput::selectedText)
        .Method("SetSelection", &GTextInput::SetSelection)
        .Method("ReplaceSelection", &GTextInput::ReplaceSelection);
}
