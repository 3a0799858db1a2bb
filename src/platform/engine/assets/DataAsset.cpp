/*
 * Turns data assets into JSON text and back, using a table of factories keyed by kind. FromJson
 * reads the kind, has CreateInstance build an empty record and lets that record read its own
 * fields. A kind must therefore be registered before its first asset is loaded.
 */
#include "platform/engine/assets/DataAsset.h"

#include <exception>
#include <utility>

#include "platform/engine/assets/AssetJson.h"
#include "platform/engine/device/AtomicFile.h"
#include "platform/engine/device/Console.h"

namespace rook::engine {

std::map<std::string, DataAsset::Factory, std::less<>>& DataAsset::Factories() {
    // Built on first use, so registering during static initialisation works in any order.
    static std::map<std::string, Factory, std::less<>> factories;
    return factories;
}

std::string DataAsset::ToJson() const {
    CheckAlive();
    nlohmann::json doc = {{"type", std::string(dataType())}, {"fields", WriteFields()}};
    return doc.dump(1);
}

bool DataAsset::Save(const std::string& path) const {
    try {
        // The text is complete before Write starts, so a failure in ToJson, such as invalid UTF-8,
        // also lands in the catch and leaves the file untouched.
        AtomicFile::Write(path, ToJson());
        return true;
    } catch (const std::exception& e) {
        Console::Error(Describe() + ": saving failed: " + e.what());
        return false;
    }
}

std::shared_ptr<DataAsset> DataAsset::CreateInstance(std::string_view dataType) {
    auto it = Factories().find(dataType);
    if (it == Factories().end()) {
        Console::Error("DataAsset: no data asset kind is named '" + std::string(dataType.substr(0, 128)) + "'");
        return nullptr;
    }
    return it->second();
}

std::shared_ptr<DataAsset> DataAsset::FromJson(std::string_view bytes, const std::string& name) {
    const std::string what = "Data asset '" + name + "'";
    if (bytes.size() > kMaxBytes) {
        Console::Error(what + ": " + std::to_string(bytes.size()) + " bytes are more than " + std::to_string(kMaxBytes));
        return nullptr;
    }
    auto json = AssetJson::Parse(bytes, what);
    if (!json) return nullptr;
    const std::string type = AssetJson::Text(*json, "type", "", what);
    auto asset = CreateInstance(type);
    if (!asset) return nullptr;
    // Named before its fields are read, so warnings from ReadFields can name the asset.
    asset->StoreName(name);
    asset->ReadFields(AssetJson::Map(*json, "fields", what));
    return asset;
}

}  // namespace rook::engine
