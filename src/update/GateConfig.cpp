/*
 * Works out which stage the app runs as and which server addresses belong to that stage. Stage and
 * address queries go through LoadFromJson, which reads the stage name first and the address file
 * second, then keeps both in static members so that later queries are plain lookups. Config
 * narrows the parsed root to the current stage's object, and the address getters read single
 * members of it as optional text. Gate and hot-update addresses can be replaced by backups, but
 * only while the stage name contains "Production". The country takes a separate path through
 * PlayerPrefs and the SDK and needs no configuration.
 */
#include "update/GateConfig.h"

#include <limits>
#include <vector>

#include "platform/engine/device/PlayerPrefs.h"
#include "resources/KResourceModule.h"
#include "resources/VersionText.h"
#include "sdk/InitSdk.h"
#include "update/GameVersion.h"
#include "util/AsciiCase.h"
#include "util/Log.h"
#include "util/Utf8.h"

namespace rook {
namespace {

// Static, because Config returns a reference that must outlive the call.
const nlohmann::json& NullJson() {
    static const nlohmann::json null;
    return null;
}

// A member's value as text: strings as they are, other values in JSON form, null as null.
std::optional<std::string> TextOf(const nlohmann::json& node, std::string_view key) {
    // Config passes a null node when the stage is absent, so a non-object simply has no members
    // here.
    if (!node.is_object()) return std::nullopt;
    const auto it = node.find(key);
    if (it == node.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

// The parts are views into `text` and are valid only as long as its buffer. Empty parts are kept:
// "a::b" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(sep, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}


}  // namespace

const nlohmann::json& GateConfig::LoadFromJson() {
    // `ins` is set only after a successful parse, so a load that throws leaves it null and the
    // next query reads both files again.
    if (!ins.is_null()) return ins;
    if (KResourceModule::IsStreamingAssetsExists(StageFileName)) {
        const std::string stage = Utf8::Sanitize(KResourceModule::LoadSyncFromStreamingAssets(StageFileName));
        // Stage is later used as an exact JSON key, so a trailing line break in the file would
        // make the lookup miss.
        Stage = std::string(VersionText::Trim(stage));
        if (Stage.empty()) Log::Warning("GateConfig: the in-app \"{0}\" file is empty", StageFileName);
    }
    // The log drops all but errors on production stages from here on.
    Log::SetStage(Stage);
    // Read outside the try block, so a missing file keeps its own error type instead of becoming a
    // GateConfigError.
    const std::string text = Utf8::Sanitize(KResourceModule::LoadSyncFromStreamingAssets(ConfigFileName));
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw GateConfigError(std::string(ConfigFileName) + " is not valid JSON: " + e.what());
    }
    if (!root.is_object()) throw GateConfigError(std::string(ConfigFileName) + " is not a JSON object");
    ins = std::move(root);
    // An error, so that production stages, which log nothing else, still show it.
    if (!ins.contains(Stage) || !ins[Stage].is_object())
        Log::Error("GateConfig: {0} has no settings for the stage \"{1}\"; its addresses are null", ConfigFileName,
                     Stage);
    return ins;
}

const nlohmann::json& GateConfig::Config() {
    const auto& root = LoadFromJson();
    if (!root.is_object()) return NullJson();
    // Stage is looked up on every call, so assigning it after the load switches the addresses
    // without reading the files again.
    const auto it = root.find(Stage);
    return it == root.end() ? NullJson() : *it;
}

std::optional<std::string> GateConfig::RawGet(std::string_view key) { return TextOf(LoadFromJson(), key); }
std::optional<std::string> GateConfig::GetValue(std::string_view key) { return TextOf(Config(), key); }

const std::string& GateConfig::GetStage() {
    LoadFromJson();
    return Stage;
}

bool GateConfig::IsDev() { return GetStage() == "Develop"; }
// A substring match: "ChinaProduction" and "KoreaProduction" both count.
bool GateConfig::IsProduction() { return GetStage().find("Production") != std::string::npos; }
bool GateConfig::IsUseBackup() { return IsProduction() && useBackup; }

std::string GateConfig::ParseBackupGate(std::string_view gate) {
    const auto parts = Split(gate, ':');
    // The third part is required but its content is ignored. "a:443:x:y" has four parts and is
    // refused.
    if (parts.size() != 3) return "";
    const std::string hostPort = std::string(parts[0]) + ":" + std::string(parts[1]);
    return (parts[1] == "443" ? "https://" : "http://") + hostPort;
}

std::optional<std::string> GateConfig::GateUrl() {
    if (IsUseBackup()) {
        std::string backup = ParseBackupGate(backupGate);
        // A backup gate that does not parse falls through to the stage's own "Gate".
        if (!backup.empty()) return backup;
    }
    return GetValue("Gate");
}

std::optional<std::string> GateConfig::HostOf(const std::optional<std::string>& url) {
    if (!url) return std::nullopt;
    const size_t scheme = url->find("://");
    if (scheme == std::string::npos || scheme == 0) return std::nullopt;
    std::string_view authority = std::string_view(*url).substr(scheme + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host;
    // An IPv6 address has colons of its own, so its end is the bracket and not the first colon.
    if (authority.starts_with('[')) {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    if (host.empty()) return std::nullopt;
    return AsciiLower(host);
}

std::optional<std::string> GateConfig::GateHost() { return HostOf(GateUrl()); }
std::optional<std::string> GateConfig::DefaultGateHost() { return HostOf(GetValue("Gate")); }
std::optional<std::string> GateConfig::ExamineGateUrl() { return GetValue("ExamineGate"); }
std::optional<std::string> GateConfig::QueueServerUrl() { return GetValue("QueueServer"); }
std::optional<std::string> GateConfig::WhiteHotupdateUrl() { return GetValue("WhiteHotupdate"); }

std::optional<std::string> GateConfig::HotUpdateUrl() {
    if (IsProduction() && backupCDNIdx >= 1) {
        const auto& stage = Config();
        const auto it = stage.is_object() ? stage.find("BackupHotupdates") : stage.end();
        if (it != stage.end() && it->is_array() && !it->empty()) {
            // The index wraps around the list: with three entries, 1 picks entry 1 and 3 picks
            // entry 0. The test for >= 1 above keeps negative values out of the cast. An empty or
            // non-string entry falls back to "Hotupdate".
            const auto& candidate = (*it)[static_cast<size_t>(backupCDNIdx) % it->size()];
            if (candidate.is_string() && !candidate.get_ref<const std::string&>().empty())
                return candidate.get<std::string>();
        }
    }
    return GetValue("Hotupdate");
}

void GateConfig::UseNextCDN() {
    // Stops at the largest value, because overflowing a signed integer is undefined.
    if (IsProduction() && backupCDNIdx < std::numeric_limits<int32_t>::max()) ++backupCDNIdx;
}

std::string GateConfig::GetCountry() {
    const std::string key(countryKey);
    std::string country = engine::PlayerPrefs::GetString(key);
    if (!country.empty()) return country;
    country = InitSdk::GetCountry();
    // An empty answer from the SDK reads back as nothing stored, so the next call asks the SDK
    // again.
    engine::PlayerPrefs::SetString(key, country);
    return country;
}

void GateConfig::SetCountry(const std::string& country) {
    engine::PlayerPrefs::SetString(std::string(countryKey), country);
}

void GateConfig::CleanCountryInfo() { GameVersion::Country = ""; }

}  // namespace rook
