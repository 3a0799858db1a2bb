/*
 * Starts a gate on a loopback port for each test and talks to it over HTTP, so routing, limits,
 * body checks, policy and reports are tested together. Results are read from four places: the
 * response, the counters, the reports file and the log file. An ordinary client sends the
 * well-formed requests; RawClient is used where the announced length and the bytes sent must be
 * controlled by hand.
 */
#include "cli/serve/GateServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/RawClient.h"

namespace rook::serve {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::RawClient;

// The single rule fires for device "tester" alone, so other devices show the default with the
// version echoed as target.
const char kPolicy[] = R"({
  "default": { "updateType": 0, "target": "${version}", "isWhiteDevice": false },
  "rules": [ { "match": { "device_id": "tester" }, "answer": { "isWhiteDevice": true, "updateType": 3, "target": "2.0.0" } } ]
})";

// A valid check-update body that misses the rule. It doubles as a wrong body for the report route,
// where "app_version" is the first member missing.
const char kCheck[] = R"({"device_id":"d1","device_os":"Android","version":"1.0.0","pkg_version":"1.0.0"})";

// Builds a compact report in the order of kReportEventMembers. The arguments are pasted in raw, so
// a quote in them must already be escaped for JSON.
std::string Report(const std::string& event, const std::string& value) {
    return R"({"device_id":"d1","app_version":"1.0.0","pkg_version":"1.0.0","player_id":"","server_id":"","event":")" +
           event + R"(","key":"k","value":")" + value + R"(","device_os":"Android"})";
}

class GateServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rook-gate-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left, since old report
        // lines would spoil the comparisons.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The temporary stream closes at the end of the statement, so the policy is complete
        // before the gate reads it.
        std::ofstream(dir / "policy.json") << kPolicy;
        // The server's log lines go to a file of their own, not the test's output.
        logFile = std::fopen((dir / "log.txt").c_str(), "w");
        log = std::make_unique<ServeLog>(logFile);
        gate = std::make_unique<GateServer>(dir / "policy.json", dir / "reports.jsonl",
                                            std::map<std::string, std::string>{}, *log);
        // Port 0 lets the system choose a free port; the value returned is the one the client must
        // use.
        port = gate->Start("127.0.0.1", 0);
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
    }
    void TearDown() override {
        // The gate stops before the log file is closed, because its handlers write to that file.
        gate->Stop();
        std::fclose(logFile);
        fs::remove_all(dir);
    }
    httplib::Result Post(const std::string& path, const std::string& body) {
        return client->Post(path.c_str(), body, "application/json;charset=utf-8");
    }
    // Reads the file while the gate still runs, so a report must have reached it by the time its
    // response arrives. A file that cannot be opened gives an empty list.
    std::vector<std::string> ReportLines() {
        std::ifstream in(dir / "reports.jsonl");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path dir;
    std::FILE* logFile = nullptr;
    // Declared before the gate so that it is destroyed after it; the gate holds a reference to it.
    std::unique_ptr<ServeLog> log;
    std::unique_ptr<GateServer> gate;
    int port = 0;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(GateServerTest, CheckUpdateAnswersFromThePolicyAsJsonStrings) {
    auto r = Post("/auth/checkupdate", kCheck);
    // A failed connection gives a result without a response, which must not be dereferenced.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, R"({"isWhiteDevice":"false","updateType":"0","target":"1.0.0"})");
    r = Post("/auth/checkupdate", R"({"device_id":"tester","device_os":"Android","version":"1.0.0","pkg_version":"1.0.0"})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, R"({"isWhiteDevice":"true","updateType":"3","target":"2.0.0"})");
    EXPECT_EQ(gate->counts().Get("checkupdate"), 2);
}

TEST_F(GateServerTest, EachKindOfBadBodyIsRefusedWithItsReason) {
    struct Case {
        const char* path;
        std::string body;
        const char* reason;
    };
    // The cases follow the order of the checks in GateRequest::Parse. The array holds the right
    // values but no names, and the repeated device_id would pass as a complete body if only the
    // last one were seen.
    const Case cases[] = {
        {"/auth/checkupdate", "device_id=d1", "the body is not JSON"},
        {"/auth/checkupdate", "", "the body is not JSON"},
        {"/auth/checkupdate", R"(["d1","Android","1.0.0","1.0.0"])", "the body is not a JSON object"},
        {"/auth/checkupdate", R"({"device_id":"d1","device_os":"Android","version":"1.0.0"})",
         "member \"pkg_version\" is missing"},
        {"/auth/checkupdate", R"({"device_id":"d1","device_os":"Android","version":100,"pkg_version":"1.0.0"})",
         "member \"version\" is not a string"},
        {"/auth/checkupdate", R"({"device_id":"d1","device_os":"Android","version":"1","pkg_version":"1","x":"y"})",
         "member \"x\" is not expected"},
        {"/auth/checkupdate", R"({"device_id":"d1","device_id":"d2","device_os":"A","version":"1","pkg_version":"1"})",
         "member \"device_id\" appears twice"},
        {"/auth/reportevent", "{", "the body is not JSON"},
        {"/auth/reportevent", "\"event\"", "the body is not a JSON object"},
        {"/auth/reportevent", kCheck, "member \"app_version\" is missing"},
        {"/auth/reportevent", R"({"device_id":"d1","app_version":"1.0.0","pkg_version":"1.0.0","player_id":7,"server_id":"",)"
                              R"("event":"e","key":"k","value":"v","device_os":"Android"})",
         "member \"player_id\" is not a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.body);
        auto r = Post(c.path, c.body);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400);
        // The newline is added by the gate's reject path and is not part of the reason.
        EXPECT_EQ(r->body, std::string(c.reason) + "\n");
    }
    // Rejected reports must leave no trace in the file, which holds because the body is checked
    // before anything is appended.
    EXPECT_TRUE(ReportLines().empty());
}

TEST_F(GateServerTest, ReportsAreAppendedOneLineEachInOrderWithTheirMembersAsReceived) {
    ASSERT_EQ(Post("/auth/reportevent", Report("OpenApp", "1"))->status, 200);
    // The argument is the text x\"y, a JSON escape for a quote. It is decoded on arrival and
    // escaped again when written, so the line comes out the same.
    ASSERT_EQ(Post("/auth/reportevent", Report("SdkInit", "x\\\"y"))->status, 200);
    // Members in another order are accepted and written in that order.
    const std::string reordered =
        R"({"event":"custom_loss","device_id":"d1","app_version":"1.0.0","pkg_version":"1.0.0","player_id":"",)"
        R"("server_id":"","key":"k","value":"1","device_os":"Android"})";
    ASSERT_EQ(Post("/auth/reportevent", reordered)->status, 200);
    // Exact comparison works because the bodies are sent in the compact form that dump() produces.
    EXPECT_EQ(ReportLines(), (std::vector<std::string>{Report("OpenApp", "1"), Report("SdkInit", "x\\\"y"), reordered}));
}

TEST_F(GateServerTest, ABodyPast64KiBIsRefusedBeforeItIsReadAndLogLinesStayShort) {
    // 3 GB announced, and not a byte of it sent: the answer comes all the same.
    RawClient huge(port);
    ASSERT_TRUE(huge.Send("POST /auth/checkupdate HTTP/1.1\r\nHost: x\r\nContent-Length: 3000000000\r\n\r\n"));
    const std::string answer = huge.ReadAnswer();
    EXPECT_EQ(RawClient::Status(answer), 413);
    EXPECT_EQ(RawClient::Body(answer), "a body of 3000000000 bytes is over the limit of 65536 bytes\n");
    EXPECT_TRUE(huge.WaitClosed());

    // A request of exactly the cap is read and answered; one byte more is not.
    const std::string rest = R"(","device_os":"Android","version":"1.0.0","pkg_version":"1.0.0"})";
    // Pads the device id so that the body hits the cap: 65536 less 14 characters before it and 64
    // after it leaves 65458.
    const std::string device(65536 - rest.size() - std::string(R"({"device_id":")").size(), 'd');
    const std::string body = R"({"device_id":")" + device + rest;
    ASSERT_EQ(body.size(), 65536u);
    auto r = Post("/auth/checkupdate", body);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    RawClient over(port);
    // The same body with one more byte, 65537 in all, announced as such.
    ASSERT_TRUE(over.Send("POST /auth/checkupdate HTTP/1.1\r\nHost: x\r\nContent-Length: 65537\r\n\r\n" + body + "x"));
    EXPECT_EQ(RawClient::Status(over.ReadAnswer()), 413);
    // A long member name is echoed in the answer, and cut in the log.
    r = Post("/auth/reportevent", Report("e", "v").insert(1, "\"" + std::string(30000, 'k') + "\":\"\","));
    // The long name was inserted right behind the opening brace as an additional member, so the
    // body is refused as having an unexpected one.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    // Two values of 30000 characters plus the fixed members stay under 65536, so this report is
    // accepted and only its log line has to be shortened.
    r = Post("/auth/reportevent", Report(std::string(30000, 'e'), std::string(30000, 'v')));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);

    // The two are the 3 GB announcement and the body one byte over; neither reaches a handler, so
    // the checkupdate count covers just the one at the cap.
    EXPECT_EQ(gate->counts().Get("refused"), 2);
    EXPECT_EQ(gate->counts().Get("checkupdate"), 1);
    // The log is read back through another stream, so buffered lines have to be written out first.
    std::fflush(logFile);
    std::ifstream in(dir / "log.txt");
    int lines = 0;
    // The bound applies to a whole line, which can hold several excerpts. A failure prints the
    // first 80 characters, not the entire line.
    for (std::string line; std::getline(in, line); ++lines) EXPECT_LT(line.size(), 2000u) << line.substr(0, 80);
    // Five requests, five lines: the handlers account for one accepted check, one rejected report
    // and one accepted report, which leaves two for the refusals.
    EXPECT_EQ(lines, 5);
}

// Paths must match in full, so a longer path under a known one is not served, and a GET on a POST
// route gets 404 as well.
TEST_F(GateServerTest, OtherPathsAndMethodsAreNotFound) {
    EXPECT_EQ(Post("/auth/login", kCheck)->status, 404);
    EXPECT_EQ(Post("/auth/checkupdate/x", kCheck)->status, 404);
    EXPECT_EQ(client->Get("/auth/checkupdate")->status, 404);
}

}  // namespace
}  // namespace rook::serve
