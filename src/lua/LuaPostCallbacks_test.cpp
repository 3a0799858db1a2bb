#include "lua/LuaPostCallbacks.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>

#include "lua/bind/LuaEnv.h"
#include "testing/EngineTest.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/web/WebRequestService.h"
#include "testing/WebRequestTestServer.h"

namespace rook {
namespace {

using engine::TestHttpRequest;
using engine::TestHttpResponse;
using engine::WebRequestTestServer;

// Posts made by a script against a real HTTP server on loopback; the script's callback
// writes what it got into the global `answer`.
class LuaPostCallbacksTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        server.Handle("POST", "/form", [this](const TestHttpRequest& req, TestHttpResponse& res) {
            See(req);
            res.body = "form ok";
        });
        server.Handle("POST", "/json", [this](const TestHttpRequest& req, TestHttpResponse& res) {
            See(req);
            res.body = "{\"ok\":true}";
        });
        server.Handle("POST", "/slow", [](const TestHttpRequest&, TestHttpResponse& res) {
            res.delayMs = 200;
            res.body = "late";
        });
        server.Start();
        manager = engine::GameObject::Create("Network")->AddComponent<NetworkManager>();
        env.DoString("function record(err, body) answer = err .. '|' .. body; answers = (answers or 0) + 1 end");
    }
    void TearDown() override {
        server.Stop();
        EngineTest::TearDown();
    }
    std::string Url(const std::string& path) { return "'" + server.Url(path) + "'"; }
    std::optional<std::string> Answer() {
        lua::LuaRef a = env.Global("answer");
        return a.isNil() ? std::nullopt : std::optional<std::string>(a.As<std::string>());
    }
    bool AwaitAnswer() {
        return WebRequestTestServer::RunFramesUntil([this] { return Answer().has_value(); });
    }
    // Until every transfer has ended and its routine has seen it.
    static void Drain() {
        WebRequestTestServer::RunFramesUntil([] { return engine::WebRequestService::activeCount() == 0; });
        RunFrames(3);
    }

    // The server's threads write, the test reads.
    void See(const TestHttpRequest& req) {
        std::lock_guard<std::mutex> g(seenLock);
        seen = req;
    }
    std::optional<TestHttpRequest> Seen() {
        std::lock_guard<std::mutex> g(seenLock);
        return seen;
    }

    WebRequestTestServer server;
    lua::LuaEnv env;
    std::shared_ptr<NetworkManager> manager;
    std::mutex seenLock;
    std::optional<TestHttpRequest> seen;
};

TEST_F(LuaPostCallbacksTest, FormPostCallsTheScriptBackOnceWithTheBody) {
    env.DoString("NetworkManager.Instance:Post(" + Url("/form") + ", 'a=1&b=2', record)");
    EXPECT_EQ(LuaPostCallbacks::Count(), 1u);
    ASSERT_TRUE(AwaitAnswer());
    EXPECT_EQ(*Answer(), "|form ok");
    ASSERT_TRUE(Seen().has_value());
    EXPECT_EQ(Seen()->body, "a=1&b=2");
    Drain();
    EXPECT_EQ(env.Global("answers").As<int>(), 1);
    EXPECT_EQ(LuaPostCallbacks::Count(), 0u);
}

TEST_F(LuaPostCallbacksTest, JsonPostTakesTheDefaultTimeoutAndReportsHttpErrors) {
    env.DoString("NetworkManager.Instance:PostJson(" + Url("/json") + ", '{\"v\":1}', record)");
    ASSERT_TRUE(AwaitAnswer());
    EXPECT_EQ(*Answer(), "|{\"ok\":true}");
    EXPECT_EQ(Seen()->Header("Content-Type"), "application/json;charset=utf-8");

    env.DoString("answer = nil; NetworkManager.Instance:PostJson(" + Url("/missing") + ", '', record, 3)");
    ASSERT_TRUE(AwaitAnswer());
    EXPECT_NE(Answer()->find("http error: 404"), std::string::npos) << *Answer();
}

TEST_F(LuaPostCallbacksTest, DisposeLuaTableDropsTheWaitingCallbacks) {
    env.DoString("NetworkManager.Instance:Post(" + Url("/slow") + ", '', record)");
    env.DoString("NetworkManager.Instance:PostJson(" + Url("/slow") + ", '', record)");
    EXPECT_EQ(LuaPostCallbacks::Count(), 2u);
    env.DoString("NetworkManager.DisposeLuaTable()");
    EXPECT_EQ(LuaPostCallbacks::Count(), 0u);
    Drain();
    EXPECT_FALSE(Answer().has_value());
}

TEST_F(LuaPostCallbacksTest, StoppedFormPostReleasesItsCallback) {
    env.DoString("NetworkManager.Instance:Post(" + Url("/slow") + ", '', record)");
    env.DoString("NetworkManager.Instance:StopConnectHttp()");
    EXPECT_EQ(LuaPostCallbacks::Count(), 0u);
    Drain();
    EXPECT_FALSE(Answer().has_value());
}

TEST_F(LuaPostCallbacksTest, ACallbackThatIsNoFunctionIsRefused) {
    auto results = env.DoString("return pcall(NetworkManager.Instance.Post, NetworkManager.Instance, " + Url("/form") +
                                ", '', 'record')");
    EXPECT_FALSE(results[0].As<bool>());
    EXPECT_NE(results[1].As<std::string>().find("not a function"), std::string::npos);
    // nil: the post runs and answers nobody.
    env.DoString("NetworkManager.Instance:Post(" + Url("/form") + ", 'a=1', nil)");
    ASSERT_TRUE(WebRequestTestServer::RunFramesUntil([this] { return Seen().has_value(); }));
    Drain();
    EXPECT_FALSE(Answer().has_value());
}

TEST_F(LuaPostCallbacksTest, ScriptsSeeTheManagersOtherMembers) {
    auto r = env.DoString(R"(
local m = NetworkManager.Instance
m.timeout = 9
return m.timeout, m.socketClient:IsConnected(), NetworkManager.ToPrettyString(nil),
       NetworkManager.ToPrettyString({ b = '2', a = '1' }), NetworkManager.HaveNetwork()
)");
    EXPECT_EQ(manager->timeout, 9);
    EXPECT_FALSE(r[1].As<bool>());
    EXPECT_EQ(r[2].As<std::string>(), "null");
    EXPECT_EQ(r[3].As<std::string>(), "{ a=1  b=2 }");
    EXPECT_TRUE(r[4].As<bool>());
}

}  // namespace
}  // namespace rook
