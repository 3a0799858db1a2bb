// What the gate of `rook serve` reads from outside: request bodies and policy files. Anything
// gives an answer, a GateRequest refusal or a PolicyError.

#include <stdexcept>

#include "cli/serve/GatePolicy.h"
#include "cli/serve/GateRequest.h"
#include "fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto text = rook::fuzz::Text(data, size);
    using rook::serve::GatePolicy;
    nlohmann::ordered_json request;
    try {
        request = rook::serve::GateRequest::Parse(text, {"device_id", "device_os", "version", "pkg_version"});
    } catch (const std::exception&) {
        request = {{"device_id", "d"}, {"device_os", "Android"}, {"version", "1.0.0"}, {"pkg_version", "1.0.0"}};
    }
    try {
        const auto policy = GatePolicy::Parse(text, "fuzz.json", {{"game", "127.0.0.1:1"}});
        policy.Answer(request);
    } catch (const rook::serve::PolicyError&) {
    }
    return 0;
}
