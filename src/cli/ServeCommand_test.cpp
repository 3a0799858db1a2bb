// `rook serve` as a user runs it: a real process that prints its servers' URLs, serves, and
// exits 0 on SIGTERM or SIGINT after saying what it served.

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "testing/RookProcess.h"
#include "testing/RawClient.h"
#include "testing/ServeProcess.h"

namespace rook::cli {
namespace {

namespace fs = std::filesystem;
using serve::testing::RawClient;
using serve::testing::ServeProcess;
using ::testing::HasSubstr;

class ServeCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart. Tests within one program
        // share the path, so it is emptied first and no test sees files of the one before.
        dir = fs::temp_directory_path() / ("rook-serve-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "www" / "1.0.1");
        std::ofstream(dir / "www" / "1.0.1" / "file.txt") << "content";
        // The gate fills in both placeholders when it answers: a client at 1.0.1 is told target
        // 1.0.1, and the server hint becomes the game server's host and port.
        std::ofstream(dir / "policy.json")
            << R"({"default": {"updateType": 0, "target": "${version}", "isWhiteDevice": false, "server": "${game}"}})";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string& rel) const { return (dir / rel).string(); }
    fs::path dir;
};

// Port of "http://host:port" or "tcp://host:port".
int PortOf(const std::string& url) { return std::stoi(url.substr(url.rfind(':') + 1)); }

// Sends exactly one request or connection to each server, so that the totals printed at shutdown
// can be checked as exact numbers.
TEST_F(ServeCommandTest, AllThreeServersPrintTheirUrlsServeAndStopOnSigterm) {
    // Port 0 leaves the choice of a free port to the system, so the printed URLs are how the test
    // learns where to connect.
    ServeProcess rook({"--gate", "0", "--policy", Path("policy.json"), "--reports", Path("reports.jsonl"), "--content",
                       Path("www"), "--game", "0"});
    ASSERT_THAT(rook.WaitForLine("rook serve: ready"), HasSubstr("SIGTERM stops")) << rook.output();
    // The value returned is the text after the prefix, here a URL that can be handed to a client
    // or to PortOf.
    const std::string content = rook.WaitForLine("rook serve: content ");
    const std::string gate = rook.WaitForLine("rook serve: gate ");
    const std::string game = rook.WaitForLine("rook serve: game ");
    ASSERT_THAT(game, ::testing::StartsWith("tcp://127.0.0.1:"));
    ASSERT_THAT(gate, ::testing::StartsWith("http://127.0.0.1:"));

    // The gate names the game server in its "server" hint.
    httplib::Client gateClient(gate);
    auto answer = gateClient.Post("/auth/checkupdate",
                                  R"({"device_id":"d","device_os":"Editor","version":"1.0.1","pkg_version":"1.0.0"})",
                                  "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, R"({"isWhiteDevice":"false","updateType":"0","target":"1.0.1","server":"127.0.0.1:)" +
                                std::to_string(PortOf(game)) + "\"}");
    httplib::Client contentClient(content);
    EXPECT_EQ(contentClient.Get("/1.0.1/file.txt")->body, "content");

    // A bare TCP connect that sends nothing is enough here; it accounts for "connections 1,
    // received 0, sent 0" in the totals below.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(PortOf(game)));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::close(fd);

    EXPECT_EQ(rook.Stop(SIGTERM), 0);
    EXPECT_THAT(rook.output(), HasSubstr("rook serve: stopping on SIGTERM"));
    EXPECT_THAT(rook.output(), HasSubstr("gate: requests 1 (checkupdate 1)"));
    EXPECT_THAT(rook.output(), HasSubstr("content: requests 1 (served 1)"));
    EXPECT_THAT(rook.output(), HasSubstr("game: connections 1, received 0, sent 0"));
}

// Starts the game server alone, which needs neither a policy nor a content folder, since only the
// signal differs from the test above.
TEST_F(ServeCommandTest, SigintStopsItToo) {
    ServeProcess rook({"--game", "0"});
    ASSERT_FALSE(rook.WaitForLine("rook serve: game ").empty()) << rook.output();
    EXPECT_EQ(rook.Stop(SIGINT), 0);
    EXPECT_THAT(rook.output(), HasSubstr("rook serve: stopping on SIGINT"));
}

// Starts one process with all three servers, then for each server a second process on the port
// already taken. The second must fail and the first must go on answering.
TEST_F(ServeCommandTest, APortInUseIsAnErrorNamingItAndTheFirstServerKeepsItAlone) {
    ServeProcess first({"--gate", "0", "--policy", Path("policy.json"), "--content", Path("www"), "--game", "0"});
    ASSERT_FALSE(first.WaitForLine("rook serve: ready").empty()) << first.output();
    const std::string gate = first.WaitForLine("rook serve: gate ");
    const std::string content = first.WaitForLine("rook serve: content ");
    const std::string game = first.WaitForLine("rook serve: game ");
    // A complete policy without placeholders, so that the taken port is what stops the second gate
    // and not its policy.
    std::ofstream(dir / "plain-policy.json") << R"({"default": {"updateType": 0, "target": "1.0.0", "isWhiteDevice": false}})";
    struct Case {
        const char* server;
        std::string url;  // the first's
        std::vector<std::string> args;
    };
    // Each case asks for a single server, so the error can only name that one.
    const Case cases[] = {
        {"gate", gate, {"--gate", std::to_string(PortOf(gate)), "--policy", Path("plain-policy.json")}},
        {"content", content, {"--content", Path("www"), "--content-port", std::to_string(PortOf(content))}},
        {"game", game, {"--game", std::to_string(PortOf(game))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        // Run as a server, so that one which wrongly starts is stopped rather than waited for.
        ServeProcess second(c.args);
        // An empty result means the ready line did not come.
        EXPECT_EQ(second.WaitForLine("rook serve: ready"), "");
        // The exit code 1 is the process's own. A server that had started would end with 0 on
        // SIGTERM, as the first does below.
        EXPECT_EQ(second.Stop(SIGTERM), 1);
        EXPECT_THAT(second.output(), HasSubstr("rook: " + std::string(c.server) + ": cannot listen on 127.0.0.1:" +
                                               std::to_string(PortOf(c.url)) + ": Address already in use"));
    }
    // Every answer still comes from the first.
    httplib::Client gateClient(gate);
    // Two listeners sharing a port could split the connections between them, and a single request
    // might reach the first by luck. Hence four requests, and a final count that must show all
    // four at the first.
    for (int i = 0; i < 4; ++i) {
        auto answer = gateClient.Post("/auth/checkupdate",
                                      R"({"device_id":"d","device_os":"Editor","version":"1.0.1","pkg_version":"1.0.0"})",
                                      "application/json");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
    }
    EXPECT_EQ(first.Stop(SIGTERM), 0);
    EXPECT_THAT(first.output(), HasSubstr("gate: requests 4 (checkupdate 4)"));
}

// Sets every limit low enough to hit quickly, then breaks them one at a time. The order matters:
// with one connection allowed per server, each step relies on the previous connection being gone.
TEST_F(ServeCommandTest, TheLimitsAreOptionsThatReachEachServer) {
    // The options take seconds while the messages give milliseconds, so 0.3 shows up below as 300
    // ms.
    ServeProcess rook({"--gate", "0", "--policy", Path("policy.json"), "--content", Path("www"), "--game", "0",
                       "--gate-max-body", "100", "--http-read-timeout", "0.3", "--http-idle-timeout", "0.3",
                       "--http-max-connections", "1", "--game-max-connections", "1", "--game-idle-timeout", "0.3"});
    ASSERT_FALSE(rook.WaitForLine("rook serve: ready").empty()) << rook.output();
    const int gate = PortOf(rook.WaitForLine("rook serve: gate "));
    const int content = PortOf(rook.WaitForLine("rook serve: content "));
    const int game = PortOf(rook.WaitForLine("rook serve: game "));

    RawClient big(gate);
    // Only the headers are sent. The declared length of 101 against the limit of 100 must be
    // enough for the refusal, without a byte of the body.
    big.Send("POST /auth/reportevent HTTP/1.1\r\nHost: x\r\nContent-Length: 101\r\n\r\n");
    EXPECT_EQ(RawClient::Body(big.ReadAnswer()), "a body of 101 bytes is over the limit of 100 bytes\n");
    RawClient slow(gate);
    // The blank line that ends the headers is left out, so the request stays incomplete until the
    // read timeout answers it.
    slow.Send("GET / HTTP/1.1\r\n");
    EXPECT_EQ(RawClient::Body(slow.ReadAnswer()), "the request did not arrive whole within 300 ms\n");
    RawClient idle(content);
    // Waiting for this close frees the only content slot, so the next connection does not meet the
    // limit.
    EXPECT_TRUE(idle.WaitClosed());
    RawClient waiting(content);  // accepted first: connections are taken in the order they came
    // An unfinished request holds the only slot. The complete request that follows makes the
    // server close this connection to make room.
    waiting.Send("GET /1.0.1/");
    httplib::Client contentClient("127.0.0.1", content);
    EXPECT_EQ(contentClient.Get("/1.0.1/file.txt")->body, "content");  // makes room
    EXPECT_TRUE(waiting.WaitClosed());

    // The game server treats its limit the other way round: the newcomer is refused and the player
    // stays until its idle timeout ends it.
    RawClient player(game);
    RawClient another(game);
    EXPECT_TRUE(another.WaitClosed());
    EXPECT_TRUE(player.WaitClosed());

    EXPECT_EQ(rook.Stop(SIGTERM), 0);
    // The address and the stated reason show that the limit closed this connection, not one of the
    // 300 ms timeouts.
    EXPECT_THAT(rook.output(), HasSubstr("content: closed the connection from " + waiting.address() +
                                         ", which waited longest for its request: the connection limit (1) is reached"));
    EXPECT_THAT(rook.output(), HasSubstr("game: refused a connection from " + another.address()));
    EXPECT_THAT(rook.output(), HasSubstr("game: connection 1 closed: idle for 300 ms"));
    // A refused connection is counted apart: two clients connected, yet the total is connections
    // 1, refused 1.
    EXPECT_THAT(rook.output(), HasSubstr("game: connections 1, refused 1, received 0, sent 0"));
    // Both the oversized and the unfinished request count as requests and as refused.
    EXPECT_THAT(rook.output(), HasSubstr("gate: requests 2 (refused 2)"));
}

// One policy for runs with and without a game server: without one the hint is empty.
TEST_F(ServeCommandTest, WithoutAGameServerTheGameHintIsEmpty) {
    ServeProcess rook({"--gate", "0", "--policy", Path("policy.json")});
    ASSERT_THAT(rook.WaitForLine("rook serve: ready"), HasSubstr("SIGTERM stops")) << rook.output();
    httplib::Client gateClient(rook.WaitForLine("rook serve: gate "));
    auto answer = gateClient.Post("/auth/checkupdate",
                                  R"({"device_id":"d","device_os":"Editor","version":"1.0.1","pkg_version":"1.0.0"})",
                                  "application/json");
    ASSERT_TRUE(answer);
    // The fallback "absent" makes a missing member fail the check, so the gate has to send the
    // hint even when it is empty.
    EXPECT_EQ(nlohmann::json::parse(answer->body).value("server", "absent"), "");
    EXPECT_EQ(rook.Stop(SIGTERM), 0);
}

// Covers missing options, bad input files and a missing folder. Each must end with an error that
// names the cause, before the ready line is printed.
TEST_F(ServeCommandTest, WhatCannotStartIsAClearErrorAndNoServerRuns) {
    // Valid JSON that lacks isWhiteDevice, so the failure comes from checking the policy's members
    // and not from parsing.
    std::ofstream(dir / "bad-policy.json") << R"({"default": {"updateType": 0, "target": "1.0.0"}})";
    std::ofstream(dir / "bad.pb") << "not a schema";
    std::ofstream(dir / "unknown.json")
        << R"({"default": {"updateType": 0, "target": "${version}", "isWhiteDevice": false, "server": "${player}"}})";
    struct Case {
        std::string args;
        const char* expected;
    };
    // Ports are 0 wherever one is given, so a port in use cannot be the cause of a failure. In
    // "serve --gate 0" the 0 still counts as asking for a gate, which then lacks its policy.
    const Case cases[] = {
        {"serve", "rook serve needs --gate, --content or --game"},
        {"serve --gate 0 --policy " + Path("bad-policy.json"),
         "bad-policy.json: default: the required member \"isWhiteDevice\" is missing"},
        {"serve --gate 0 --policy " + Path("unknown.json"), "unknown placeholder \"${player}\""},
        {"serve --game 0 --schema " + Path("bad.pb"), "bad.pb is not a serialized FileDescriptorSet"},
        {"serve --gate 0", "--gate requires --policy"},
        {"serve --content " + Path("nowhere"), "--content: Directory does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto r = testing::Rook(c.args);
        EXPECT_NE(r.code, 0);
        EXPECT_THAT(r.output, HasSubstr(c.expected));
        // A nonzero exit alone could also come from a process that started and failed later; the
        // absent ready line rules that out.
        EXPECT_THAT(r.output, ::testing::Not(HasSubstr("rook serve: ready")));
    }
}

}  // namespace
}  // namespace rook::cli
