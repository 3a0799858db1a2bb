#include <gtest/gtest.h>

#include <optional>

#include "net/NetworkManager.h"
#include "platform/engine/EngineTest.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/WebRequestService.h"
#include "platform/engine/WebRequestTestServer.h"

namespace rook {
namespace {

using engine::LogType;
using engine::TestHttpRequest;
using engine::TestHttpResponse;
using engine::WebRequestTestServer;

struct Answer {
    std::string error;
    std::string body;
};

// The manager against a real HTTP server on loopback.
class NetworkManagerPostTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        server.Handle("POST", "/auth/checkupdate", [this](const TestHttpRequest& req, TestHttpResponse& res) {
            seen = req;
            res.headers = {{"Content-Type", "application/json"}};
            res.body = "{\"ok\":true}";
        });
        server.Handle("POST", "/form", [this](const TestHttpRequest& req, TestHttpResponse& res) {
            seen = req;
            res.body = "form ok";
        });
        server.Handle("POST", "/slow", [](const TestHttpRequest&, TestHttpResponse& res) {
            res.delayMs = 5000;
            res.body = "late";
        });
        server.Start();
        manager = engine::GameObject::Create("Network")->AddComponent<NetworkManager>();
        NetworkManager::SetTracker([this](const std::string& e, const std::string& k, const std::string& v) {
            tracked.push_back(e + "|" + k + "|" + v);
        });
    }
    void TearDown() override {
        server.Stop();
        NetworkManager::SetTracker({});
        EngineTest::TearDown();
    }

    NetworkManager::Callback Into(std::optional<Answer>& answer) {
        return [&answer](const std::string& error, const std::string& body) {
            EXPECT_FALSE(answer.has_value()) << "called twice";
            answer = Answer{error, body};
        };
    }
    bool Await(std::optional<Answer>& answer) {
        return WebRequestTestServer::RunFramesUntil([&] { return answer.has_value(); });
    }
    std::string Closed() {
        return "http://127.0.0.1:" + std::to_string(WebRequestTestServer::ClosedPort()) + "/auth/checkupdate";
    }

    WebRequestTestServer server;
    std::shared_ptr<NetworkManager> manager;
    std::optional<TestHttpRequest> seen;
    std::vector<std::string> tracked;
};

TEST_F(NetworkManagerPostTest, JsonPostSucceedsWithEmptyErrorAndTheBody) {
    std::optional<Answer> answer;
    manager->PostJson(server.Url("/auth/checkupdate"), "{\"version\":\"1.0.0\"}", Into(answer), 4);
    ASSERT_TRUE(Await(answer));
    EXPECT_EQ(answer->error, "");
    EXPECT_EQ(answer->body, "{\"ok\":true}");
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->Header("Content-Type"), "application/json;charset=utf-8");
    EXPECT_EQ(seen->body, "{\"version\":\"1.0.0\"}");
    EXPECT_TRUE(tracked.empty());
}

TEST_F(NetworkManagerPostTest, EmptyJsonSendsTheHeaderButNoBody) {
    std::optional<Answer> answer;
    manager->PostJson(server.Url("/auth/checkupdate"), "", Into(answer));
    ASSERT_TRUE(Await(answer));
    EXPECT_EQ(answer->error, "");
    EXPECT_EQ(seen->Header("Content-Type"), "application/json;charset=utf-8");
    EXPECT_EQ(seen->body, "");
    EXPECT_EQ(seen->Header("Content-Length"), "0");
}

TEST_F(NetworkManagerPostTest, FailingJsonPostsComposeTheirErrorTextAndAreTracked) {
    struct Case {
        const char* name;
        std::string url;
        int timeout;
        std::string error;  // exact, or empty: only "no http error part"
        std::string body;
        std::string logged;
    };
    const Case cases[] = {
        {"404", server.Url("/nothing/here"), 5, "HTTP/1.1 404 Not Found. http error: 404", "",
         "POST ERROR code: 404, err: HTTP/1.1 404 Not Found, header: { Content-Length=0  Connection=close }, url: "},
        {"refused", Closed(), 5, "", "", "POST ERROR code: 0, err: "},
        {"time-out", server.Url("/slow"), 1, "", "", "POST ERROR code: 0, err: "},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::optional<Answer> answer;
        manager->PostJson(c.url, "{}", Into(answer), c.timeout);
        ASSERT_TRUE(Await(answer)) << c.name;
        if (!c.error.empty()) {
            EXPECT_EQ(answer->error, c.error) << c.name;
        } else {
            EXPECT_FALSE(answer->error.empty()) << c.name;
            EXPECT_EQ(answer->error.find("http error"), std::string::npos) << c.name << ": " << answer->error;
        }
        EXPECT_EQ(answer->body, c.body) << c.name;
        EXPECT_EQ(CountLogged(LogType::Log, c.logged), c.name == std::string("404") ? 1 : ++n) << c.name;
        EXPECT_EQ(tracked.back(), "CheckUpdatePostFail||") << c.name;
    }
    EXPECT_EQ(tracked.size(), 3u);
    EXPECT_EQ(CountLogged(LogType::Log, "header: null"), 2);
}

TEST_F(NetworkManagerPostTest, FormPostSendsOneFieldPerPiece) {
    std::optional<Answer> answer;
    manager->Post(server.Url("/form"), "a=1&b=two&&c&d=x=y", Into(answer));
    ASSERT_TRUE(Await(answer));
    EXPECT_EQ(answer->error, "");
    EXPECT_EQ(answer->body, "form ok");
    EXPECT_EQ(seen->body, "a=1&b=two&c=&d=x");
    EXPECT_EQ(seen->Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(NetworkManagerPostTest, FailingFormPostLogsAndCallsBackWithTheError) {
    std::optional<Answer> answer;
    manager->timeout = 1;
    manager->Post(server.Url("/slow"), "a=1", Into(answer));
    ASSERT_TRUE(Await(answer));
    EXPECT_FALSE(answer->error.empty());
    EXPECT_EQ(CountLogged(LogType::Log, "NetworkManager post err: " + server.Url("/slow") + ", " + answer->error), 1);

    std::optional<Answer> missing;
    manager->Post(server.Url("/none"), "a=1", Into(missing));
    ASSERT_TRUE(Await(missing));
    EXPECT_EQ(missing->error, "HTTP/1.1 404 Not Found");
    EXPECT_TRUE(tracked.empty());
}

TEST_F(NetworkManagerPostTest, StopConnectHttpStopsTheLastFormPostSilently) {
    manager->StopConnectHttp();  // nothing running: nothing happens
    std::optional<Answer> answer;
    manager->Post(server.Url("/slow"), "a=1", Into(answer));
    RunFrames(2);
    EXPECT_EQ(engine::WebRequestService::activeCount(), 1u);
    manager->StopConnectHttp();
    EXPECT_EQ(engine::WebRequestService::activeCount(), 0u);
    RunFrames(5);
    EXPECT_FALSE(answer.has_value());
}

TEST(NetworkManagerPrettyTest, HeadersInPrettyForm) {
    using H = engine::WebRequest::Headers;
    EXPECT_EQ(NetworkManager::ToPrettyString(nullptr), "null");
    H none;
    EXPECT_EQ(NetworkManager::ToPrettyString(&none), "{}");
    H one{{"A", "1"}};
    EXPECT_EQ(NetworkManager::ToPrettyString(&one), "{ A=1 }");
    H two{{"Server", "x"}, {"Content-Length", "0"}};
    EXPECT_EQ(NetworkManager::ToPrettyString(&two), "{ Server=x  Content-Length=0 }");
}

}  // namespace
}  // namespace rook
