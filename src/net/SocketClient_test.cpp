#include "net/SocketClient.h"

#include <gtest/gtest.h>

#include <future>

#include "testing/FrameTest.h"
#include "net/IoThread.h"
#include "testing/LoopbackPeer.h"
#include "net/NetworkManager.h"
#include "net/StateObject.h"
#include "platform/engine/time/IoActivity.h"
#include "testing/EngineTest.h"

namespace rook {
namespace {

using engine::LogType;
using test::Be32;
using test::Frame;
using test::LoopbackPeer;
using test::Settle;
using test::WaitFor;

const Message kA{7, "login", 1, "payload-a"};
const Message kB{7, "chat", 2, std::string("\0\1\2", 3)};

// A client against a real loopback server; what the socket queued is drained into `events`
// and `messages`.
class SocketClientTest : public engine::EngineTest {
protected:
    void TearDown() override {
        SocketClient::Shutdown();
        EngineTest::TearDown();
    }

    void Drain() {
        for (ConnEvent e; NetworkManager::mConnEvents.TryDequeue(e);) events.push_back(e);
        for (Message m; NetworkManager::mEvents.TryDequeue(m);) messages.push_back(std::move(m));
    }
    bool WaitEvents(size_t n) {
        return WaitFor([&] {
            Drain();
            return events.size() >= n;
        });
    }
    bool WaitMessages(size_t n) {
        return WaitFor([&] {
            Drain();
            return messages.size() >= n;
        });
    }
    void Connect(LoopbackPeer& to) {
        client.ConnectServer("127.0.0.1", to.port());
        ASSERT_TRUE(to.Accept());
        ASSERT_TRUE(WaitEvents(events.size() + 1));
        ASSERT_EQ(events.back(), ConnEvent::Connected);
        ASSERT_TRUE(WaitFor([] { return !SocketClient::tryConnecting(); }));
    }
    int Warned(std::string_view text) { return CountLogged(LogType::Warning, text); }

    SocketClient client;
    LoopbackPeer peer;
    std::vector<ConnEvent> events;
    std::vector<Message> messages;
};

TEST_F(SocketClientTest, ConnectQueuesConnectedAndReportsConnected) {
    EXPECT_FALSE(SocketClient::IsConnected());
    Connect(peer);
    EXPECT_TRUE(SocketClient::IsConnected());
    EXPECT_EQ(client.serverHost, "127.0.0.1");
    EXPECT_EQ(client.serverPort, peer.port());
    EXPECT_EQ(events, std::vector<ConnEvent>{ConnEvent::Connected});
}

TEST_F(SocketClientTest, FramesJoinedInOneSendAndSplitOverThreeArriveWholeAndInOrder) {
    Connect(peer);
    peer.Send(Frame(7, {kA}) + Frame(7, {kB}));
    ASSERT_TRUE(WaitMessages(2));
    EXPECT_EQ(messages, (std::vector<Message>{kA, kB}));

    std::string split = Frame(9, {Message{9, "split", 3, std::string(20000, 's')}});
    peer.Send(split.substr(0, 3));
    Settle();
    peer.Send(split.substr(3, 9000));
    Settle();
    Drain();
    EXPECT_EQ(messages.size(), 2u);
    peer.Send(split.substr(9003));
    ASSERT_TRUE(WaitMessages(3));
    EXPECT_EQ(messages[2].MsgName, "split");
    EXPECT_EQ(messages[2].Data.size(), 20000u);
}

TEST_F(SocketClientTest, LoneLengthWaitsForTheRestOfTheFrame) {
    Connect(peer);
    std::string f = Frame(7, {kA});
    peer.Send(f.substr(0, 4));
    Settle();
    Drain();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(SocketClient::IsConnected());
    peer.Send(f.substr(4));
    ASSERT_TRUE(WaitMessages(1));
    EXPECT_EQ(messages[0], kA);
}

TEST_F(SocketClientTest, GzipAndPlainBodiesGiveTheSameMessages) {
    Connect(peer);
    peer.Send(Frame(7, {kA, kB}, 0) + Frame(7, {kA, kB}, 1) + Frame(7, {kA, kB}, 2));
    ASSERT_TRUE(WaitMessages(6));
    EXPECT_EQ(messages, (std::vector<Message>{kA, kB, kA, kB, kA, kB}));
}

TEST_F(SocketClientTest, MalformedInputFailsTheConnectionThroughTheReadPath) {
    SocketClient::SetMaxFrameLength(64 * 1024);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"negative length", Be32(-1) + "more bytes"},
        {"corrupt gzip", test::RawFrame(1, "not a gzip stream")},
        {"over the limit", Be32(64 * 1024 + 1) + "x"},
        {"gzip inflating over the limit", Frame(1, {Message{1, "big", 1, std::string(100000, 'z')}}, 1)},
    };
    int failures = 0;
    for (const Case& c : cases) {
        events.clear();
        messages.clear();
        Connect(peer);
        peer.Send(Frame(7, {kA}) + c.bytes);
        ASSERT_TRUE(WaitEvents(2)) << c.name;
        EXPECT_EQ(events.back(), ConnEvent::Disconnected) << c.name;
        EXPECT_EQ(messages, std::vector<Message>{kA}) << c.name;
        EXPECT_EQ(Warned("ReceiveCallback Err: "), ++failures) << c.name;
        EXPECT_FALSE(SocketClient::IsConnected()) << c.name;
        EXPECT_TRUE(peer.ClientClosed()) << c.name;
    }
}

TEST_F(SocketClientTest, PeerCloseLogsAndQueuesDisconnected) {
    Connect(peer);
    peer.CloseConnection();
    ASSERT_TRUE(WaitEvents(2));
    EXPECT_EQ(events[1], ConnEvent::Disconnected);
    EXPECT_EQ(Warned("ReceiveCallback failed, bytesRead = 0"), 1);
    EXPECT_FALSE(SocketClient::IsConnected());
}

TEST_F(SocketClientTest, UnresolvableNameLogsAndQueuesNothingThenALaterConnectWorks) {
    client.ConnectServer("no-such-host.invalid", 1234);
    EXPECT_EQ(Warned("ConnectServer Err: "), 1);
    EXPECT_FALSE(SocketClient::tryConnecting());
    Settle();
    Drain();
    EXPECT_TRUE(events.empty());
    Connect(peer);
}

TEST_F(SocketClientTest, RefusedConnectQueuesDisconnected) {
    int closed = 0;
    {
        LoopbackPeer gone;
        closed = gone.port();
    }
    client.ConnectServer("127.0.0.1", closed);
    ASSERT_TRUE(WaitEvents(1));
    EXPECT_EQ(events[0], ConnEvent::Disconnected);
    EXPECT_EQ(Warned("ConnectCallback Err: "), 1);
}

TEST_F(SocketClientTest, ConnectAndReconnectWhileConnectingAreIgnored) {
    LoopbackPeer other;
    // Hold the I/O thread so the first attempt stays pending.
    std::promise<void> gate;
    asio::post(IoThread::Context(), [held = gate.get_future().share()] { held.wait(); });
    client.ConnectServer("127.0.0.1", peer.port());
    EXPECT_TRUE(SocketClient::tryConnecting());
    client.ConnectServer("127.0.0.1", other.port());
    client.Reconnect();
    EXPECT_EQ(client.serverPort, peer.port());
    gate.set_value();
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(WaitEvents(1));
    Settle();
    Drain();
    EXPECT_EQ(events, std::vector<ConnEvent>{ConnEvent::Connected});
    EXPECT_FALSE(other.HasPendingConnection(0));
}

TEST_F(SocketClientTest, ClosingTwiceQueuesOneDisconnected) {
    Connect(peer);
    client.Close(true);
    client.Close(true);
    SocketClient::CloseSocket(true);
    EXPECT_TRUE(peer.ClientClosed());
    Settle();
    Drain();
    EXPECT_EQ(events, (std::vector<ConnEvent>{ConnEvent::Connected, ConnEvent::Disconnected}));
}

TEST_F(SocketClientTest, ReconnectReplacesTheConnectionWithoutDisconnected) {
    Connect(peer);
    auto first = SocketClient::current();
    client.Reconnect();
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(WaitEvents(2));
    EXPECT_NE(SocketClient::current(), first);
    EXPECT_TRUE(first->closed);
    Settle();
    Drain();
    EXPECT_EQ(events, (std::vector<ConnEvent>{ConnEvent::Connected, ConnEvent::Connected}));
    // The new connection works.
    peer.Send(Frame(7, {kA}));
    ASSERT_TRUE(WaitMessages(1));
    // Closed, it connects again on Reconnect.
    client.Close(false);
    client.Reconnect();
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(WaitFor([] { return SocketClient::IsConnected(); }));
}

TEST_F(SocketClientTest, SendsReachTheServerWholeAndInOrder) {
    Connect(peer);
    client.WriteMessage("", "a", 0);
    EXPECT_EQ(peer.Receive(11), Be32(7) + Be32(0) + std::string("\0\1a", 3));

    // Large frames overrun the socket's buffers, so writes go on in parts.
    const int count = 40;
    std::string expected;
    for (int i = 0; i < count; ++i) {
        std::string payload(100000 + i, static_cast<char>('a' + i % 26));
        client.WriteMessage(payload, "m" + std::to_string(i), i);
        expected += test::SubMessage(i, "m" + std::to_string(i), payload);
    }
    std::string got = peer.Receive(expected.size());
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
}

TEST_F(SocketClientTest, SendWhileDisconnectedLogsAndClosesOnce) {
    client.WriteMessage("x", "a", 1);
    EXPECT_EQ(Warned("WriteMessage failed, workSocket is disconnected!"), 1);
    Connect(peer);
    client.Close(true);
    client.WriteMessage("x", "a", 1);
    EXPECT_EQ(Warned("WriteMessage failed, workSocket is disconnected!"), 2);
    Settle();
    Drain();
    EXPECT_EQ(events, (std::vector<ConnEvent>{ConnEvent::Connected, ConnEvent::Disconnected}));
}

// On a fast clock the frame loop holds time to real pace while the client waits for the
// server (IoActivity): during a connect, and from a request until its answer.
TEST_F(SocketClientTest, AConnectAndAnAwaitedAnswerAreIoInFlightAPushEndsNoWait) {
    const int idle = engine::IoActivity::pending();
    client.ConnectServer("127.0.0.1", peer.port());
    EXPECT_EQ(engine::IoActivity::pending(), idle + 1);  // connecting
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(WaitEvents(1));
    ASSERT_TRUE(WaitFor([&] { return engine::IoActivity::pending() == idle; }));

    client.WriteMessage("", "login", 5);
    EXPECT_EQ(engine::IoActivity::pending(), idle + 1);
    EXPECT_EQ(peer.Receive(15).size(), 15u);
    // A push (request id 0) is no answer to request 5: the wait goes on.
    peer.Send(Frame(1, {Message{1, "push", 0, "p"}}));
    ASSERT_TRUE(WaitMessages(1));
    Settle();
    EXPECT_EQ(engine::IoActivity::pending(), idle + 1);
    peer.Send(Frame(2, {Message{2, "login", 5, "ok"}}));
    ASSERT_TRUE(WaitMessages(2));
    ASSERT_TRUE(WaitFor([&] { return engine::IoActivity::pending() == idle; }));

    // A request without an id is answered by whatever comes next; a closed connection
    // answers nothing more, so its wait ends too.
    client.WriteMessage("", "ping", 0);
    EXPECT_EQ(peer.Receive(14).size(), 14u);
    peer.Send(Frame(3, {Message{3, "news", 0, ""}}));
    ASSERT_TRUE(WaitMessages(3));
    ASSERT_TRUE(WaitFor([&] { return engine::IoActivity::pending() == idle; }));
    client.WriteMessage("", "login", 6);
    EXPECT_EQ(engine::IoActivity::pending(), idle + 1);
    client.Close(true);
    ASSERT_TRUE(WaitFor([&] { return engine::IoActivity::pending() == idle; }));
}

TEST_F(SocketClientTest, NameTooLongIsRejectedAndTheConnectionStays) {
    Connect(peer);
    client.WriteMessage("x", std::string(70000, 'n'), 1);
    EXPECT_EQ(Warned("WriteMessage Err: "), 1);
    EXPECT_TRUE(SocketClient::IsConnected());
    client.WriteMessage("", "a", 0);
    EXPECT_EQ(peer.Receive(11).size(), 11u);
}

TEST_F(SocketClientTest, NewConnectDropsEventsOfThePreviousConnection) {
    Connect(peer);
    peer.Send(Frame(7, {kA}));
    ASSERT_TRUE(WaitFor([] { return NetworkManager::mEvents.Count() == 1; }));
    client.ConnectServer("127.0.0.1", peer.port());
    EXPECT_EQ(NetworkManager::mEvents.Count(), 0u);
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(WaitEvents(2));
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace rook
