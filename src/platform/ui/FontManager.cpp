#include "platform/ui/FontManager.h"

#include <map>

#include "platform/engine/device/Console.h"

namespace rook::ui {
namespace {

std::map<std::string, std::shared_ptr<DynamicFont>>& Fonts() {
    static std::map<std::string, std::shared_ptr<DynamicFont>> fonts;
    return fonts;
}

}  // namespace

void FontManager::RegisterFont(const std::shared_ptr<DynamicFont>& font, const std::string& alias) {
    if (!font) {
        engine::Console::Error("FontManager: RegisterFont of a null font");
        return;
    }
    std::string name = alias.empty() ? font->name() : alias;
    if (name.empty()) {
        engine::Console::Error("FontManager: RegisterFont of a font without a name");
        return;
    }
    font->SetName(name);
    Fonts()[name] = font;
}

void FontManager::UnregisterFont(const std::shared_ptr<DynamicFont>& font) {
    std::erase_if(Fonts(), [&](const auto& entry) { return entry.second == font; });
}

std::shared_ptr<DynamicFont> FontManager::GetFont(const std::string& name) {
    auto& fonts = Fonts();
    auto it = fonts.find(name);
    if (it != fonts.end()) return it->second;
    auto font = std::make_shared<DynamicFont>(name);
    fonts.emplace(name, font);
    return font;
}

bool FontManager::IsRegistered(const std::string& name) { return Fonts().contains(name); }

void FontManager::Clear() { Fonts().clear(); }

}  // namespace rook::ui
