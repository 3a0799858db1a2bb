#include <gtest/gtest.h>

#include "testing/LoopbackPeer.h"
#include "net/NetworkManager.h"
#include "net/SocketClient.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

using test::WaitFor;

class UtilSocketTest : public ::testing::Test {
protected:
    // The queues are the process's: events an earlier test's sockets left are not this test's.
    void SetUp() override { NetworkManager::CleanNetEvents(); }
    void TearDown() override {
        SocketClient::Shutdown();
        NetworkManager::CleanNetEvents();
    }
};

TEST_F(UtilSocketTest, CloseSocketClosesTheConnectionWithOneDisconnected) {
    test::LoopbackPeer peer;
    SocketClient client;
    client.ConnectServer("127.0.0.1", peer.port());
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(WaitFor([] { return NetworkManager::mConnEvents.Count() == 1; }));
    NetworkManager::mConnEvents.Clear();

    Util::CloseSocket();
    Util::CloseSocket();
    EXPECT_TRUE(peer.ClientClosed());
    EXPECT_FALSE(SocketClient::IsConnected());
    ConnEvent evt{};
    ASSERT_TRUE(NetworkManager::mConnEvents.TryDequeue(evt));
    EXPECT_EQ(evt, ConnEvent::Disconnected);
    EXPECT_EQ(NetworkManager::mConnEvents.Count(), 0u);
}

TEST_F(UtilSocketTest, CloseSocketWithoutAConnectionDoesNothing) {
    Util::CloseSocket();
    EXPECT_EQ(NetworkManager::mConnEvents.Count(), 0u);
}

}  // namespace
}  // namespace rook
