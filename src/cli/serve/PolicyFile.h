#pragma once
// The gate's policy file, read again whenever its content has changed, so a test or the demo
// can switch the answer between runs without restarting the server. A malformed policy is an
// error at start; a later malformed edit is reported once and the last good policy stays.

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "cli/serve/GatePolicy.h"

namespace rook::serve {

class PolicyFile {
public:
    using Reporter = std::function<void(const std::string& problem)>;

    // Throws PolicyError when the file cannot be read or is malformed.
    PolicyFile(std::filesystem::path path, std::map<std::string, std::string> variables, Reporter reporter = {});

    // Any thread.
    GatePolicy::Decision Answer(const nlohmann::ordered_json& request);

    const std::filesystem::path& path() const { return path_; }

private:
    void Refresh();

    std::filesystem::path path_;
    std::map<std::string, std::string> variables_;
    Reporter reporter_;
    std::mutex lock_;
    std::string text_;      // the content the policy was made from
    std::string rejected_;  // the last content reported as malformed
    GatePolicy policy_;
};

}  // namespace rook::serve
