#pragma once
// The stage of this build and the server addresses of every stage, read lazily from the
// in-app files "stage" and "configServer.json" and then answered for the whole run: the gate,
// the examine gate, the queue server, the hot-update hosts with their backups, and the
// player's country.
//
// Null addresses are std::nullopt: a stage missing from the configuration, or a key missing
// from the stage, gives null; callers do not need to check before passing them on.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace rook {

// "configServer.json" is not a JSON object; the message names the file.
class GateConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GateConfig {
public:
    static constexpr std::string_view StageFileName = "stage";
    static constexpr std::string_view ConfigFileName = "configServer.json";
    static constexpr std::string_view countryKey = "__my_country";

    // The current stage; replaced by the "stage" file's text at the first load.
    static inline std::string Stage = "Develop";
    // The parsed "configServer.json"; null until the first load.
    static inline nlohmann::json ins;
    // Use the backup gate (production stages only); set by scripts.
    static inline bool useBackup = false;
    // Index into the stage's "BackupHotupdates"; 0 is the primary host. Only grows.
    static inline int32_t backupCDNIdx = 0;
    // The backup gate as host ":" port ":" anything.
    static inline std::string backupGate;
    static inline std::string buildStage = "Develop";
    static inline std::string useCerType = "whole";

    static const std::string& BuildStage() { return buildStage; }
    static void SetBuildStage(std::string stage) { buildStage = std::move(stage); }

    // The parsed root, loading "stage" and "configServer.json" while `ins` is null. A missing
    // "configServer.json" raises FileError; one that is not a JSON object GateConfigError.
    static const nlohmann::json& LoadFromJson();
    // The current stage's object (null JSON when the configuration has no such stage).
    static const nlohmann::json& Config();
    // The text of a root member, or of a member of the stage's object.
    static std::optional<std::string> RawGet(std::string_view key);
    static std::optional<std::string> GetValue(std::string_view key);

    static const std::string& GetStage();
    static bool IsDev();
    static bool IsProduction();
    static bool IsUseBackup();

    // The backup gate on production stages while useBackup is set, else the stage's "Gate".
    static std::optional<std::string> GateUrl();
    static std::optional<std::string> GateHost();
    static std::optional<std::string> DefaultGateHost();
    static const std::string& GetBackupHost() { return backupGate; }
    // "host:443:x" gives "https://host:443", "host:port:x" "http://host:port"; any other
    // number of ":"-separated parts gives "".
    static std::string ParseBackupGate(std::string_view gate);
    static std::optional<std::string> ExamineGateUrl();
    static std::optional<std::string> QueueServerUrl();
    // A backup host on production stages once backupCDNIdx >= 1, else the stage's "Hotupdate".
    static std::optional<std::string> HotUpdateUrl();
    static std::optional<std::string> WhiteHotupdateUrl();
    // On production stages, moves to the next backup hot-update host.
    static void UseNextCDN();

    // The stored country, or the SDK's answer, stored from then on.
    static std::string GetCountry();
    static void SetCountry(const std::string& country);
    // Forgets the country of this run (GameVersion::Country); the stored one stays.
    static void CleanCountryInfo();

    // The host name of a URL (lower case, IPv6 in brackets); null when `url` is null or has
    // no "scheme://host".
    static std::optional<std::string> HostOf(const std::optional<std::string>& url);
};

}  // namespace rook
