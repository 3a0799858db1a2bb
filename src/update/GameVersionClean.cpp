// GameVersion's resets of the recorded update in the document root.

#include <filesystem>
#include <string>
#include <system_error>

#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"
#include "update/GameVersion.h"
#include "update/Version.h"
#include "util/Log.h"

namespace rook {
namespace {

std::string Trim(const std::string& text) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

void GameVersion::setTransferVersion() {
    const std::string inApp = ResMgr::GetPackageVersion();
    ResMgr::WriteDocFile(Version::TransferedVersionFileName, Trim(inApp));
    ResMgr::WriteDocFile(Version::VersionFileName, inApp);
}

void GameVersion::CleanHotUpdateStatus() {
    setTransferVersion();
    const std::string list =
        KResourceModule::DocumentPath() + KResourceModule::BundlesPathRelative() + std::string(Version::VersionListFileName);
    std::error_code ec;
    if (std::filesystem::remove(list, ec)) Log::Info("CleanHotUpdateStatus: removed {0}", list);
    if (ec) throw FileError("CleanHotUpdateStatus: cannot delete " + list + ": " + ec.message());
}

}  // namespace rook
