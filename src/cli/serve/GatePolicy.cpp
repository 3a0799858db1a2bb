/*
 * Turns policy text into a default answer, an ordered rule list and a set of variables, then
 * answers requests from them. All checking of the policy happens in Parse: shapes, member names,
 * required members and placeholders. Answer relies on that work and does not repeat it, so a value
 * that gets into a policy without passing through ReadAnswer would break Substitute. Answering
 * picks the first matching rule, lays its members over the default's, and fills placeholders last,
 * once the final values are known.
 */
#include "cli/serve/GatePolicy.h"

#include <algorithm>

namespace rook::serve {
namespace {

using json = nlohmann::json;

bool Known(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Checks every "${name}" of `value` against the names a substitution can fill.
void CheckPlaceholders(const std::string& value, const std::map<std::string, std::string>& variables,
                       const std::string& where) {
    // The search resumes just behind "${", not behind "}". In "v${version}" the marker is at 1 and
    // the brace at 10, so the name is the 7 characters from 3. An empty name, "${}", is looked up
    // like any other.
    for (size_t at = value.find("${"); at != std::string::npos; at = value.find("${", at + 2)) {
        const size_t end = value.find('}', at);
        if (end == std::string::npos) throw PolicyError(where + ": \"${\" without \"}\"");
        const std::string name = value.substr(at + 2, end - at - 2);
        if (!Known(GatePolicy::kMatchMembers, name) && !variables.count(name))
            throw PolicyError(where + ": unknown placeholder \"${" + name + "}\"");
    }
}

// Works in one pass over `value`; inserted text is not scanned again, so a request whose version
// is "${game}" gets that text back literally.
std::string Substitute(const std::string& value, const nlohmann::ordered_json& request,
                       const std::map<std::string, std::string>& variables) {
    std::string out;
    size_t from = 0;
    for (size_t at = value.find("${"); at != std::string::npos; at = value.find("${", from)) {
        const size_t end = value.find('}', at);
        // `end` is not tested here because CheckPlaceholders has already refused a "${" without
        // "}" when the policy was read.
        const std::string name = value.substr(at + 2, end - at - 2);
        out += value.substr(from, at - from);
        // A variable wins over a request member of the same name. When neither gives a string, the
        // placeholder becomes nothing. contains() has to come first, since operator[] on a const
        // object needs an existing key.
        if (auto v = variables.find(name); v != variables.end()) out += v->second;
        else if (request.contains(name) && request[name].is_string()) out += request[name].get<std::string>();
        from = end + 1;
    }
    // Copies the tail. Without placeholders `from` is still 0 and this is the whole value; after a
    // closing "}" at the very end it is empty.
    return out + value.substr(from);
}

// An answer value as the client reads it: text.
std::optional<std::string> AnswerText(const json& v, bool nullAllowed, const std::string& where) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    // Only integers get through: 3 becomes "3", while 0.5 and 1.0 are floating point and reach the
    // throw.
    if (v.is_number_integer()) return v.dump();
    // No value means "drop this member", which differs from an empty string, a value that is sent.
    if (v.is_null() && nullAllowed) return std::nullopt;
    throw PolicyError(where + ": must be a string, an integer or true/false" + (nullAllowed ? " (or null)" : ""));
}

// Reads the default and the rules' answers alike; `isDefault` turns on the completeness check and
// forbids null.
std::map<std::string, std::optional<std::string>> ReadAnswer(const json& j, bool isDefault, const std::string& where,
                                                             const std::map<std::string, std::string>& variables) {
    if (!j.is_object()) throw PolicyError(where + ": must be an object");
    std::map<std::string, std::optional<std::string>> answer;
    for (const auto& [name, value] : j.items()) {
        const std::string at = where + "." + name;
        if (!Known(GatePolicy::kAnswerMembers, name)) throw PolicyError(at + ": not an answer member");
        const bool required = Known({"isWhiteDevice", "updateType", "target"}, name);
        // Null is accepted only for an optional member in a rule. As a rule cannot drop a required
        // member, the merged answer still has all three.
        answer[name] = AnswerText(value, !isDefault && !required, at);
        if (answer[name]) CheckPlaceholders(*answer[name], variables, at);
    }
    if (isDefault) {
        for (const char* name : {"isWhiteDevice", "updateType", "target"})
            if (!answer.count(name)) throw PolicyError(where + ": the required member \"" + name + "\" is missing");
    }
    return answer;
}

// An empty object is accepted and gives an empty map, which Answer treats as matching every
// request.
std::map<std::string, std::vector<std::string>> ReadMatch(const json& j, const std::string& where) {
    if (!j.is_object()) throw PolicyError(where + ": must be an object");
    std::map<std::string, std::vector<std::string>> match;
    for (const auto& [name, value] : j.items()) {
        const std::string at = where + "." + name;
        if (!Known(GatePolicy::kMatchMembers, name)) throw PolicyError(at + ": not a request member");
        auto& accepted = match[name];
        if (value.is_string()) {
            accepted.push_back(value.get<std::string>());
        } else if (value.is_array() && !value.empty() &&
                   std::all_of(value.begin(), value.end(), [](const json& e) { return e.is_string(); })) {
            for (const auto& e : value) accepted.push_back(e.get<std::string>());
        } else {
            throw PolicyError(at + ": must be a string or a non-empty list of strings");
        }
    }
    return match;
}

}  // namespace

// This order decides the order of members in the outgoing JSON, because Answer walks this list.
const std::vector<std::string> GatePolicy::kAnswerMembers = {
    "isWhiteDevice", "updateType", "target", "server", "enterQueue", "serverPrefix", "preDownload", "country"};
// Serves two purposes: the members a rule may match on, and the request members a placeholder may
// name.
const std::vector<std::string> GatePolicy::kMatchMembers = {"device_id", "device_os", "version", "pkg_version"};

GatePolicy GatePolicy::Parse(std::string_view text, const std::string& source,
                             const std::map<std::string, std::string>& variables) {
    json j;
    try {
        // Parser errors are turned into PolicyError, so a caller has one type to catch.
        j = json::parse(text);
    } catch (const json::exception& e) {
        throw PolicyError(source + ": not JSON: " + e.what());
    }
    if (!j.is_object()) throw PolicyError(source + ": must be a JSON object");
    for (const auto& [name, value] : j.items())
        if (name != "default" && name != "rules") throw PolicyError(source + ": unknown member \"" + name + "\"");
    if (!j.contains("default")) throw PolicyError(source + ": the member \"default\" is missing");

    GatePolicy policy;
    policy.variables_ = variables;
    for (auto& [name, value] : ReadAnswer(j["default"], true, source + ": default", variables))
        policy.defaults_[name] = *value;
    if (j.contains("rules")) {
        const json& rules = j["rules"];
        if (!rules.is_array()) throw PolicyError(source + ": rules: must be a list");
        for (size_t i = 0; i < rules.size(); ++i) {
            // Error texts count rules from 0 and the fallback name below counts from 1: the first
            // rule is "rules[0]" in an error but "rule 1" in a decision.
            const std::string where = source + ": rules[" + std::to_string(i) + "]";
            const json& r = rules[i];
            if (!r.is_object()) throw PolicyError(where + ": must be an object");
            Rule rule;
            rule.name = "rule " + std::to_string(i + 1);
            for (const auto& [name, value] : r.items()) {
                if (name == "name") {
                    if (!value.is_string()) throw PolicyError(where + ".name: must be a string");
                    rule.name = value.get<std::string>();
                } else if (name == "match") {
                    rule.match = ReadMatch(value, where + ".match");
                } else if (name == "answer") {
                    rule.answer = ReadAnswer(value, false, where + ".answer", variables);
                } else {
                    throw PolicyError(where + ": unknown member \"" + name + "\"");
                }
            }
            // Checked after the loop, so an unknown member is reported before a missing one.
            if (!r.contains("match")) throw PolicyError(where + ": the member \"match\" is missing");
            if (!r.contains("answer")) throw PolicyError(where + ": the member \"answer\" is missing");
            policy.rules_.push_back(std::move(rule));
        }
    }
    return policy;
}

GatePolicy::Decision GatePolicy::Answer(const nlohmann::ordered_json& request) const {
    auto matches = [&](const Rule& rule) {
        return std::all_of(rule.match.begin(), rule.match.end(), [&](const auto& m) {
            const auto& [name, accepted] = m;
            if (!request.contains(name) || !request[name].is_string()) return false;
            // The lambda is generic, which makes this expression dependent; without `template` the
            // "<" would be read as less-than.
            return Known(accepted, request[name].template get<std::string>());
        });
    };
    Decision d{"default", nlohmann::ordered_json::object()};
    // The defaults are copied into optionals so that a rule's null can blank one of them.
    std::map<std::string, std::optional<std::string>> answer(defaults_.begin(), defaults_.end());
    for (const Rule& rule : rules_) {
        if (!matches(rule)) continue;
        d.rule = rule.name;
        for (const auto& [name, value] : rule.answer) answer[name] = value;
        // Later rules are not consulted or merged, so their order in the policy is their
        // precedence.
        break;
    }
    for (const auto& name : kAnswerMembers) {
        auto it = answer.find(name);
        // Members that are absent or blanked by null are left out; an empty string is kept.
        if (it != answer.end() && it->second) d.answer[name] = Substitute(*it->second, request, variables_);
    }
    return d;
}

}  // namespace rook::serve
