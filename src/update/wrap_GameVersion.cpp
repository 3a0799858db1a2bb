// GameVersion for scripts: the update check (CheckUpdate, ResetTrackState, its fields with the
// gate's server hints), the versions (copies: assign a new Version to change one), the device
// flags and the content addresses (nil when unknown). The hot-update operations are added to
// the same class by wrap_GameVersionUpdate.cpp.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/GameVersion.h"
#include "update/PreReleaseDownloader.h"

ROOK_SCRIPT_FACE(GameVersion) {
    using rook::GameVersion;
    rook::lua::ClassBuilder<GameVersion>(env, "GameVersion")
        .StaticField("LocalVersion", &GameVersion::LocalVersion)
        .StaticField("InAppVersion", &GameVersion::InAppVersion)
        .StaticField("RemoteVersion", &GameVersion::RemoteVersion)
        .StaticField("FormalServer", &GameVersion::FormalServer)
        .StaticField("NeedEnterQueue", &GameVersion::NeedEnterQueue)
        .StaticField("ServerPrefix", &GameVersion::ServerPrefix)
        .StaticField("PreReleaseVersion", &GameVersion::PreReleaseVersion)
        .StaticField("IsWhiteDevice", &GameVersion::IsWhiteDevice)
        .StaticField("UpdateType", &GameVersion::UpdateType)
        .StaticField("Country", &GameVersion::Country)
        .StaticField("PreDownloader", &GameVersion::PreDownloader)
        .StaticField("IsFirstCheck", &GameVersion::IsFirstCheck)
        .StaticField("retryCount", &GameVersion::retryCount)
        .Function("CheckUpdate", &GameVersion::CheckUpdate)
        .Function("AskGate", &GameVersion::AskGate)
        .Function("ResetTrackState", &GameVersion::ResetTrackState)
        .Function("processPreReleaseUpdateCheck", &GameVersion::processPreReleaseUpdateCheck)
        .Function("IsWindows", &GameVersion::IsWindows)
        .Function("VersionHost", &GameVersion::VersionHost)
        .Function("VersionHostUrl", &GameVersion::VersionHostUrl)
        .Function("VersionListUrl", &GameVersion::VersionListUrl)
        .Function("DynamicResVersion", &GameVersion::DynamicResVersion)
        .Function("setTransferVersion", &GameVersion::setTransferVersion)
        .Function("CleanHotUpdateStatus", &GameVersion::CleanHotUpdateStatus);
}
