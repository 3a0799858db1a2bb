#pragma once
// Stored player settings: small text values by key that survive restarts of the app. They
// live in one JSON file in the device data folder, rewritten atomically on every change.

#include <map>
#include <string>
#include <string_view>

namespace rook::engine {

class PlayerPrefs {
public:
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // The settings file: Platform::DeviceDataPath() + "playerprefs.json".
    static std::string FilePath();
    // Drops the in-memory copy, so the next read loads the file again (after the device
    // folder changed).
    static void Reload();
};

}  // namespace rook::engine
