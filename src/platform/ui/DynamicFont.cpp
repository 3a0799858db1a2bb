#include "platform/ui/DynamicFont.h"

#include "platform/engine/device/Console.h"
#include "platform/ui/SystemFonts.h"

namespace rook::ui {

std::shared_ptr<DynamicFont> DynamicFont::FromSystem(const std::string& systemName) {
    auto font = std::make_shared<DynamicFont>(systemName);
    font->systemName_ = systemName;
    if (auto file = SystemFonts::Find(systemName)) {
        font->systemFile_ = *file;
    } else {
        engine::Console::Warning("DynamicFont: no system font '" + systemName.substr(0, 200) +
                                 "' on this device; the default font stands in");
    }
    return font;
}

}  // namespace rook::ui
