/*
 * Runs a real GameServer on a free loopback port and talks to it in two ways: through
 * SocketClient, whose received messages are taken from NetworkManager's queue, and through raw
 * sockets where the bytes or the closing of the connection matter. The fixture sends the server's
 * log to a temporary file, which the tests read back. The server works on its own thread, so tests
 * use WaitFor for a state it has yet to reach. Restart replaces the default server when a test
 * needs other limits.
 */
#include "cli/serve/GameServer.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "cli/serve/DemoSchema.h"
#include "cli/serve/DemoSession.h"
#include "testing/RawClient.h"
#include "testing/FrameTest.h"
#include "net/FrameWriter.h"
#include "testing/LoopbackPeer.h"
#include "net/NetworkManager.h"
#include "net/SocketClient.h"
#include "testing/EngineTest.h"

namespace rook::serve {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using serve::testing::RawClient;
using test::WaitFor;

// What one received message says: name, request id, packet id and the text of its body.
struct Said {
    std::string name;
    int32_t reqId;
    int32_t packetId;
    std::string text;
    bool operator==(const Said&) const = default;
};

void PrintTo(const Said& s, std::ostream* os) {
    *os << s.name << " #" << s.reqId << " packet " << s.packetId << " {" << s.text << "}";
}

class GameServerTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        logPath = fs::temp_directory_path() / ("rook-game-" + std::to_string(::getpid()) + ".log");
        logFile = std::fopen(logPath.c_str(), "w");
        log = std::make_unique<ServeLog>(logFile);
        schema = std::make_shared<GameSchema>(DemoSchemaBytes(), "the demo schema");
        server = std::make_unique<GameServer>(schema, *log);
        port = server->Start("127.0.0.1", 0);
    }
    void TearDown() override {
        SocketClient::Shutdown();
        // The server is stopped before the log file is closed, because its thread writes there
        // until it is joined.
        server->Stop();
        std::fclose(logFile);
        fs::remove(logPath);
        EngineTest::TearDown();
    }

    // The server again, under `limits`.
    void Restart(const GameLimits& limits) {
        // Connection ids start at 1 again with the new server, but the log file goes on from the
        // old one.
        server->Stop();
        server = std::make_unique<GameServer>(schema, *log, limits);
        port = server->Start("127.0.0.1", 0);
    }
    std::string Frame(int32_t reqId, const std::string& name, const std::string& payload) {
        ByteBuffer frame;
        FrameWriter::Write(frame, payload, name, reqId);
        return frame.ToBytes();
    }
    // The log's longest line.
    size_t LongestLogLine() {
        std::istringstream in(ServerLog());
        size_t longest = 0;
        for (std::string line; std::getline(in, line);) longest = std::max(longest, line.size());
        return longest;
    }

    std::string Encode(const std::string& name, const std::string& textFormat) {
        auto m = schema->New(name);
        EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(textFormat, m.get())) << textFormat;
        return m->SerializeAsString();
    }
    std::string Text(const std::string& name, const std::string& data) {
        auto m = schema->New(name);
        EXPECT_TRUE(m->ParseFromString(data)) << name;
        return m->ShortDebugString();
    }

    // The shell's socket client is the game's real client.
    void Connect() {
        client.ConnectServer("127.0.0.1", port);
        ASSERT_TRUE(WaitFor([] { return SocketClient::IsConnected() && !SocketClient::tryConnecting(); }));
    }
    void Send(int32_t reqId, const std::string& name, const std::string& payload) {
        client.WriteMessage(payload, name, reqId);
    }
    // The next `n` messages the client queued.
    std::vector<Said> Receive(size_t n) {
        std::vector<Said> out;
        // The lambda runs again until n messages are there, adding to out as it goes. The size is
        // tested before TryDequeue, so a message past the nth stays queued for the next Receive.
        // On a time-out the shorter list is returned and the caller's comparison fails.
        WaitFor([&] {
            for (Message m; out.size() < n && NetworkManager::mEvents.TryDequeue(m);)
                out.push_back({m.MsgName, m.ReqId, m.PacketId, Text(m.MsgName, m.Data)});
            return out.size() >= n;
        });
        return out;
    }
    std::string ServerLog() {
        // Lines may still sit in the stdio buffer, where the separate read of the file would miss
        // them.
        std::fflush(logFile);
        std::ifstream in(logPath);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path logPath;
    std::FILE* logFile = nullptr;
    std::unique_ptr<ServeLog> log;
    std::shared_ptr<GameSchema> schema;
    std::unique_ptr<GameServer> server;
    int port = 0;
    SocketClient client;
};

// The answer travels alone in packet 1 and the pushed messages share packet 2, which shows that a
// packet id counts frames and not messages.
TEST_F(GameServerTest, ALoginIsAnsweredAndFollowedByOnePushOfSeveralMessages) {
    Connect();
    Send(1, "demo.LoginRequest", Encode("demo.LoginRequest", "account: 'bot' client_version: '1.0.1'"));
    EXPECT_EQ(Receive(5), (std::vector<Said>{
                              {"demo.LoginAnswer", 1, 1, "ok: true player_id: 10001"},
                              {"demo.Welcome", 0, 2, "text: \"welcome, bot\""},
                              {"demo.ResourceUpdate", 0, 2, "kind: GOLD amount: 1000"},
                              {"demo.ResourceUpdate", 0, 2, "kind: WOOD amount: 500"},
                              {"demo.ResourceUpdate", 0, 2, "kind: STONE amount: 250"},
                          }));
    // One welcome and three resources came before it, hence 4.
    EXPECT_EQ(Receive(1), (std::vector<Said>{{"demo.PushEnd", 0, 2, "count: 4"}}));
    Send(2, "demo.EchoRequest", Encode("demo.EchoRequest", "text: 'h\\303\\251llo'"));
    EXPECT_EQ(Receive(1), (std::vector<Said>{{"demo.EchoAnswer", 2, 3, "text: \"h\\303\\251llo\""}}));

    // No wait is needed: the server counts and logs a message before it writes it to the socket,
    // and the client already has the last one.
    EXPECT_EQ(server->received().Summary(), "2 (demo.EchoRequest 1, demo.LoginRequest 1)");
    EXPECT_EQ(server->sent().Get("demo.ResourceUpdate"), 3);
    EXPECT_EQ(server->sent().Total(), 7);
    const std::string logged = ServerLog();
    EXPECT_THAT(logged, HasSubstr("game: connection 1 <- demo.LoginRequest #1 {account: \"bot\" client_version: \"1.0.1\"}"));
    EXPECT_THAT(logged, HasSubstr("game: connection 1 -> demo.PushEnd #0 {count: 4} (packet 2, gzip)"));
}

// An error leaves the connection open, so the later cases run on the same one, and the request and
// packet ids both rise by one per case.
TEST_F(GameServerTest, WhatTheSessionCannotServeIsAnsweredWithAnError) {
    Connect();
    // An empty payload is a valid message with no field set, so the fourth case parses and is
    // refused for its account. The byte 0xff starts a varint that does not end, so the third case
    // does not parse.
    struct Case {
        const char* name;
        std::string payload;
        Said answer;
    };
    // One connection, in this order: the login state carries over.
    const Case cases[] = {
        {"demo.EchoRequest", Encode("demo.EchoRequest", "text: 'x'"),
         {"demo.Error", 1, 1, "request: \"demo.EchoRequest\" reason: \"log in first\""}},
        {"demo.Nothing", "", {"demo.Error", 2, 2, "request: \"demo.Nothing\" reason: \"unknown message\""}},
        {"demo.LoginRequest", "\xff", {"demo.Error", 3, 3, "request: \"demo.LoginRequest\" reason: \"the payload is not a demo.LoginRequest\""}},
        {"demo.LoginRequest", "", {"demo.LoginAnswer", 4, 4, "reason: \"the account is empty\""}},
        {"demo.LoginRequest", Encode("demo.LoginRequest", "account: 'a'"), {"demo.LoginAnswer", 5, 5, "ok: true player_id: 10001"}},
    };
    int32_t reqId = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Send(++reqId, c.name, c.payload);
        EXPECT_EQ(Receive(1), std::vector<Said>{c.answer});
    }
    Receive(5);  // the push
    // The push used packet 6, hence packet 7 for the answer to this sixth request.
    Send(++reqId, "demo.LoginRequest", Encode("demo.LoginRequest", "account: 'b'"));
    EXPECT_EQ(Receive(1), (std::vector<Said>{{"demo.Error", 6, 7, "request: \"demo.LoginRequest\" reason: \"already logged in as a\""}}));
}

TEST_F(GameServerTest, OnTheWireTheAnswerIsPlainThePushGzipAndABrokenStreamIsClosed) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ByteBuffer frame;
    FrameWriter::Write(frame, Encode("demo.LoginRequest", "account: 'raw'"), "demo.LoginRequest", 9);
    // Sent a byte at a time: the server reassembles.
    for (char c : frame.ToBytes()) ASSERT_EQ(::send(fd, &c, 1, MSG_NOSIGNAL), 1);
    // recv may return less than asked for, so it is repeated until n bytes are there; a close or
    // an error ends it early with a shorter string.
    auto readExactly = [&](size_t n) {
        std::string out;
        char buf[4096];
        while (out.size() < n) {
            const ssize_t got = ::recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
            if (got <= 0) break;
            out.append(buf, static_cast<size_t>(got));
        }
        return out;
    };
    // A frame is a four-byte length and then that many bytes, the first of which is the gzip flag.
    auto readFrame = [&] {
        ByteBuffer length(readExactly(4));
        return readExactly(static_cast<size_t>(length.ReadInt32()));
    };
    EXPECT_EQ(readFrame().at(0), 0);  // the answer: plain
    EXPECT_EQ(readFrame().at(0), 1);  // the push: gzip
    const std::string broken = test::Be32(2) + "xx";
    ASSERT_EQ(::send(fd, broken.data(), broken.size(), MSG_NOSIGNAL), static_cast<ssize_t>(broken.size()));
    char c;
    EXPECT_LE(::recv(fd, &c, 1, 0), 0);  // closed by the server
    ::close(fd);
    // Close logs after it has closed the socket, so the client can see the end before the line is
    // written.
    EXPECT_TRUE(WaitFor([&] { return ServerLog().find("closed: request frame length 2") != std::string::npos; }));
}

TEST_F(GameServerTest, ThreeThousandIdleConnectionsTakeNoThreadEachAndTheGameGoesOn) {
    // Leaves room for the 3000 and one more client, with an idle time-out meant to outlast the
    // test.
    Restart({4000, std::chrono::minutes(2)});
    const size_t threads = serve::testing::ThreadCount();
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 3000; ++i) {
        idle.push_back(std::make_unique<RawClient>(port));
        ASSERT_TRUE(idle.back()->connected()) << i;
    }
    // A connect can succeed in the kernel before the server has accepted it, so the server's own
    // count is waited for.
    ASSERT_TRUE(WaitFor([&] { return server->open() == 3000; }, 30)) << server->open();
    EXPECT_LT(serve::testing::ThreadCount(), threads + 5);

    Connect();
    Send(1, "demo.LoginRequest", Encode("demo.LoginRequest", "account: 'late'"));
    // The idle clients took ids 1 to 3000, so this is connection 3001 and its player is 10000 +
    // 3001.
    EXPECT_EQ(Receive(1), (std::vector<Said>{{"demo.LoginAnswer", 1, 1, "ok: true player_id: 13001"}}));
    idle.clear();
    EXPECT_TRUE(WaitFor([&] { return server->open() == 1; }, 30));
}

TEST_F(GameServerTest, PastTheMostConnectionsANewOneIsClosedAtOnceWithALogLine) {
    Restart({2, std::chrono::minutes(2)});
    auto first = std::make_unique<RawClient>(port);
    RawClient second(port);
    // Both places must be taken before the third client connects, or it might be let in.
    ASSERT_TRUE(WaitFor([&] { return server->open() == 2; }));
    RawClient third(port);
    EXPECT_TRUE(third.WaitClosed());
    // Admit logs and counts the refusal before it closes the socket, so both can be checked
    // without a wait.
    EXPECT_THAT(ServerLog(), HasSubstr("game: refused a connection from " + third.address() +
                                       ": the connection limit (2) is reached"));
    EXPECT_EQ(server->refused(), 1);
    EXPECT_EQ(server->connections(), 2);
    EXPECT_TRUE(second.StillOpen());

    // A place that frees up is taken again, and served.
    first.reset();
    // Waits until the server has seen the close; before that the fourth client would be refused.
    ASSERT_TRUE(WaitFor([&] { return server->open() == 1; }));
    RawClient fourth(port);
    ASSERT_TRUE(WaitFor([&] { return server->open() == 2; }));
    ASSERT_TRUE(fourth.Send(Frame(1, "demo.Nothing", "")));
    EXPECT_FALSE(fourth.ReadUntil([](const std::string& r) { return !r.empty(); }).empty());
    EXPECT_EQ(server->connections(), 3);
}

TEST_F(GameServerTest, AConnectionThatSendsNothingForTheIdleTimeoutIsClosed) {
    Restart({16, std::chrono::milliseconds(300)});
    RawClient quiet(port);
    // Waited for so that quiet is connection 1 and talker connection 2, as the log checks expect.
    ASSERT_TRUE(WaitFor([&] { return server->open() == 1; }));
    RawClient talker(port);
    ASSERT_TRUE(WaitFor([&] { return server->open() == 2; }));
    // Talking, well past the time-out in all, keeps a connection open.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
    int sent = 0;
    // Frames come about 50 ms apart against a time-out of 300 ms, for 1200 ms in all, so the
    // talker stays open just because each read sets the timer again.
    while (std::chrono::steady_clock::now() < until && talker.Send(Frame(++sent, "demo.Nothing", "")))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(talker.StillOpen());
    EXPECT_TRUE(quiet.WaitClosed());
    EXPECT_THAT(ServerLog(), HasSubstr("game: connection 1 closed: idle for 300 ms"));
    EXPECT_THAT(ServerLog(), ::testing::Not(HasSubstr("game: connection 2 closed")));
    EXPECT_EQ(server->received().Get("demo.Nothing"), sent);
    // The talker is silent from here on and is closed for idling in turn, so this has to come
    // last.
    EXPECT_TRUE(talker.WaitClosed());
}

TEST_F(GameServerTest, ALogLineCarriesAtMostAnExcerptOfWhatTheClientSent) {
    RawClient client(port);
    const std::string name(60000, 'n');
    // Name and payload make over 160000 bytes against a read buffer of 8192, so the request also
    // has to be put together from many reads.
    ASSERT_TRUE(client.Send(Frame(1, name, std::string(100000, 'p'))));
    // Answered with an error that names the request: the sent line echoes it too.
    client.ReadUntil([](const std::string& r) { return r.size() > 60000; });
    ASSERT_TRUE(WaitFor([&] { return ServerLog().find("-> demo.Error #1") != std::string::npos; }));
    EXPECT_THAT(ServerLog(), HasSubstr("game: connection 1 <- nnnn"));
    EXPECT_LT(LongestLogLine(), 2000u);
}

TEST(GameServerSchema, ASchemaWithoutTheDemoMessagesIsRefused) {
    ServeLog log;
    // The first byte, 'n' (0x6e), is a tag with wire type 6, which protobuf does not define, so
    // the parse fails.
    EXPECT_THROW(GameSchema("not a descriptor set", "x.pb"), SchemaError);
    // A well-formed set without the demo's messages.
    google::protobuf::FileDescriptorProto file;
    file.set_name("other.proto");
    file.set_package("other");
    file.add_message_type()->set_name("Thing");
    google::protobuf::FileDescriptorSet set;
    *set.add_file() = file;
    auto other = std::make_shared<GameSchema>(set.SerializeAsString(), "other.pb");
    try {
        // The set itself builds, so the failure comes from DemoSession::Check in the constructor,
        // which asks for demo.LoginRequest first.
        GameServer server(other, log);
        ADD_FAILURE() << "accepted";
    } catch (const SchemaError& e) {
        EXPECT_THAT(e.what(), HasSubstr("other.pb has no message demo.LoginRequest"));
    }
}

}  // namespace
}  // namespace rook::serve
