/*
 * Turns a posted body into a JSON object that holds exactly the listed members, each a string, or
 * throws BadRequest for the first problem met. The checks run in a fixed order: syntax, object,
 * repeated member, missing or non-string member, unexpected member. A caller can therefore read
 * any listed member as a string without testing it again.
 */
#include "cli/serve/GateRequest.h"

#include <algorithm>
#include <set>

namespace rook::serve {

const std::vector<std::string> GateRequest::kCheckUpdateMembers = {"device_id", "device_os", "version", "pkg_version"};
const std::vector<std::string> GateRequest::kReportEventMembers = {
    "device_id", "app_version", "pkg_version", "player_id", "server_id", "event", "key", "value", "device_os"};

nlohmann::ordered_json GateRequest::Parse(std::string_view body, const std::vector<std::string>& members) {
    // The parser keeps the last of two equal keys; the callback sees them all.
    std::set<std::string> seen;
    std::string repeated;
    auto watch = [&](int depth, nlohmann::ordered_json::parse_event_t event, nlohmann::ordered_json& parsed) {
        // Depth 1 is a key of the outermost object; keys of nested objects are deeper and are
        // ignored. The first repeated name is kept for the message.
        if (depth == 1 && event == nlohmann::ordered_json::parse_event_t::key && repeated.empty() &&
            !seen.insert(parsed.get<std::string>()).second)
            repeated = parsed.get<std::string>();
        // Returning false would make the parser discard the element.
        return true;
    };
    nlohmann::ordered_json j;
    try {
        j = nlohmann::ordered_json::parse(body.begin(), body.end(), watch);
    } catch (const nlohmann::json::exception&) {
        throw BadRequest("the body is not JSON");
    }
    if (!j.is_object()) throw BadRequest("the body is not a JSON object");
    if (!repeated.empty()) throw BadRequest("member \"" + repeated + "\" appears twice");
    for (const auto& name : members) {
        if (!j.contains(name)) throw BadRequest("member \"" + name + "\" is missing");
        if (!j[name].is_string()) throw BadRequest("member \"" + name + "\" is not a string");
    }
    // Every listed member is known to be present by now, so what is left to find is extras, such
    // as an "x" beside the four of a check-update.
    for (const auto& [name, value] : j.items()) {
        if (std::find(members.begin(), members.end(), name) == members.end())
            throw BadRequest("member \"" + name + "\" is not expected");
    }
    return j;
}

}  // namespace rook::serve
