#pragma once
// How the development gate answers "/auth/checkupdate": a JSON policy of rules tried in
// order, each matching the request by device id, device OS and installed versions, and a
// default. A rule's answer is laid over the default's, so a rule names only what it changes.
//
//   {
//     "default": { "updateType": 0, "target": "${version}", "isWhiteDevice": false },
//     "rules": [
//       { "name": "testers", "match": { "device_id": ["dev-a", "dev-b"] },
//         "answer": { "isWhiteDevice": true } },
//       { "match": { "version": "1.0.0" }, "answer": { "updateType": 3, "target": "1.0.1" } }
//     ]
//   }
//
// Answer values are strings, integers or booleans and go out as JSON strings, as the client
// reads them; a null in a rule drops a member of the default. "${name}" in a value is replaced
// by the request member of that name or by a variable of the server ("game": the demo game
// server's address). docs/serve.md has the whole format.

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace rook::serve {

class PolicyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GatePolicy {
public:
    // The answer members in the order they go out; the first three are required.
    static const std::vector<std::string> kAnswerMembers;
    static const std::vector<std::string> kMatchMembers;

    struct Decision {
        std::string rule;  // the rule's name, "rule N" (1-based) without one, or "default"
        nlohmann::ordered_json answer;  // string members only
    };

    // Throws PolicyError naming `source` and the faulty place. `variables` are the names
    // "${...}" may use besides the request members.
    static GatePolicy Parse(std::string_view text, const std::string& source,
                            const std::map<std::string, std::string>& variables = {});

    // `request`: the check-update body (string members).
    Decision Answer(const nlohmann::ordered_json& request) const;

private:
    struct Rule {
        std::string name;
        std::map<std::string, std::vector<std::string>> match;  // member -> accepted values
        std::map<std::string, std::optional<std::string>> answer;  // null: drop the member
    };

    std::map<std::string, std::string> defaults_;
    std::vector<Rule> rules_;
    std::map<std::string, std::string> variables_;
};

}  // namespace rook::serve
