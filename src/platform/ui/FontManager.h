#pragma once
// Fonts by name, class-wide. A name asked for that was never registered gets a dynamic
// system font of that name, made once and kept.

#include <memory>
#include <string>

#include "platform/ui/DynamicFont.h"

namespace rook::ui {

class FontManager {
public:
    // Registers `font` under `alias` ("" means the font's own name) and renames it so; a font
    // already under that name is replaced. Null or a nameless font is refused with an error.
    static void RegisterFont(const std::shared_ptr<DynamicFont>& font, const std::string& alias = "");
    // Removes every name `font` is registered under.
    static void UnregisterFont(const std::shared_ptr<DynamicFont>& font);
    static std::shared_ptr<DynamicFont> GetFont(const std::string& name);
    static bool IsRegistered(const std::string& name);
    static void Clear();
};

}  // namespace rook::ui
