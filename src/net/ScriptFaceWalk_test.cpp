// The network's script face walked from Lua: every member docs/lua/net.md gives is found under
// its name with its kind, on the class table or on an object.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lua/bind/LuaEnv.h"
#include "net/NetworkManager.h"
#include "net/SocketClient.h"
#include "testing/EngineTest.h"
#include "testing/LoopbackPeer.h"
#include "testing/ScriptFaceReference.h"

namespace rook {
namespace {

class NetFaceWalk : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        NetworkManager::CleanNetEvents();
    }
    void TearDown() override {
        EngineTest::TearDown();
        SocketClient::Shutdown();
        NetworkManager::CleanNetEvents();
    }
};

TEST_F(NetFaceWalk, EveryMemberOfTheReferenceIsFoundWithItsKind) {
    lua::LuaEnv env;
    // SocketClient.current exists once a connect has started: one to a loopback listener.
    test::LoopbackPeer server;
    env.DoString("SocketClient():ConnectServer('127.0.0.1', " + std::to_string(server.port()) + ")");
    ASSERT_TRUE(server.Accept());
    const std::vector<std::string> problems = rook::testing::WalkFamily(
        env, "net",
        {
            {"ByteBuffer", "ByteBuffer()"},
            {"Message", "Message()"},
            {"NetworkManager", "GameObject('Network'):AddComponent('NetworkManager')"},
            {"SocketClient", "SocketClient()"},
            {"StateObject", "SocketClient.current"},
        });
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace rook
