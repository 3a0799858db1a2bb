/*
 * Runs the manager's HTTP posts against a loopback server and checks what the callback, the log
 * and the tracker receive. A typical test starts a post whose callback fills an optional Answer,
 * then runs engine frames until it is filled, since the routines call back from the frame loop.
 * The handlers for the JSON and form routes keep the request in `seen`, so a test can also check
 * what was sent. The header formatting is tested on its own, without the fixture.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>

#include "net/NetworkManager.h"
#include "testing/EngineTest.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/web/WebRequestService.h"
#include "testing/WebRequestTestServer.h"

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
            // Far longer than the one-second time-outs the tests use here, so a post to this route
            // ends by timing out or by being stopped.
            res.delayMs = 5000;
            res.body = "late";
        });
        server.Start();
        manager = engine::GameObject::Create("Network")->AddComponent<NetworkManager>();
        // The tracker is static and this lambda captures the fixture, so TearDown has to replace
        // it before the fixture is destroyed.
        NetworkManager::SetTracker([this](const std::string& e, const std::string& k, const std::string& v) {
            tracked.push_back(e + "|" + k + "|" + v);
        });
    }
    void TearDown() override {
        server.Stop();
        NetworkManager::SetTracker({});
        EngineTest::TearDown();
    }

    // The callback holds a reference, so the optional must outlive the post. A second call fails
    // the test, which checks that a post calls back at most once.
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
    // Counts the failures without a response. Both log the same prefix "POST ERROR code: 0, err: "
    // and the log keeps growing, so the count must be 1 after "refused" and 2 after "time-out";
    // the 404 line is matched in more detail and occurs once.
    int n = 0;
    for (const Case& c : cases) {
        std::optional<Answer> answer;
        manager->PostJson(c.url, "{}", Into(answer), c.timeout);
        ASSERT_TRUE(Await(answer)) << c.name;
        if (!c.error.empty()) {
            EXPECT_EQ(answer->error, c.error) << c.name;
        } else {
            EXPECT_FALSE(answer->error.empty()) << c.name;
            // With response code 0 and an error text, PostJsonRoutine passes the text on without
            // the ". http error: " suffix.
            EXPECT_EQ(answer->error.find("http error"), std::string::npos) << c.name << ": " << answer->error;
        }
        EXPECT_EQ(answer->body, c.body) << c.name;
        EXPECT_EQ(CountLogged(LogType::Log, c.logged), c.name == std::string("404") ? 1 : ++n) << c.name;
        EXPECT_EQ(tracked.back(), "CheckUpdatePostFail||") << c.name;
    }
    EXPECT_EQ(tracked.size(), 3u);
    // The refused and the timed-out post have no response headers, which ToPrettyString turns into
    // "null"; the 404 did bring headers.
    EXPECT_EQ(CountLogged(LogType::Log, "header: null"), 2);
}

TEST_F(NetworkManagerPostTest, FormPostSendsOneFieldPerPiece) {
    std::optional<Answer> answer;
    // Traced through FormFields: "a=1" and "b=two" split normally, the empty piece between "&&" is
    // skipped, "c" has no "=" and gets an empty value, and "d=x=y" keeps only "x", the part
    // between its first two "=".
    manager->Post(server.Url("/form"), "a=1&b=two&&c&d=x=y", Into(answer));
    ASSERT_TRUE(Await(answer));
    EXPECT_EQ(answer->error, "");
    EXPECT_EQ(answer->body, "form ok");
    EXPECT_EQ(seen->body, "a=1&b=two&c=&d=x");
    EXPECT_EQ(seen->Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(NetworkManagerPostTest, FailingFormPostLogsAndCallsBackWithTheError) {
    std::optional<Answer> answer;
    // PostRoutine reads this member when it sets up its request, so it must be set before Post.
    manager->timeout = 1;
    manager->Post(server.Url("/slow"), "a=1", Into(answer));
    ASSERT_TRUE(Await(answer));
    EXPECT_FALSE(answer->error.empty());
    EXPECT_EQ(CountLogged(LogType::Log, "NetworkManager post err: " + server.Url("/slow") + ", " + answer->error), 1);

    std::optional<Answer> missing;
    manager->Post(server.Url("/none"), "a=1", Into(missing));
    ASSERT_TRUE(Await(missing));
    // A form post hands on the request's error as it is: no ". http error: 404" is added, unlike
    // for a JSON post, and the tracker is not called.
    EXPECT_EQ(missing->error, "HTTP/1.1 404 Not Found");
    EXPECT_TRUE(tracked.empty());
}

TEST_F(NetworkManagerPostTest, StopConnectHttpStopsTheLastFormPostSilently) {
    manager->StopConnectHttp();  // nothing running: nothing happens
    std::optional<Answer> answer;
    manager->Post(server.Url("/slow"), "a=1", Into(answer));
    // Gives the request frames in which to become active; otherwise the count of 0 after the stop
    // would prove nothing.
    RunFrames(2);
    EXPECT_EQ(engine::WebRequestService::activeCount(), 1u);
    manager->StopConnectHttp();
    EXPECT_EQ(engine::WebRequestService::activeCount(), 0u);
    // More frames after the stop, so that a callback still pending would have a chance to show up.
    RunFrames(5);
    EXPECT_FALSE(answer.has_value());
}

TEST_F(NetworkManagerPostTest, AnswersOverTheirCapAreFailedPosts) {
    // Holds stay shut until the test ends: only an answer refused at once ends in time.
    auto open = std::make_shared<std::atomic<bool>>(false);
    // With `announce` set, the response states that size and is held until `open` turns true, so
    // the announced size alone has to make the post fail. Without it, the body is sent as it is.
    auto answer = [open](std::string body, std::optional<uint64_t> announce) {
        TestHttpResponse r;
        r.body = std::move(body);
        r.announce = announce;
        if (announce) r.release = [open] { return open->load(); };
        return r;
    };
    const std::string jsonCap = "Response body larger than 1048576 bytes";
    const std::string formCap =
        "Response body larger than " + std::to_string(engine::WebRequest::kMemoryBodyCap) + " bytes";
    struct Case {
        const char* name;
        bool json;
        TestHttpResponse response;
        std::string error;
        size_t bodySize;
    };
    // The cap is inclusive: 1 << 20 bytes (1048576) pass and one more fails. A refused JSON answer
    // already has its status 200, so its text ends in ". http error: 200"; the form post reports
    // the bare error. In each refused case the callback gets an empty body.
    const Case cases[] = {
        {"json at its cap", true, answer(std::string(1 << 20, ' '), std::nullopt), "", 1 << 20},
        {"json a byte over", true, answer(std::string((1 << 20) + 1, ' '), std::nullopt),
         jsonCap + ". http error: 200", 0},
        {"json announcing a terabyte", true, answer("{}", uint64_t{1} << 40), jsonCap + ". http error: 200", 0},
        {"form announcing over the default", false, answer("ok", engine::WebRequest::kMemoryBodyCap + 1), formCap, 0},
    };
    WebRequestTestServer host;
    for (size_t i = 0; i < std::size(cases); ++i) {
        host.Handle("POST", "/" + std::to_string(i),
                    [r = cases[i].response](const TestHttpRequest&, TestHttpResponse& res) { res = r; });
    }
    host.Start();
    std::map<std::string, int> logs;  // lines logged so far, by their text
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string url = host.Url("/" + std::to_string(i));
        std::optional<Answer> got;
        if (c.json) {
            manager->PostJson(url, "{}", Into(got), 10);
        } else {
            manager->Post(url, "a=1", Into(got));
        }
        ASSERT_TRUE(Await(got)) << c.name;
        EXPECT_EQ(got->error, c.error) << c.name;
        EXPECT_EQ(got->body.size(), c.bodySize) << c.name;
        if (c.error.empty()) continue;
        const std::string logged = c.json ? "POST ERROR code: 200, err: " + jsonCap + ", header: {"
                                          : "NetworkManager post err: " + url + ", " + formCap;
        // The two refused JSON answers log the same text, so the second must find it twice; the
        // map supplies the expected 1, then 2. The form post's line holds its own URL and is
        // expected once.
        EXPECT_EQ(CountLogged(LogType::Log, logged), ++logs[logged]) << c.name;
    }
    // Two of the three failures are JSON posts; the form post's failure is not tracked.
    EXPECT_EQ(tracked.size(), 2u);
    // Lets the held responses go before `host` is destroyed at the end of the scope.
    open->store(true);
}

TEST_F(NetworkManagerPostTest, AFailedPostLogsOnlyAnExcerptOfTheHeaders) {
    WebRequestTestServer host;
    host.Handle("POST", "/noisy", [](const TestHttpRequest&, TestHttpResponse& res) {
        res.status = 500;
        // 200 values of 200 characters make over 40,000 bytes of headers, yet the log line must
        // stay under 1024.
        for (int i = 0; i < 200; ++i) res.headers.emplace_back("X-Noise-" + std::to_string(i), std::string(200, 'n'));
    });
    host.Start();
    std::optional<Answer> answer;
    manager->PostJson(host.Url("/noisy"), "{}", Into(answer), 10);
    ASSERT_TRUE(Await(answer));
    EXPECT_EQ(answer->error, "HTTP/1.1 500 Internal Server Error. http error: 500");
    int lines = 0;
    for (const std::string& line : Logged(LogType::Log)) {
        if (line.find("POST ERROR code: 500") == std::string::npos) continue;
        ++lines;
        EXPECT_LT(line.size(), 1024u);
        // The shortened header text ends in a byte count, and the URL must still follow it whole:
        // only the excerpt is cut, not the line.
        EXPECT_NE(line.find(" bytes), url: " + host.Url("/noisy")), std::string::npos) << line;
    }
    EXPECT_EQ(lines, 1);
}

TEST(NetworkManagerPrettyTest, HeadersInPrettyForm) {
    using H = engine::WebRequest::Headers;
    EXPECT_EQ(NetworkManager::ToPrettyString(nullptr), "null");
    H none;
    EXPECT_EQ(NetworkManager::ToPrettyString(&none), "{}");
    H one{{"A", "1"}};
    EXPECT_EQ(NetworkManager::ToPrettyString(&one), "{ A=1 }");
    H two{{"Server", "x"}, {"Content-Length", "0"}};
    // Each entry brings a space on both sides, hence two spaces between neighbours and one inside
    // each brace.
    EXPECT_EQ(NetworkManager::ToPrettyString(&two), "{ Server=x  Content-Length=0 }");
}

}  // namespace
}  // namespace rook
