/*
 * Tests the policy at two levels: text given straight to GatePolicy::Parse, with answers compared
 * as serialized JSON, and a file on disk read through PolicyFile, which is edited between
 * requests. The tables of cases run in a loop with a trace, so a failure shows which case it came
 * from. The file tests share a fixture that owns one temporary path and removes it afterwards.
 */
#include "cli/serve/GatePolicy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cli/serve/PolicyFile.h"

namespace rook::serve {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The rules overlap on purpose: a tester on version and package 1.0.0 fits both of the first two,
// so their order shows in the result. Numbers and booleans are mixed with strings to exercise the
// conversion to text. Parsing this needs a "game" variable.
const char kPolicy[] = R"({
  "default": { "updateType": 0, "target": "${version}", "isWhiteDevice": false, "server": "${game}" },
  "rules": [
    { "name": "testers", "match": { "device_id": ["dev-a", "dev-b"] },
      "answer": { "isWhiteDevice": true, "updateType": 3, "target": "1.0.2", "enterQueue": 2 } },
    { "name": "old content", "match": { "version": "1.0.0", "pkg_version": "1.0.0" },
      "answer": { "updateType": 3, "target": "1.0.1", "preDownload": "1.1.0", "country": "DE" } },
    { "name": "old package", "match": { "pkg_version": ["0.9.0", "0.9.1"] },
      "answer": { "updateType": 1, "target": "1.0.1", "server": null, "serverPrefix": "s" } }
  ]
})";

// A braced list of string-keyed pairs becomes a JSON object here. The device OS is fixed, as no
// rule in these tests matches on it.
nlohmann::ordered_json CheckUpdate(const std::string& device, const std::string& version, const std::string& pkg) {
    return {{"device_id", device}, {"device_os", "Editor"}, {"version", version}, {"pkg_version", pkg}};
}

TEST(GatePolicy, TheFirstMatchingRuleLaysItsAnswerOverTheDefault) {
    const auto policy = GatePolicy::Parse(kPolicy, "policy.json", {{"game", "127.0.0.1:7000"}});
    struct Case {
        const char* device;
        const char* version;
        const char* pkg;
        const char* rule;
        const char* answer;
    };
    // In the first case the version is 1.0.1, so "old content" fails on it although the package
    // fits, and package 1.0.0 is not in the "old package" list. The default remains, with
    // "${version}" filled from the request.
    const Case cases[] = {
        {"dev-x", "1.0.1", "1.0.0", "default",
         R"({"isWhiteDevice":"false","updateType":"0","target":"1.0.1","server":"127.0.0.1:7000"})"},
        // Testers come first, even on old content.
        {"dev-b", "1.0.0", "1.0.0", "testers",
         R"({"isWhiteDevice":"true","updateType":"3","target":"1.0.2","server":"127.0.0.1:7000","enterQueue":"2"})"},
        {"dev-x", "1.0.0", "1.0.0", "old content",
         R"({"isWhiteDevice":"false","updateType":"3","target":"1.0.1","server":"127.0.0.1:7000","preDownload":"1.1.0","country":"DE"})"},
        // Every member of a match must hold.
        {"dev-x", "1.0.0", "0.9.5", "default",
         R"({"isWhiteDevice":"false","updateType":"0","target":"1.0.0","server":"127.0.0.1:7000"})"},
        // A null drops the default's member.
        {"dev-x", "0.9.1", "0.9.1", "old package",
         R"({"isWhiteDevice":"false","updateType":"1","target":"1.0.1","serverPrefix":"s"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.version + " " + c.pkg);
        const auto d = policy.Answer(CheckUpdate(c.device, c.version, c.pkg));
        EXPECT_EQ(d.rule, c.rule);
        // Comparing the dumped text checks the order of the members too, not just their values.
        EXPECT_EQ(d.answer.dump(), c.answer);
    }
}

TEST(GatePolicy, StringValuesGoOutAsWritten) {
    // The client reads "True" as not white-listed; the gate must not tidy it up.
    const auto policy =
        GatePolicy::Parse(R"({"default": {"updateType": "", "target": "1.0.0", "isWhiteDevice": "True"}})", "p");
    // The empty updateType must stay in the answer; only null drops a member. The policy lists
    // target before isWhiteDevice, yet the answer follows kAnswerMembers.
    EXPECT_EQ(policy.Answer(CheckUpdate("d", "1.0.0", "1.0.0")).answer.dump(),
              R"({"isWhiteDevice":"True","updateType":"","target":"1.0.0"})");
}

TEST(GatePolicy, AMalformedPolicyNamesThePlace) {
    struct Case {
        const char* policy;
        const char* expected;
    };
    // Each expected text is a fragment of the message, enough to pin down the place. The "${game}"
    // case fails because Parse is given no variables here, though the same placeholder is valid in
    // kPolicy.
    const Case cases[] = {
        {"{", "p: not JSON"},
        {"[]", "p: must be a JSON object"},
        {R"({"rules": []})", "\"default\" is missing"},
        {R"({"default": {"updateType": 0, "target": "1.0.0"}})", "default: the required member \"isWhiteDevice\""},
        {R"({"default": {"updateType": 0, "target": "1.0.0", "isWhiteDevice": false, "colour": "red"}})",
         "default.colour: not an answer member"},
        {R"({"default": {"updateType": 0.5, "target": "1.0.0", "isWhiteDevice": false}})",
         "default.updateType: must be a string, an integer or true/false"},
        {R"({"default": {"updateType": 0, "target": "${nothing}", "isWhiteDevice": false}})",
         "default.target: unknown placeholder \"${nothing}\""},
        {R"({"default": {"updateType": 0, "target": "${game}", "isWhiteDevice": false}})",
         "unknown placeholder \"${game}\""},
        {R"({"default": {"updateType": 0, "target": "1", "isWhiteDevice": false}, "rules": {}})", "rules: must be a list"},
        {R"({"default": {"updateType": 0, "target": "1", "isWhiteDevice": false}, "rules": [{"answer": {}}]})",
         "rules[0]: the member \"match\" is missing"},
        {R"({"default": {"updateType": 0, "target": "1", "isWhiteDevice": false},
             "rules": [{"match": {}, "answer": {}}, {"match": {"level": "9"}, "answer": {}}]})",
         "rules[1].match.level: not a request member"},
        {R"({"default": {"updateType": 0, "target": "1", "isWhiteDevice": false},
             "rules": [{"match": {"version": []}, "answer": {}}]})",
         "rules[0].match.version: must be a string or a non-empty list of strings"},
        {R"({"default": {"updateType": 0, "target": "1", "isWhiteDevice": false},
             "rules": [{"match": {}, "answer": {"target": null}}]})",
         "rules[0].answer.target: must be a string, an integer or true/false"},
        {R"({"default": {"updateType": 0, "target": "1", "isWhiteDevice": false}, "extra": 1})", "unknown member \"extra\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy);
        try {
            GatePolicy::Parse(c.policy, "p");
            // Reached only when Parse did not throw. It records a failure without leaving the
            // test, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const PolicyError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.expected));
        }
    }
}

// Gives each test a path that does not exist yet; a test that needs a file writes it itself.
class PolicyFileTest : public ::testing::Test {
protected:
    // The process id keeps test processes running at the same time from sharing a file.
    void SetUp() override { file = fs::temp_directory_path() / ("rook-policy-" + std::to_string(::getpid()) + ".json"); }
    // Removing a file that is not there is no error, so a test need not have written one.
    void TearDown() override { fs::remove(file); }
    // The stream is a temporary and is closed at the end of the statement, so the full text is in
    // the file before the next request reads it.
    void Write(const std::string& text) { std::ofstream(file, std::ios::trunc) << text; }
    // `target` is pasted in without escaping, so it must be valid inside a JSON string.
    static std::string Policy(const std::string& target) {
        return R"({"default": {"updateType": 3, "target": ")" + target + R"(", "isWhiteDevice": false}})";
    }
    // Each call is one request, and so one chance for the policy file to be read again.
    std::string Target(PolicyFile& p) { return p.Answer(CheckUpdate("d", "1.0.0", "1.0.0")).answer["target"]; }
    fs::path file;
};

TEST_F(PolicyFileTest, AnEditChangesTheNextAnswerAndABrokenEditKeepsTheLastGoodPolicy) {
    Write(Policy("1.0.1"));
    std::vector<std::string> problems;
    // The callback collects problems reported after construction; a bad file at construction
    // throws instead, as the next test shows.
    PolicyFile policy(file, {}, [&](const std::string& p) { problems.push_back(p); });
    EXPECT_EQ(Target(policy), "1.0.1");
    // The new text has the same length as the old, so a change of file size alone could not reveal
    // this edit.
    Write(Policy("1.0.2"));
    EXPECT_EQ(Target(policy), "1.0.2");
    // Valid JSON but not a valid policy, since the required members are missing.
    Write(R"({"default": {}})");
    EXPECT_EQ(Target(policy), "1.0.2");
    // A second request against the same broken file, to show that the problem is not reported
    // again.
    EXPECT_EQ(Target(policy), "1.0.2");
    ASSERT_EQ(problems.size(), 1u);  // once per broken edit, not per request
    EXPECT_THAT(problems[0], HasSubstr("the previous policy stays"));
    // A good edit after a broken one must be picked up, so the failure may not stop later reads.
    Write(Policy("1.0.3"));
    EXPECT_EQ(Target(policy), "1.0.3");
}

TEST_F(PolicyFileTest, AMissingOrMalformedFileIsAnErrorAtStart) {
    // Nothing has been written yet, so this is the missing file.
    EXPECT_THROW(PolicyFile(file, {}), PolicyError);
    Write(R"({"default": {"target": "1.0.0"}})");
    try {
        PolicyFile p(file, {});
        ADD_FAILURE() << "accepted";
    } catch (const PolicyError& e) {
        // The message must carry the path, so that a user can tell which file to mend.
        EXPECT_THAT(e.what(), HasSubstr(file.string()));
    }
}

}  // namespace
}  // namespace rook::serve
