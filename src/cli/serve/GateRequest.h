#pragma once
// The bodies the client posts to the gate: a JSON object whose members are exactly the ones
// the client sends, each a string. Anything else is a bad request with a short reason.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace rook::serve {

class BadRequest : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GateRequest {
public:
    // "/auth/checkupdate", in the client's order.
    static const std::vector<std::string> kCheckUpdateMembers;
    // "/auth/reportevent", in the client's order.
    static const std::vector<std::string> kReportEventMembers;

    // The body with its members in the order received; throws BadRequest. The order of the
    // members is not checked: a JSON object has none.
    static nlohmann::ordered_json Parse(std::string_view body, const std::vector<std::string>& members);
};

}  // namespace rook::serve
