#pragma once
// Publishing a content version: the project packed as HOST_DIR/V/, then the gate policy
// updated so clients update to V (`rook publish`, `rook serve --watch`).

#include <filesystem>
#include <string>
#include <vector>

#include "cli/serve/PublishedPolicy.h"

namespace rook::cli {

struct PublishRequest {
    std::filesystem::path project;
    std::filesystem::path host;
    std::string version;
    std::filesystem::path policy;  // empty: HOST_DIR/policy.json
    serve::PublishedPolicy::Kind kind = serve::PublishedPolicy::Kind::Hot;
    std::string platform = "Android";
};

struct Published {
    std::filesystem::path folder, policy;
    size_t bundles = 0, files = 0;
    std::vector<std::string> warnings;
};

class ContentPublisher {
public:
    // Throws std::invalid_argument for a version that cannot name a folder, and whatever the
    // pack or the policy throws, naming the file; nothing is written when the policy or the
    // project is faulty.
    static Published Publish(const PublishRequest& request);
    // The version after the highest version folder below `host`, or after `floor` when that is
    // higher: its fix part plus one.
    static std::string NextVersion(const std::filesystem::path& host, const std::string& floor);
};

}  // namespace rook::cli
