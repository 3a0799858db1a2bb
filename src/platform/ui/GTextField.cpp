#include "platform/ui/GTextField.h"

#include "platform/ui/PackageItem.h"

namespace rook::ui {

void GTextField::Setup(const ChildDesc& desc) {
    GObject::Setup(desc);
    text_ = desc.text;
    font_ = desc.font;
}

}  // namespace rook::ui
