/*
 * Turns a tip id into text through a static table shared by all callers. The first GetTip parses
 * the JSON resource into it, and later calls only look up the id and then the column of the
 * device's language. Load failures are logged, not thrown, and leave the table empty, so every id
 * comes back unchanged.
 */
#include "update/screen/LoadingTip.h"

#include <nlohmann/json.hpp>

#include "platform/engine/assets/Resources.h"
#include "platform/engine/device/SystemInfo.h"
#include "util/Log.h"

namespace rook {
namespace {

constexpr const char* kResource = "configI18nLoadingtips";

}  // namespace

void LoadingTip::Load() {
    // Set before the read, so a missing or malformed text is tried and logged once rather than on
    // every GetTip.
    loaded_ = true;
    auto text = engine::Resources::LoadText(kResource);
    if (!text) {
        Log::Error("LoadingTip: no built-in text \"{0}\"; tips show their ids", kResource);
        return;
    }
    // With exceptions off, a syntax error gives a discarded value, which the array check below
    // also catches.
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_array()) {
        Log::Error("LoadingTip: \"{0}\" is not a JSON array of tips", kResource);
        return;
    }
    for (const auto& entry : doc) {
        if (!entry.is_object()) continue;
        std::map<std::string, std::string> columns;
        for (const auto& [key, value] : entry.items()) {
            if (value.is_string()) columns[key] = value.get<std::string>();
        }
        auto id = columns.find("id");
        if (id == columns.end()) {
            Log::Warning("LoadingTip: a tip of \"{0}\" has no string \"id\"; left out", kResource);
            continue;
        }
        std::string key = id->second;
        tips[key] = std::move(columns);
    }
}

void LoadingTip::Reset() {
    tips.clear();
    loaded_ = false;
}

std::string LoadingTip::GetTip(const std::string& id) {
    if (!loaded_) Load();
    auto tip = tips.find(id);
    if (tip == tips.end()) return id;
    auto language = languages.find(engine::SystemInfo::systemLanguage());
    const std::string column = language == languages.end() ? "en" : language->second;
    auto text = tip->second.find(column);
    return text == tip->second.end() ? id : text->second;
}

}  // namespace rook
