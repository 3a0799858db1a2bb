#include "update/GameVersion.h"

#include "resources/KResourceModule.h"
#include "update/GateConfig.h"
#include "util/Util.h"

namespace rook {
namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

bool GameVersion::IsWindows() {
    if (!isWindows_ && Util::GetPlatformStr() == "WINDOWS") isWindows_ = true;
    return isWindows_;
}

std::optional<std::string> GameVersion::VersionHost() {
    if (IsWindows()) {
        const auto host = GateConfig::RawGet("WindowsHotupdateUrl");
        if (!host) return std::nullopt;
        return *host + "/" + Lower(GateConfig::GetStage());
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
    return *url + "/" + KResourceModule::BundlesPathRelative() + std::string(Version::VersionListFileName);
}

}  // namespace rook
