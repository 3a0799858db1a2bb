#include "lua/LuaSocketHandler.h"

#include <gtest/gtest.h>

#include "testing/LuaTest.h"
#include "testing/FrameTest.h"
#include "testing/LoopbackPeer.h"
#include "platform/engine/time/Engine.h"
#include "platform/engine/scene/GameObject.h"

namespace rook {
namespace {

using test::WaitFor;

// A socket module that writes every call into the global `calls`, checking that it is
// called as a method of itself. `failOn` names a message whose delivery raises.
constexpr const char* kNetwork = R"(
calls = {}
local M = {}
local function check(self) assert(self == M, 'the module is not the first argument') end
function M.OnConnect(self) check(self); calls[#calls + 1] = 'OnConnect' end
function M.OnDisconnect(self) check(self); calls[#calls + 1] = 'OnDisconnect' end
function M.OnSocket(self, packetId, msgName, reqId, data)
    check(self)
    assert(math.type(packetId) == 'integer' and math.type(reqId) == 'integer')
    calls[#calls + 1] = string.format('OnSocket %d %s %d %q', packetId, msgName, reqId, data)
    if msgName == failOn then error('cannot handle ' .. msgName) end
end
return M
)";

class LuaSocketHandlerTest : public testing::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        Env();  // the first environment installs the module import
        manager = engine::GameObject::Create("Network")->AddComponent<NetworkManager>();
    }
    void TearDown() override {
        SocketClient::Shutdown();
        NetworkManager::CleanNetEvents();
        LuaTest::TearDown();
    }
    std::string Calls() { return Env().DoString("return table.concat(calls, ' | ')")[0].As<std::string>(); }
    // Binds the module the way scripts do, against a connection nobody accepts at once.
    void ConnectFromLua(int port) {
        Env().DoString("NetworkManager.Instance:ConnectServer('127.0.0.1', " + std::to_string(port) + ")");
    }

    std::shared_ptr<NetworkManager> manager;
};

TEST_F(LuaSocketHandlerTest, LoopbackTrafficReachesTheModuleConnectFirstThenMessagesInOrder) {
    Script("net/network.lua", kNetwork);
    test::LoopbackPeer peer;
    ConnectFromLua(peer.port());
    ASSERT_TRUE(peer.Accept());
    peer.Send(test::Frame(7, {Message{7, "a", 1, std::string("x\0y", 3)}, Message{7, "b", 2, ""}, Message{7, "c", 3, "z"}}));
    ASSERT_TRUE(WaitFor([] { return NetworkManager::mEvents.Count() == 3 && NetworkManager::mConnEvents.Count() == 1; }));
    engine::Engine::Frame();
    EXPECT_EQ(Calls(), "OnConnect | OnSocket 7 a 1 \"x\\0y\" | OnSocket 7 b 2 \"\" | OnSocket 7 c 3 \"z\"");
}

TEST_F(LuaSocketHandlerTest, QueuedEventsOfOneFrameComeConnectionEventsFirst) {
    Script("net/network.lua", kNetwork);
    manager->Bind(LuaSocketHandler::FromModule(LuaModule::Instance().Import("Net/Network")));
    NetworkManager::AddEvent(1, "first", 10, "d");
    NetworkManager::AddConnEvent(ConnEvent::Connected);
    NetworkManager::AddConnEvent(ConnEvent::Disconnected);
    NetworkManager::AddConnEvent(static_cast<ConnEvent>(9));
    NetworkManager::AddEvent(2, "second", 11, "");
    engine::Engine::Frame();
    EXPECT_EQ(Calls(), "OnConnect | OnDisconnect | OnSocket 1 first 10 \"d\" | OnSocket 2 second 11 \"\"");
}

TEST_F(LuaSocketHandlerTest, AbsentFunctionsDropTheirEventsAndTheOthersStillArrive) {
    Script("net/network.lua", R"(
calls = {}
return { OnDisconnect = 'not a function', OnSocket = function(self, p, name) calls[#calls + 1] = name end }
)");
    manager->Bind(LuaSocketHandler::FromModule(LuaModule::Instance().Import("Net/Network")));
    NetworkManager::AddConnEvent(ConnEvent::Connected);
    NetworkManager::AddConnEvent(ConnEvent::Disconnected);
    NetworkManager::AddEvent(1, "m", 1, "");
    engine::Engine::Frame();
    EXPECT_EQ(Calls(), "m");
    EXPECT_EQ(NetworkManager::mConnEvents.Count(), 0u);
}

TEST_F(LuaSocketHandlerTest, ALuaErrorIsReportedAndTheRestFollowsNextFrame) {
    Script("net/network.lua", kNetwork);
    Env().DoString("failOn = 'bad'");
    manager->Bind(LuaSocketHandler::FromModule(LuaModule::Instance().Import("Net/Network")));
    NetworkManager::AddEvent(1, "ok", 1, "");
    NetworkManager::AddEvent(1, "bad", 2, "");
    NetworkManager::AddEvent(1, "later", 3, "");
    engine::Engine::Frame();
    EXPECT_EQ(Calls(), "OnSocket 1 ok 1 \"\" | OnSocket 1 bad 2 \"\"");
    EXPECT_TRUE(Logged("cannot handle bad"));
    EXPECT_TRUE(Logged("net/network.lua:"));  // the script's line is named
    engine::Engine::Frame();
    EXPECT_EQ(Calls(), "OnSocket 1 ok 1 \"\" | OnSocket 1 bad 2 \"\" | OnSocket 1 later 3 \"\"");
}

TEST_F(LuaSocketHandlerTest, DisposeLuaTableStopsDeliveryWithoutCallingLua) {
    Script("net/network.lua", kNetwork);
    manager->Bind(LuaSocketHandler::FromModule(LuaModule::Instance().Import("Net/Network")));
    Env().DoString("NetworkManager.DisposeLuaTable()");
    EXPECT_FALSE(manager->bound());
    NetworkManager::AddConnEvent(ConnEvent::Connected);
    NetworkManager::AddEvent(1, "waits", 1, "");
    engine::Engine::Frame();
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(NetworkManager::mEvents.Count(), 1u);
}

TEST_F(LuaSocketHandlerTest, TheManagerIsTheOnlyHolderOfTheHandler) {
    Script("net/network.lua", kNetwork);
    std::weak_ptr<LuaSocketHandler> held;
    {
        auto handler = LuaSocketHandler::FromModule(LuaModule::Instance().Import("Net/Network"));
        held = handler;
        manager->Bind(handler);
    }
    NetworkManager::DisposeLuaTable();
    EXPECT_TRUE(held.expired());
}

TEST_F(LuaSocketHandlerTest, ConnectFailsInLuaWhenTheModuleIsNoTable) {
    struct Case {
        const char* script;
        const char* error;
    };
    for (const Case& c : {Case{"return 42", "is not a table"}, Case{"return nil", "is not a table"}}) {
        SCOPED_TRACE(c.script);
        LuaModule::Instance().ClearAllCache();
        Script("net/network.lua", c.script);
        auto results = Env().DoString(
            "local ok, why = pcall(NetworkManager.Instance.ConnectServer, NetworkManager.Instance, '127.0.0.1', 1)"
            " return ok, tostring(why)");
        EXPECT_FALSE(results[0].As<bool>());
        EXPECT_NE(results[1].As<std::string>().find(c.error), std::string::npos) << results[1].As<std::string>();
        EXPECT_EQ(SocketClient::current(), nullptr);
        EXPECT_FALSE(manager->bound());
    }
}

}  // namespace
}  // namespace rook
