#pragma once
// The update run's class-wide state and its steps: the content addresses (where this device
// fetches hot-update content and its version list), the update check against the gate
// (GameVersionCheck.cpp) and the steps that change the document root: old-content removal,
// the hot update, the staged pre-hot-update and its transfer, the resets of the recorded
// update (GameVersionUpdate.cpp, GameVersionClean.cpp). Routines run on the launcher
// (Main::RoutineHost), so a restart stops them all.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/time/Routine.h"
#include "update/FileVersion.h"
#include "update/UpdateType.h"
#include "update/Version.h"

namespace rook {

class PreReleaseDownloader;

class GameVersion {
public:
    // The installed content version used for the check.
    static inline Version LocalVersion;
    // The package's content version.
    static inline Version InAppVersion;
    // The target version of the gate's answer; null before the answer.
    static inline std::optional<Version> RemoteVersion;
    // Server hints of the answer.
    static inline std::string FormalServer = "formal";
    static inline int32_t NeedEnterQueue = 0;
    static inline std::string ServerPrefix;
    // Offered for background pre-release download; 0.0.0 when none.
    static inline Version PreReleaseVersion{"0.0.0"};
    // The gate marked this device as white-listed (a testing device).
    static inline bool IsWhiteDevice = false;
    // What the gate orders.
    static inline ::rook::UpdateType UpdateType = ::rook::UpdateType::NoUpdate;
    // The player's country code.
    static inline std::string Country;
    // The pre-release downloader of the last answer.
    static inline std::shared_ptr<PreReleaseDownloader> PreDownloader;
    // The next result is the first of this launch (funnel marks only).
    static inline bool IsFirstCheck = true;
    // Failed attempts in a row, 0 to 3.
    static inline int32_t retryCount = 0;

    // ---- the update check (GameVersionCheck.cpp)
    // One check; returns at once, the outcome follows in routines on the launcher.
    static void CheckUpdate();
    static void ResetTrackState() { IsFirstCheck = true; }
    // Starts the background pre-release download when one is due.
    static void processPreReleaseUpdateCheck();
    static void initVars();
    static void processUpdateCheck();
    // Posts the check; the callback gets the post's error text ("" on success).
    static void requestUpdateInfo(std::function<void(const std::string& error)> callback);
    static engine::Routine retryCheck();
    // Asks the gate about the installed content again and applies its answer to the fields
    // above, without acting on it: no screen, no download, no restart. The running game learns
    // of a new version this way (UpdateType, RemoteVersion). The callback gets the error text,
    // "" when the answer was applied.
    static void AskGate(std::function<void(const std::string& error)> callback);

    // ---- changes to the document root (GameVersionUpdate.cpp)
    // Old-content check, step 3 of every update check.
    static void checkDelOldRes();
    // Removes downloaded content (keeps "dynamicres").
    static void CleanHotUpdateRes();
    static engine::Routine hotUpdate();
    static engine::Routine preUpdate();
    static engine::Routine transferPreHotUpdateFiles(std::string versionList, std::vector<FileVersion> files);
    // Records a finished update: the version list first, "version.txt" last.
    static void saveVersionInfo(const std::string& versionList);
    static void SetLocalVersion(const std::string& content);
    static void SetLocalVersionList(const std::string& content);
    // Hands over to the launcher's end-of-update restart.
    static void finishUpdate();

    // True on a Windows player; once true it stays true for the run.
    static bool IsWindows();
    // Ends the run's Windows answer: the next IsWindows looks at the platform again. For an
    // embedding that prepares the content again for another platform (with
    // KResourceModule::Reset); the launcher's restart keeps it, the device being the same.
    static void ResetPlatform() { isWindows_ = false; }
    // The hot-update host for this device: on Windows "WindowsHotupdateUrl" + "/" + the stage
    // in lower case; white-listed devices on production stages "WhiteHotupdate"; otherwise
    // GateConfig::HotUpdateUrl(). Null when the configuration has no such address.
    static std::optional<std::string> VersionHost();
    // VersionHost() + "/" + the remote version; null also before the gate answered.
    static std::optional<std::string> VersionHostUrl();
    // VersionHostUrl() + "/" + BundlesPathRelative + "version_list".
    static std::optional<std::string> VersionListUrl();
    static std::string DynamicResVersion() { return LocalVersion.String; }

    // Transfer-version reset: the in-app "version.txt" text becomes the document's
    // "transfered_version.txt" (trimmed) and its "version.txt" (unchanged). A missing in-app
    // "version.txt" raises FileError.
    static void setTransferVersion();
    // Forgets the recorded update: setTransferVersion(), then the document copy of the
    // version list goes.
    static void CleanHotUpdateStatus();

private:
    static inline bool isWindows_ = false;
};

}  // namespace rook
