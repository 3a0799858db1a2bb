#include "cli/serve/PublishedPolicy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/serve/GatePolicy.h"

namespace rook::serve {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The answer the updated policy gives a client at `version`.
std::string Answer(const std::string& policy, const std::string& version, const std::string& device = "d") {
    const auto p = GatePolicy::Parse(policy, "policy.json", {{"game", "127.0.0.1:7000"}});
    const nlohmann::ordered_json request = {
        {"device_id", device}, {"device_os", "Editor"}, {"version", version}, {"pkg_version", "1.0.0"}};
    return p.Answer(request).answer.dump();
}

TEST(PublishedPolicy, ClientsElsewhereUpdateAndClientsAtTheVersionDoNot) {
    using Kind = PublishedPolicy::Kind;
    const std::string projectRules = R"({"default": {"updateType": 0, "target": "${version}", "isWhiteDevice": false,
        "server": "${game}"}, "rules": [{"name": "testers", "match": {"device_id": "t-1"},
        "answer": {"isWhiteDevice": true}}]})";
    struct Case {
        const char* name;
        std::string existing;
        Kind kind;
        std::string version, device, expected;
    };
    const Case cases[] = {
        {"no policy yet, an older client", "", Kind::Hot, "1.0.0", "d",
         R"({"isWhiteDevice":"false","updateType":"3","target":"1.0.1","server":"127.0.0.1:7000"})"},
        {"no policy yet, a client at the version", "", Kind::Hot, "1.0.1", "d",
         R"({"isWhiteDevice":"false","updateType":"0","target":"1.0.1","server":"127.0.0.1:7000"})"},
        {"an app update from the store", "", Kind::Force, "1.0.0", "d",
         R"({"isWhiteDevice":"false","updateType":"1","target":"1.0.1","server":"127.0.0.1:7000"})"},
        {"the project's rules come first", projectRules, Kind::Hot, "1.0.1", "t-1",
         R"({"isWhiteDevice":"true","updateType":"3","target":"1.0.1","server":"127.0.0.1:7000"})"},
        {"blank text is no policy", "  \n", Kind::Hot, "0.9.0", "d",
         R"({"isWhiteDevice":"false","updateType":"3","target":"1.0.1","server":"127.0.0.1:7000"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string policy = PublishedPolicy::Update(c.existing, "policy.json", "1.0.1", c.kind);
        EXPECT_EQ(Answer(policy, c.version, c.device), c.expected);
    }
}

TEST(PublishedPolicy, ANewerVersionReplacesTheEarlierOne) {
    const std::string first = PublishedPolicy::Update("", "policy.json", "1.0.1", PublishedPolicy::Kind::Hot);
    const std::string second = PublishedPolicy::Update(first, "policy.json", "1.0.2", PublishedPolicy::Kind::Hot);
    EXPECT_THAT(Answer(second, "1.0.1"), HasSubstr(R"("updateType":"3","target":"1.0.2")"));
    EXPECT_THAT(Answer(second, "1.0.2"), HasSubstr(R"("updateType":"0","target":"1.0.2")"));
    EXPECT_EQ(nlohmann::json::parse(second)["rules"].size(), 1u);
}

TEST(PublishedPolicy, AMalformedPolicyIsNamedAndLeftAsItWas) {
    const fs::path file = fs::temp_directory_path() / ("rook-published-" + std::to_string(::getpid()) + ".json");
    const std::string broken = R"({"default": {"updateType": 0, "target": "1.0.0"}})";
    for (const std::string& text : {broken, std::string("{not json")}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        try {
            PublishedPolicy::UpdateFile(file, "1.0.1", PublishedPolicy::Kind::Hot);
            ADD_FAILURE() << "no error for " << text;
        } catch (const PolicyError& e) {
            EXPECT_THAT(e.what(), HasSubstr(file.string()));
        }
        std::ifstream in(file, std::ios::binary);
        std::stringstream kept;
        kept << in.rdbuf();
        EXPECT_EQ(kept.str(), text);
    }
    fs::remove(file);
    // A missing file is made.
    PublishedPolicy::UpdateFile(file, "1.0.1", PublishedPolicy::Kind::Hot);
    std::ifstream in(file, std::ios::binary);
    std::stringstream made;
    made << in.rdbuf();
    EXPECT_THAT(Answer(made.str(), "1.0.0"), HasSubstr(R"("target":"1.0.1")"));
    fs::remove(file);
}

}  // namespace
}  // namespace rook::serve
