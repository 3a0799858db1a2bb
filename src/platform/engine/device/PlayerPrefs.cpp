#include "platform/engine/device/PlayerPrefs.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/device/AtomicFile.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/device/Platform.h"

namespace rook::engine {
namespace {

std::optional<std::map<std::string, std::string>>& Cache() {
    static std::optional<std::map<std::string, std::string>> c;
    return c;
}

// A file that is not ours to read is set aside rather than overwritten, so nothing stored is
// lost without trace.
void SetAside(const std::string& path, const std::string& why) {
    std::string aside = path + ".bad";
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    Console::Warning("stored settings " + path + " unreadable (" + why + "); kept as " + aside);
}

std::map<std::string, std::string>& Values() {
    auto& cache = Cache();
    if (cache) return *cache;
    cache.emplace();
    const std::string path = PlayerPrefs::FilePath();
    std::ifstream in(path, std::ios::binary);
    if (!in) return *cache;
    std::stringstream buf;
    buf << in.rdbuf();
    try {
        auto j = nlohmann::json::parse(buf.str());
        if (!j.is_object()) throw std::runtime_error("not a JSON object");
        for (auto& [k, v] : j.items()) {
            if (v.is_string()) (*cache)[k] = v.get<std::string>();
        }
    } catch (const std::exception& e) {
        in.close();
        SetAside(path, e.what());
    }
    return *cache;
}

void Save() {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : Values()) j[k] = v;
    try {
        // A value that is not UTF-8 is stored with U+FFFD in its place rather than not at all.
        AtomicFile::Write(PlayerPrefs::FilePath(), j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace));
    } catch (const std::exception& e) {
        Console::Error(std::string("stored settings not saved: ") + e.what());
    }
}

}  // namespace

std::string PlayerPrefs::FilePath() { return Platform::DeviceDataPath() + "playerprefs.json"; }

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    auto& v = Values();
    auto it = v.find(key);
    return it == v.end() ? defaultValue : it->second;
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    auto& v = Values();
    auto it = v.find(key);
    if (it != v.end() && it->second == value) return;
    v[key] = value;
    Save();
}

bool PlayerPrefs::HasKey(const std::string& key) { return Values().count(key) != 0; }

void PlayerPrefs::DeleteKey(const std::string& key) {
    if (Values().erase(key)) Save();
}

void PlayerPrefs::DeleteAll() {
    Values().clear();
    Save();
}

void PlayerPrefs::Reload() { Cache().reset(); }

}  // namespace rook::engine
