/*
 * Builds the content addresses in layers: host, then version folder, then list file. A missing
 * host or remote version travels up as an empty optional, so no partial address comes out.
 */
#include "update/GameVersion.h"

#include "resources/KResourceModule.h"
#include "update/GateConfig.h"
#include "util/AsciiCase.h"
#include "util/Util/Util.h"

namespace rook {
namespace {


}  // namespace

bool GameVersion::IsWindows() {
    // Only a positive answer is kept; until then each call asks the platform again.
    if (!isWindows_ && Util::GetPlatformStr() == "WINDOWS") isWindows_ = true;
    return isWindows_;
}

std::optional<std::string> GameVersion::VersionHost() {
    // Windows is decided first, so the white-list has no effect there.
    if (IsWindows()) {
        const auto host = GateConfig::RawGet("WindowsHotupdateUrl");
        if (!host) return std::nullopt;
        return *host + "/" + AsciiLower(GateConfig::GetStage());
    }
    if (GateConfig::GetStage().find("Production") != std::string::npos && IsWhiteDevice)
        return GateConfig::WhiteHotupdateUrl();
    return GateConfig::HotUpdateUrl();
}

std::optional<std::string> GameVersion::VersionHostUrl() {
    auto host = VersionHost();
    if (!host || !RemoteVersion) return std::nullopt;
    return *host + "/" + RemoteVersion->String;
}

std::optional<std::string> GameVersion::VersionListUrl() {
    auto url = VersionHostUrl();
    if (!url) return std::nullopt;
    // No slash is added after the bundles path, so it must bring its own, as in
    // "Bundles/Android/".
    return *url + "/" + KResourceModule::BundlesPathRelative() + std::string(Version::VersionListFileName);
}

}  // namespace rook
