// The connection's class-wide state as scripts read it: SocketClient.current with its buffers,
// tryConnecting, and the shared send buffer, against a real loopback server.

#include <gtest/gtest.h>

#include <string>

#include "lua/bind/LuaEnv.h"
#include "net/NetworkManager.h"
#include "net/SocketClient.h"
#include "testing/EngineTest.h"
#include "testing/FrameTest.h"
#include "testing/LoopbackPeer.h"

namespace rook {
namespace {

using test::WaitFor;

class SocketClientFaceTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        NetworkManager::CleanNetEvents();
    }
    void TearDown() override {
        SocketClient::Shutdown();
        NetworkManager::CleanNetEvents();
        EngineTest::TearDown();
    }
    template <class T>
    T Eval(const std::string& chunk) {
        return env.DoString("return " + chunk)[0].As<T>();
    }
    // Connects from Lua and waits until the connect has completed.
    void Connect() {
        env.DoString("client = SocketClient()\nclient:ConnectServer('127.0.0.1', " + std::to_string(peer.port()) + ")");
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(WaitFor([&] { return Eval<bool>("client:IsConnected() and not SocketClient.tryConnecting"); }));
    }

    test::LoopbackPeer peer;
    lua::LuaEnv env;
};

TEST_F(SocketClientFaceTest, TheStateIsThereFromTheFirstConnectAndCloses) {
    EXPECT_TRUE(Eval<bool>("SocketClient.current == nil"));
    Connect();
    EXPECT_EQ(Eval<std::string>(R"(table.concat({ StateObject.MAX_READ, #SocketClient.current.byteBuffer,
                                    tostring(SocketClient.current.closed) }, ' '))"),
              "8192 8192 false");
    env.DoString("SocketClient.CloseSocket(false)");
    EXPECT_TRUE(Eval<bool>("SocketClient.current.closed"));
}

// A frame whose length has arrived but whose body has not waits in the receive buffer; a
// script reads a copy of it, which the next bytes neither change nor are changed by.
TEST_F(SocketClientFaceTest, AScriptReadsACopyOfTheBytesWaitingForTheRestOfTheirFrame) {
    Connect();
    const std::string frame = test::Frame(3, {Message{3, "hi", 1, "body"}});
    peer.Send(frame.substr(0, 7));
    ASSERT_TRUE(WaitFor([&] { return Eval<int>("#SocketClient.current.receiveBuffer:ToBytes()") == 7; }));
    env.DoString("held = SocketClient.current.receiveBuffer\nheld:Close()");
    EXPECT_EQ(Eval<std::string>("SocketClient.current.receiveBuffer:ToBytes()"), frame.substr(0, 7));
    peer.Send(frame.substr(7));
    ASSERT_TRUE(WaitFor([] { return NetworkManager::mEvents.Count() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return Eval<int>("#SocketClient.current.receiveBuffer:ToBytes()") == 0; }));
    // A plain frame is unpacked where it lies; the scratch buffer serves gzip bodies only
    // and is empty between frames.
    EXPECT_EQ(Eval<std::string>("SocketClient.current.ms:ToBytes()"), "");
    Message m;
    ASSERT_TRUE(NetworkManager::mEvents.TryDequeue(m));
    EXPECT_EQ(m.MsgName, "hi");
    EXPECT_EQ(m.Data, "body");
}

// The send buffer reads as a copy of the last frame framed; a script closing its copy leaves
// the sends working.
TEST_F(SocketClientFaceTest, TheSendBufferReadsAsACopyOfTheLastFrame) {
    Connect();
    env.DoString("client:WriteMessage('', 'a', 1)\nlast = SocketClient.writer:ToBytes()\nSocketClient.writer:Close()");
    EXPECT_EQ(env.Global("last").As<std::string>(), std::string("\0\0\0\7\0\0\0\1\0\1a", 11));
    env.DoString("client:WriteMessage('xy', 'b', 2)");
    EXPECT_EQ(peer.Receive(11 + 13), std::string("\0\0\0\7\0\0\0\1\0\1a", 11) + std::string("\0\0\0\11\0\0\0\2\0\1bxy", 13));
}

}  // namespace
}  // namespace rook
