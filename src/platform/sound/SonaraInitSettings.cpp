#include "platform/sound/SonaraInitSettings.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/engine/assets/Resources.h"
#include "platform/engine/device/Console.h"

namespace rook::sound {
namespace {

// A folder below the in-app root: no way up or out of it.
bool IsInside(const std::string& path) {
    if (!path.empty() && (path.front() == '/' || path.front() == '\\')) return false;
    if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) return false;
    for (const auto& part : std::filesystem::path(path))
        if (part == "..") return false;
    return true;
}

}  // namespace

std::shared_ptr<const SonaraInitSettings> SonaraInitSettings::Parse(std::string_view text) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return nullptr;
    auto type = j.find("type");
    if (type == j.end() || !type->is_string() || type->get<std::string>() != kType) return nullptr;
    auto s = std::make_shared<SonaraInitSettings>();
    if (auto p = j.find("defaultBankPath"); p != j.end()) {
        if (p->is_string() && IsInside(p->get<std::string>())) {
            s->defaultBankPath = p->get<std::string>();
            if (!s->defaultBankPath.empty() && s->defaultBankPath.back() != '/') s->defaultBankPath += '/';
        } else {
            engine::Console::Warning("Sonara settings: \"defaultBankPath\" is not a folder below the in-app root; the root is used");
        }
    }
    if (auto m = j.find("maxPlayingEvents"); m != j.end()) {
        if (m->is_number_unsigned() && m->get<std::uint64_t>() > 0 && m->get<std::uint64_t>() <= kMaxPlayingEventsCap)
            s->maxPlayingEvents = m->get<std::size_t>();
        else
            engine::Console::Warning("Sonara settings: \"maxPlayingEvents\" is not a number from 1 to " +
                                     std::to_string(kMaxPlayingEventsCap) + "; " + std::to_string(s->maxPlayingEvents) +
                                     " is used");
    }
    return s;
}

std::optional<std::shared_ptr<const SonaraInitSettings>> SonaraInitSettings::LoadBuiltIn() {
    auto text = engine::Resources::LoadText(kResourceName);
    if (!text) return std::nullopt;
    return Parse(*text);
}

}  // namespace rook::sound
