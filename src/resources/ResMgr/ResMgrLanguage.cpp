// ResMgr's language texts: an XML text asset (docs/formats.md "Language texts") parsed once,
// kept, and installed as the UI toolkit's translated strings.

#include <pugixml.hpp>

#include <string>

#include "platform/engine/assets/TextAsset.h"
#include "platform/ui/Translations.h"
#include "resources/ResMgr/ResMgr.h"
#include "resources/ResMgr/ResMgrState.h"
#include "util/Log.h"

namespace rook {

void ResMgr::SetLanguage(std::string_view language) { ChangeLanguage("i18n/i18n_" + std::string(language)); }

void ResMgr::ChangeLanguage(std::string_view path) {
    auto text = GetAsset<engine::TextAsset>(path);
    if (!text) {
        Log::Error("ChangeLanguage: no language text {0}; the texts stay as they were", path);
        return;
    }
    auto document = std::make_shared<pugi::xml_document>();
    const std::string& bytes = text->bytes();
    const pugi::xml_parse_result parsed = document->load_buffer(bytes.data(), bytes.size());
    if (!parsed) {
        Log::Error("ChangeLanguage: the language text {0} is not XML: {1} at byte {2}; the texts stay as they were",
                   path, parsed.description(), static_cast<int64_t>(parsed.offset));
        return;
    }
    auto strings = std::make_shared<ui::Translations::Strings>();
    for (const pugi::xml_node& entry : document->child("resources").children("string")) {
        strings->insert_or_assign(entry.attribute("name").value(), entry.text().get());
    }
    if (strings->empty()) Log::Warning("ChangeLanguage: the language text {0} holds no <string> entry", path);
    S().languageXml = std::move(document);
    ui::Translations::Install(std::move(strings));
}

std::shared_ptr<const pugi::xml_document> ResMgr::LanguageXml() { return S().languageXml; }

void ResMgr::ResetLanguage() {
    S().languageXml.reset();
    ui::Translations::Install(nullptr);
}

}  // namespace rook
