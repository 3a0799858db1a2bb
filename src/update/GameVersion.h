#pragma once
// The update check's class-wide state. For now it holds the fields that the content addresses
// read, the address operations themselves (where this device fetches hot-update content and
// its version list) and the resets of the recorded update. The update check joins this class
// later.

#include <optional>
#include <string>

#include "update/Version.h"

namespace rook {

class GameVersion {
public:
    // The installed content version used for the check.
    static inline Version LocalVersion;
    // The target version of the gate's answer; null before the answer.
    static inline std::optional<Version> RemoteVersion;
    // The gate marked this device as white-listed (a testing device).
    static inline bool IsWhiteDevice = false;
    // The player's country code.
    static inline std::string Country;

    // True on a Windows player; once true it stays true for the run.
    static bool IsWindows();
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
