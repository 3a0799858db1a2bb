#include "net/NetworkManager.h"

#include <gtest/gtest.h>

#include "testing/FrameTest.h"
#include "testing/LoopbackPeer.h"
#include "testing/EngineTest.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/web/WebRequestService.h"

namespace rook {
namespace {

using engine::LogType;
using test::WaitFor;

// Writes down what the module was handed, in order.
class Recorder : public NetworkManager::SocketHandler {
public:
    void OnConnect() override { calls.push_back("OnConnect"); }
    void OnDisconnect() override { calls.push_back("OnDisconnect"); }
    void OnSocket(int32_t packetId, const std::string& msgName, int32_t reqId, const std::string& data) override {
        calls.push_back("OnSocket " + std::to_string(packetId) + " " + msgName + " " + std::to_string(reqId) + " " + data);
        if (failOn == msgName) throw std::runtime_error("script error in OnSocket");
    }
    std::vector<std::string> calls;
    std::string failOn;
};

// A module table without "OnDisconnect": only messages interest it.
class SocketOnly : public NetworkManager::SocketHandler {
public:
    void OnSocket(int32_t, const std::string& msgName, int32_t, const std::string&) override { names.push_back(msgName); }
    std::vector<std::string> names;
};

class NetworkManagerTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The queues are the process's: events an earlier test's sockets left are not this test's.
        NetworkManager::CleanNetEvents();
        manager = engine::GameObject::Create("Network")->AddComponent<NetworkManager>();
        recorder = std::make_shared<Recorder>();
    }
    void TearDown() override {
        NetworkManager::SetModuleImporter({});
        EngineTest::TearDown();
        SocketClient::Shutdown();
        NetworkManager::CleanNetEvents();
    }

    std::shared_ptr<NetworkManager> manager;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(NetworkManagerTest, TheComponentIsTheInstance) { EXPECT_EQ(NetworkManager::Instance(), manager); }

TEST_F(NetworkManagerTest, NothingIsDeliveredBeforeAModuleIsBound) {
    NetworkManager::AddConnEvent(ConnEvent::Connected);
    NetworkManager::AddEvent(1, "a", 1, "x");
    RunFrames(2);
    EXPECT_EQ(NetworkManager::mConnEvents.Count(), 1u);
    EXPECT_EQ(NetworkManager::mEvents.Count(), 1u);
    manager->Bind(recorder);
    RunFrames(1);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"OnConnect", "OnSocket 1 a 1 x"}));
}

TEST_F(NetworkManagerTest, ConnectionEventsComeBeforeTheMessagesOfTheSameFrame) {
    manager->Bind(recorder);
    NetworkManager::AddEvent(5, "first", 1, "d1");
    NetworkManager::AddConnEvent(ConnEvent::Connected);
    NetworkManager::AddEvent(5, "second", 2, "d2");
    NetworkManager::AddEvent(6, "third", 3, "");
    NetworkManager::AddConnEvent(ConnEvent::Disconnected);
    RunFrames(1);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"OnConnect", "OnDisconnect", "OnSocket 5 first 1 d1",
                                                         "OnSocket 5 second 2 d2", "OnSocket 6 third 3 "}));
    EXPECT_EQ(NetworkManager::mEvents.Count(), 0u);
}

TEST_F(NetworkManagerTest, ModuleWithoutOnDisconnectDropsItAndKeepsGettingMessages) {
    auto module = std::make_shared<SocketOnly>();
    manager->Bind(module);
    NetworkManager::AddConnEvent(ConnEvent::Disconnected);
    NetworkManager::AddEvent(1, "a", 1, "");
    NetworkManager::AddConnEvent(static_cast<ConnEvent>(7));
    NetworkManager::AddEvent(1, "b", 2, "");
    RunFrames(1);
    EXPECT_EQ(module->names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(NetworkManager::mConnEvents.Count(), 0u);
}

TEST_F(NetworkManagerTest, ScriptErrorEndsTheFrameAndTheRestComesNextFrame) {
    manager->Bind(recorder);
    recorder->failOn = "bad";
    NetworkManager::AddEvent(1, "ok", 1, "");
    NetworkManager::AddEvent(1, "bad", 2, "");
    NetworkManager::AddEvent(1, "later", 3, "");
    RunFrames(1);
    EXPECT_EQ(recorder->calls.size(), 2u);
    EXPECT_EQ(CountLogged(LogType::Error, "script error in OnSocket"), 1);
    RunFrames(1);
    ASSERT_EQ(recorder->calls.size(), 3u);
    EXPECT_EQ(recorder->calls[2], "OnSocket 1 later 3 ");
}

TEST_F(NetworkManagerTest, DisposeLuaTableStopsDispatchUntilTheNextConnect) {
    manager->Bind(recorder);
    NetworkManager::DisposeLuaTable();
    EXPECT_FALSE(manager->bound());
    NetworkManager::AddEvent(1, "waits", 1, "");
    RunFrames(1);
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_EQ(NetworkManager::mEvents.Count(), 1u);

    // The next connect binds again and starts from empty queues.
    test::LoopbackPeer peer;
    NetworkManager::SetModuleImporter([this] { return recorder; });
    manager->ConnectServer("127.0.0.1", peer.port());
    EXPECT_TRUE(manager->bound());
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(WaitFor([] { return NetworkManager::mConnEvents.Count() == 1; }));
    RunFrames(1);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"OnConnect"});
}

TEST_F(NetworkManagerTest, ConnectWithoutAModuleTableFailsBeforeConnecting) {
    EXPECT_THROW(manager->ConnectServer("127.0.0.1", 1), std::runtime_error);
    NetworkManager::SetModuleImporter([] { return std::shared_ptr<NetworkManager::SocketHandler>(); });
    EXPECT_THROW(manager->ConnectServer("127.0.0.1", 1), std::runtime_error);
    EXPECT_EQ(SocketClient::current(), nullptr);
    EXPECT_FALSE(manager->bound());
}

TEST_F(NetworkManagerTest, ScriptsConnectReceiveSendAndClose) {
    test::LoopbackPeer peer;
    NetworkManager::SetModuleImporter([this] { return recorder; });
    manager->ConnectServer("127.0.0.1", peer.port());
    ASSERT_TRUE(peer.Accept());
    peer.Send(test::Frame(3, {Message{3, "hello", 9, "body"}}));
    ASSERT_TRUE(WaitFor([] { return NetworkManager::mEvents.Count() == 1; }));
    RunFrames(1);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"OnConnect", "OnSocket 3 hello 9 body"}));
    EXPECT_TRUE(manager->IsConnected());

    manager->SendMessage("ping", "Ping", 4);
    EXPECT_EQ(peer.Receive(4 + 6 + 4 + 4), test::SubMessage(4, "Ping", "ping"));

    manager->Close();
    EXPECT_EQ(CountLogged(LogType::Log, "===============  Close socket  ================="), 1);
    RunFrames(1);
    EXPECT_EQ(recorder->calls.back(), "OnDisconnect");
    EXPECT_FALSE(manager->IsConnected());
}

TEST_F(NetworkManagerTest, DestroyingTheManagerClosesWithDisconnected) {
    test::LoopbackPeer peer;
    NetworkManager::SetModuleImporter([this] { return recorder; });
    manager->ConnectServer("127.0.0.1", peer.port());
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(WaitFor([] { return NetworkManager::mConnEvents.Count() == 1; }));  // Connected
    NetworkManager::mConnEvents.Clear();
    engine::Object::DestroyImmediate(manager->gameObject());
    EXPECT_EQ(CountLogged(LogType::Log, "~NetworkManager was destroy"), 1);
    EXPECT_EQ(NetworkManager::mConnEvents.Count(), 1u);
    EXPECT_TRUE(peer.ClientClosed());
}

TEST_F(NetworkManagerTest, HaveNetworkFollowsTheDevice) {
    EXPECT_TRUE(NetworkManager::HaveNetwork());
    engine::WebRequestService::SetInternetReachable(false);
    EXPECT_FALSE(NetworkManager::HaveNetwork());
    engine::WebRequestService::SetInternetReachable(true);
}

}  // namespace
}  // namespace rook
