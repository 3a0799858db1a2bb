// The facade's HTTP event reports to the gate.

#include <exception>
#include <optional>

#include <nlohmann/json.hpp>

#include "net/NetworkManager.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/device/SystemInfo.h"
#include "sdk/InitSdk.h"
#include "update/GateConfig.h"
#include "util/Log.h"

namespace rook {
namespace {

constexpr int32_t kReportTimeout = 5;

// The start-up events go out before the device may be identified.
bool WithoutDeviceId(const std::string& eventName, const std::string& key) {
    // OpenApp matches with whatever key, SdkInit just with the three keys spelled as in the next
    // line. "SdkInit" with "success" in lower case does not match and so carries the device id.
    if (eventName == "OpenApp") return true;
    return eventName == "SdkInit" && (key == "start" || key == "Success" || key == "Fail");
}

}  // namespace

std::string InitSdk::EventReportBody(const std::string& eventName, const std::string& key, const std::string& value,
                                     const std::string& player_id, const std::string& server_id,
                                     const std::string& deviceOS) {
    // The ordered variant writes members in the order they are added below; the plain
    // nlohmann::json would sort them by name.
    nlohmann::ordered_json body;
    // The member stays in the body with an empty text for start-up events, and the conditional
    // then does not read the identifier at all.
    body["device_id"] = WithoutDeviceId(eventName, key) ? "" : engine::SystemInfo::deviceUniqueIdentifier();
    body["app_version"] = LocalVersion;
    body["pkg_version"] = PkgVersion;
    body["player_id"] = player_id;
    body["server_id"] = server_id;
    body["event"] = eventName;
    body["key"] = key;
    body["value"] = value;
    body["device_os"] = deviceOS;
    // Texts from scripts may carry broken UTF-8; the report goes out with it replaced.
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Looks up the gate, then the network manager, and posts when both are there. If one is lacking,
// the event is logged and dropped: it is neither queued nor raised to the caller as an error.
void InitSdk::TrackGameEvent(const std::string& eventName, const std::string& key, const std::string& value,
                             const std::string& player_id, const std::string& server_id, const std::string& deviceOS) {
    std::optional<std::string> gate;
    try {
        gate = GateConfig::GateUrl();
    } catch (const std::exception& e) {
        Log::Error("InitSdk.TrackGameEvent: event {0} not reported: {1}", eventName, e.what());
        return;
    }
    // An empty result is told apart from the exception above: the lookup itself worked, but gave
    // no gate for the current stage.
    if (!gate) {
        Log::Error("InitSdk.TrackGameEvent: event {0} not reported: the stage {1} has no gate", eventName,
                   GateConfig::GetStage());
        return;
    }
    auto network = NetworkManager::Instance();
    if (!network || network->destroyed()) {
        Log::Warning("InitSdk.TrackGameEvent: event {0} not reported: there is no NetworkManager", eventName);
        return;
    }
    // The request outlives this call, so the callback captures its texts by value. It just writes
    // a log line, which also appears after a failed post.
    network->PostJson(
        *gate + "/auth/reportevent", EventReportBody(eventName, key, value, player_id, server_id, deviceOS),
        [eventName, deviceOS](const std::string&, const std::string&) {
            engine::Console::Log("Report Event: " + eventName + " ,deviceOS: " + deviceOS);
        },
        kReportTimeout);
}

}  // namespace rook
