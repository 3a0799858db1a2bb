#pragma once
// The SDK facade over the publisher SDK's Java layer. (Being built: for now the operations
// other subsystems call.)

#include <string>

namespace rook {

class InitSdk {
public:
    // Installed content version and package version; they go into every event report.
    static inline std::string LocalVersion;
    static inline std::string PkgVersion;

    // The device locale's country code (two letters), as the SDK layer reports it.
    static std::string GetCountry();
    // A tracking event sent to the SDK layer ("track").
    static void trackGameEventVq(const std::string& eventStr, const std::string& describe, const std::string& value);
    // An HTTP event report to the gate's "/auth/reportevent".
    static void TrackGameEvent(const std::string& eventName, const std::string& key, const std::string& value,
                               const std::string& player_id, const std::string& server_id, const std::string& deviceOS);
};

}  // namespace rook
