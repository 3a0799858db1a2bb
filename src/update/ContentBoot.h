#pragma once
// The boot road's first reading of the installed content: it makes the content roots, runs
// the search strategy, and reads the stage, the gate configuration and both versions, then
// logs what it found. The launcher calls it before the update check; `rook run` calls it at
// start-up.

#include <optional>
#include <string>

#include "update/Version.h"

namespace rook {

struct ContentBootReport {
    std::string stage;
    std::optional<std::string> gateUrl;
    std::optional<std::string> hotUpdateUrl;  // GateConfig::HotUpdateUrl()
    std::optional<std::string> versionHost;   // GameVersion::VersionHost(), this device's host
    Version packageVersion;
    Version localVersion;
    bool useDocFiles = false;
};

class ContentBoot {
public:
    // A broken installation (a missing in-app "configServer.json", "version.txt" or "stage",
    // a configuration that is not JSON, an unreadable app package) raises an error whose
    // message names the file.
    static ContentBootReport Prepare(bool isSimulateGameUpdate);
};

}  // namespace rook
