// Stored player settings for scripts: small texts by key that survive restarts.

#include <string>

#include "platform/engine/device/PlayerPrefs.h"
#include "util/Util/Util.h"

namespace rook {

std::string Util::GetPlayerData(const std::string& key) { return engine::PlayerPrefs::GetString(key); }

void Util::SetPlayerData(const std::string& key, const std::string& value) { engine::PlayerPrefs::SetString(key, value); }

void Util::CleanPlayerData() { engine::PlayerPrefs::DeleteAll(); }

}  // namespace rook
