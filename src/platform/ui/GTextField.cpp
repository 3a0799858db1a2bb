/*
 * Fills the field from its description: the base object first, then the translated text, the font
 * and both alignments.
 */
#include "platform/ui/GTextField.h"

#include "platform/ui/PackageItem.h"
#include "platform/ui/Translations.h"

namespace rook::ui {

void GTextField::Setup(const ChildDesc& desc) {
    GObject::Setup(desc);
    text_ = Translations::Translate(desc.textKey, desc.text);
    font_ = desc.font;
    align_ = desc.textAlign;
    verticalAlign_ = desc.textVerticalAlign;
}

}  // namespace rook::ui
