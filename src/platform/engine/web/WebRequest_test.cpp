#include "platform/engine/web/WebRequest.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/engine/scene/Behaviour.h"
#include "testing/EngineTest.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Time.h"
#include "platform/engine/web/WebRequestService.h"
#include "testing/WebRequestTestServer.h"

namespace rook::engine {
namespace {

namespace fs = std::filesystem;
using Result = WebRequest::Result;

class Host : public Behaviour {
    ROOK_COMPONENT(Host)
};

// Outside the frame loop: polls until the request ends.
void Finish(const std::shared_ptr<WebRequest>& request) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!request->isDone() && std::chrono::steady_clock::now() < giveUp) WebRequestService::Poll(10);
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class WebRequestTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir = fs::temp_directory_path() / ("rook-webrequest-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        using Req = TestHttpRequest;
        using Res = TestHttpResponse;
        server.Handle("GET", "/hello", [](const Req&, Res& res) {
            res.headers = {{"X-First", "1"}, {"X-Second", "2"}, {"Content-Type", "text/plain"}};
            res.body = "hi";
        });
        server.Handle("POST", "/echo", [](const Req& req, Res& res) {
            res.headers = {{"X-Content-Type", req.Header("Content-Type")},
                           {"X-Custom", req.Header("X-Custom")},
                           {"X-Length", req.Header("Content-Length")}};
            res.body = req.body;
        });
        server.Handle("GET", "/missing", [](const Req&, Res& res) {
            res.status = 404;
            res.body = "no such thing";
        });
        server.Handle("GET", "/redirect", [](const Req&, Res& res) {
            res.status = 302;
            res.headers = {{"Location", "/hello"}};
        });
        server.Handle("GET", "/slow", [](const Req&, Res& res) {
            res.delayMs = 5000;
            res.body = "late";
        });
        // A chain of redirects: /hop/N answers 302 to /hop/N-1, /hop/0 with "end".
        for (int hop = 0; hop <= WebRequest::kMaxRedirects + 1; ++hop) {
            server.Handle("GET", "/hop/" + std::to_string(hop), [hop](const Req&, Res& res) {
                if (hop == 0) {
                    res.body = "end";
                    return;
                }
                res.status = 302;
                res.headers = {{"Location", "/hop/" + std::to_string(hop - 1)}};
            });
        }
        server.Handle("GET", "/to-absolute", [this](const Req&, Res& res) {
            res.status = 302;
            res.headers = {{"Location", server.Url("/hello")}};
        });
        server.Handle("GET", "/to-ftp", [](const Req&, Res& res) {
            res.status = 302;
            res.headers = {{"Location", "ftp://127.0.0.1/file"}};
        });
        server.Handle("GET", "/big", [this](const Req&, Res& res) {
            res.body = big;
            res.chunkSize = 64 * 1024;
            res.chunkDelayMs = 2;
        });
        for (int i = 0; i < 1 << 20; ++i) big += static_cast<char>('a' + i % 26);
        server.Start();
    }
    void TearDown() override {
        server.Stop();
        fs::remove_all(dir);
        EngineTest::TearDown();
    }

    std::string big;
    fs::path dir;
    WebRequestTestServer server;
};

TEST_F(WebRequestTest, GetCollectsBodyAndHeadersInOrder) {
    auto request = WebRequest::Get(server.Url("/hello"));
    request->SendWebRequest();
    Finish(request);
    EXPECT_EQ(request->result(), Result::Success);
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->text(), "hi");
    EXPECT_EQ(request->GetResponseHeader("x-first"), "1");
    EXPECT_EQ(request->downloadProgress(), 1.0f);
    const WebRequest::Headers* headers = request->GetResponseHeaders();
    ASSERT_NE(headers, nullptr);
    auto first = std::find_if(headers->begin(), headers->end(), [](auto& h) { return h.first == "X-First"; });
    auto second = std::find_if(headers->begin(), headers->end(), [](auto& h) { return h.first == "X-Second"; });
    ASSERT_NE(first, headers->end());
    EXPECT_LT(first - headers->begin(), second - headers->begin());
}

TEST_F(WebRequestTest, RedirectsAreFollowedAndKeepOnlyTheLastHeaders) {
    auto request = WebRequest::Get(server.Url("/redirect"));
    request->SendWebRequest();
    Finish(request);
    EXPECT_EQ(request->result(), Result::Success);
    EXPECT_EQ(request->text(), "hi");
    EXPECT_EQ(request->GetResponseHeader("Location"), "");
}

TEST_F(WebRequestTest, RedirectsStayOnHttpAndEndAfterTheLimit) {
    struct Case {
        std::string path;
        Result result;
        std::string part;  // of the body on success, of the error otherwise
    };
    const Case cases[] = {
        {"/hop/" + std::to_string(WebRequest::kMaxRedirects), Result::Success, "end"},
        {"/hop/" + std::to_string(WebRequest::kMaxRedirects + 1), Result::ConnectionError, "redirects"},
        {"/to-absolute", Result::Success, "hi"},
        {"/to-ftp", Result::ConnectionError, "ftp"},
    };
    for (const Case& c : cases) {
        auto request = WebRequest::Get(server.Url(c.path));
        request->SendWebRequest();
        Finish(request);
        EXPECT_EQ(request->result(), c.result) << c.path << ": " << request->error();
        const std::string& seen = c.result == Result::Success ? request->text() : request->error();
        EXPECT_NE(seen.find(c.part), std::string::npos) << c.path << ": " << seen;
    }
}

TEST(WebRequestRedirectTest, AnHttpsUrlIsOnlyEverRedirectedToHttps) {
    struct Case {
        const char* url;
        std::string protocols;
    };
    const Case cases[] = {
        {"https://example.com/list", "https"},
        {"HTTPS://example.com/list", "https"},
        {"http://example.com/list", "http,https"},
        {"Http://example.com/list", "http,https"},
        {"example.com/list", "http,https"},  // read as http, as curl guesses it
        {"ftp://example.com/list", "https"},
        {"", "https"},
        {"https//broken", "http,https"},  // a host named "https", reached over http
    };
    for (const Case& c : cases) EXPECT_EQ(WebRequest::RedirectProtocols(c.url), c.protocols) << c.url;
}

TEST_F(WebRequestTest, PostSendsBodyAndHeaders) {
    struct Case {
        std::string body;
        std::string length;
    };
    for (const Case& c : {Case{"{\"a\":1}", "7"}, Case{"", "0"}, Case{std::string(5000, 'x'), "5000"}}) {
        auto request = WebRequest::Post(server.Url("/echo"), c.body);
        request->SetRequestHeader("Content-Type", "application/json");
        request->SetRequestHeader("X-Custom", "first");
        request->SetRequestHeader("x-custom", "second");
        request->SendWebRequest();
        Finish(request);
        ASSERT_EQ(request->result(), Result::Success) << request->error();
        EXPECT_EQ(request->text(), c.body);
        EXPECT_EQ(request->GetResponseHeader("X-Content-Type"), "application/json");
        EXPECT_EQ(request->GetResponseHeader("X-Custom"), "second");
        EXPECT_EQ(request->GetResponseHeader("X-Length"), c.length);
    }
}

TEST_F(WebRequestTest, PostFormEncodesFields) {
    auto request = WebRequest::PostForm(server.Url("/echo"), {{"name", "a b&c"}, {"k=", "1/2"}});
    request->SendWebRequest();
    Finish(request);
    EXPECT_EQ(request->text(), "name=a+b%26c&k%3D=1%2F2");
    EXPECT_EQ(request->GetResponseHeader("X-Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(WebRequestTest, FailuresHaveTheirKindCodeAndReason) {
    struct Case {
        std::string name;
        std::string url;
        int timeout;
        Result result;
        long code;
        std::string errorPart;
    };
    const Case cases[] = {
        {"404", server.Url("/missing"), 0, Result::ProtocolError, 404, "HTTP/1.1 404 Not Found"},
        {"refused", "http://127.0.0.1:" + std::to_string(WebRequestTestServer::ClosedPort()) + "/", 0,
         Result::ConnectionError, 0, "onnect"},
        {"time-out", server.Url("/slow"), 1, Result::ConnectionError, 0, "timed out"},
        {"unresolvable", "http://no-such-host.invalid/", 5, Result::ConnectionError, 0, "resolve"},
        {"not http", "ftp://127.0.0.1/", 0, Result::ConnectionError, 0, "rotocol"},
    };
    for (const Case& c : cases) {
        auto request = WebRequest::Get(c.url);
        request->SetTimeout(c.timeout);
        request->SendWebRequest();
        Finish(request);
        EXPECT_EQ(request->result(), c.result) << c.name;
        EXPECT_EQ(request->responseCode(), c.code) << c.name;
        EXPECT_NE(request->error().find(c.errorPart), std::string::npos) << c.name << ": " << request->error();
    }
}

TEST_F(WebRequestTest, ErrorBodyOfAProtocolErrorIsKept) {
    auto request = WebRequest::Get(server.Url("/missing"));
    request->SendWebRequest();
    Finish(request);
    EXPECT_EQ(request->text(), "no such thing");
}

TEST_F(WebRequestTest, DownloadStreamsToFileWithRisingProgress) {
    fs::path target = dir / "sub" / "folder" / "big.bin";
    auto request = WebRequest::Get(server.Url("/big"));
    request->SetDownloadFile(target.string());
    request->SendWebRequest();
    std::vector<float> seen;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!request->isDone() && std::chrono::steady_clock::now() < giveUp) {
        seen.push_back(request->downloadProgress());
        WebRequestService::Poll(10);
    }
    ASSERT_EQ(request->result(), Result::Success) << request->error();
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(request->downloadProgress(), 1.0f);
    EXPECT_EQ(request->downloadedBytes(), big.size());
    EXPECT_EQ(request->text(), "");
    EXPECT_EQ(ReadAll(target), big);
}

// The body observer sees exactly the bytes stored, in order; the done observer is told once,
// with the result, when the download file already holds the whole body.
TEST_F(WebRequestTest, ObserversSeeTheStoredBodyAndTheEnd) {
    const struct {
        const char* path;
        bool toFile;
        Result result;
    } cases[] = {
        {"/big", true, Result::Success},
        {"/hello", false, Result::Success},
        {"/missing", true, Result::ProtocolError},
    };
    int i = 0;
    for (const auto& c : cases) {
        const fs::path target = dir / ("observed" + std::to_string(i++));
        auto request = WebRequest::Get(server.Url(c.path));
        if (c.toFile) request->SetDownloadFile(target.string());
        std::string seen;
        std::vector<Result> ends;
        std::string fileAtEnd;
        request->SetBodyObserver([&seen](std::string_view block) { seen.append(block); });
        request->SetDoneObserver([&, toFile = c.toFile](Result result) {
            ends.push_back(result);
            if (toFile) fileAtEnd = ReadAll(target);
        });
        request->SendWebRequest();
        Finish(request);
        ASSERT_EQ(request->result(), c.result) << c.path;
        EXPECT_EQ(ends, std::vector<Result>{c.result}) << c.path;
        const std::string stored = c.toFile ? ReadAll(target) : request->text();
        EXPECT_FALSE(stored.empty()) << c.path;
        EXPECT_EQ(seen, stored) << c.path;
        if (c.toFile) {
            EXPECT_EQ(fileAtEnd, stored) << c.path;
        }
    }
}

// Answers that send or announce more than the request's cap, against a server of their own.
TEST_F(WebRequestTest, ABodyOverItsCapIsRefusedAtOnce) {
    enum class Cap { Default, Bytes16, Zero, Empty };
    const std::string over = "Response body larger than 16 bytes";
    const std::string memoryOver =
        "Response body larger than " + std::to_string(WebRequest::kMemoryBodyCap) + " bytes";
    // Holds stay shut until the test ends: a request that is not refused at once never ends.
    auto open = std::make_shared<std::atomic<bool>>(false);
    auto held = [open](std::string body, size_t at) {
        TestHttpResponse r;
        r.body = std::move(body);
        r.holdAt = at;
        r.release = [open] { return open->load(); };
        return r;
    };
    auto ok = [](std::string body) {
        TestHttpResponse r;
        r.body = std::move(body);
        return r;
    };
    // Promises more than the default cap, sends ten bytes and hangs up.
    TestHttpResponse promise = ok(std::string(10, 'p'));
    promise.announce = WebRequest::kMemoryBodyCap + 1;
    TestHttpResponse unannounced = ok(std::string(17, 'u'));
    unannounced.omitLength = true;
    TestHttpResponse lie = held("x", 0);
    lie.announce = uint64_t{1} << 40;
    TestHttpResponse flood = held(std::string(1 << 20, 'f'), 64 * 1024);
    flood.omitLength = true;
    TestHttpResponse errorPage = ok(std::string(17, 'e'));
    errorPage.status = 404;
    TestHttpResponse redirect;
    redirect.status = 302;
    redirect.headers = {{"Location", "/hello"}};
    redirect.announce = uint64_t{1} << 40;
    struct Case {
        const char* name;
        TestHttpResponse answer;
        Cap cap;
        bool toFile;
        Result result;
        std::string error;  // exact, or a part of it for a connection error
    };
    const Case cases[] = {
        {"exactly the cap", ok(std::string(16, 'a')), Cap::Bytes16, false, Result::Success, ""},
        {"one byte over, announced", ok(std::string(17, 'a')), Cap::Bytes16, false, Result::DataProcessingError, over},
        {"one byte over, unannounced", unannounced, Cap::Bytes16, false, Result::DataProcessingError, over},
        {"one byte over, into a file", ok(std::string(17, 'a')), Cap::Bytes16, true, Result::DataProcessingError, over},
        {"an error page over the cap", errorPage, Cap::Bytes16, false, Result::DataProcessingError, over},
        {"a terabyte announced, nothing sent", lie, Cap::Bytes16, false, Result::DataProcessingError, over},
        {"a flood past the cap, then a hold", flood, Cap::Bytes16, true, Result::DataProcessingError, over},
        {"a redirect's own length is not the body's", redirect, Cap::Bytes16, false, Result::Success, ""},
        {"memory has a cap by default", promise, Cap::Default, false, Result::DataProcessingError, memoryOver},
        {"a file has none by default", promise, Cap::Default, true, Result::ConnectionError, "transfer closed"},
        {"a cap of 0 is none", promise, Cap::Zero, false, Result::ConnectionError, "transfer closed"},
        {"an empty body, required", ok(""), Cap::Empty, false, Result::Success, ""},
        {"one byte, where none may come", ok("x"), Cap::Empty, true, Result::DataProcessingError,
         "Response body larger than 0 bytes"},
    };
    WebRequestTestServer host;
    for (size_t i = 0; i < std::size(cases); ++i) {
        host.Handle("GET", "/case/" + std::to_string(i),
                    [answer = cases[i].answer](const TestHttpRequest&, TestHttpResponse& res) { res = answer; });
    }
    host.Handle("GET", "/hello", [](const TestHttpRequest&, TestHttpResponse& res) { res.body = "hi"; });
    host.Start();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto request = WebRequest::Get(host.Url("/case/" + std::to_string(i)));
        if (c.toFile) request->SetDownloadFile((dir / ("case" + std::to_string(i))).string());
        if (c.cap == Cap::Bytes16) request->SetMaxBodyBytes(16);
        if (c.cap == Cap::Zero) request->SetMaxBodyBytes(0);
        if (c.cap == Cap::Empty) request->RequireEmptyBody();
        request->SendWebRequest();
        Finish(request);
        ASSERT_TRUE(request->isDone()) << c.name;
        EXPECT_EQ(request->result(), c.result) << c.name << ": " << request->error();
        if (c.result == Result::ConnectionError) {
            EXPECT_NE(request->error().find(c.error), std::string::npos) << c.name << ": " << request->error();
        } else {
            EXPECT_EQ(request->error(), c.error) << c.name;
        }
        if (c.result == Result::DataProcessingError) {
            // Nothing of a refused body is kept in memory, and no more than the cap was taken.
            EXPECT_EQ(request->text(), "") << c.name;
            EXPECT_LE(request->downloadedBytes(), c.cap == Cap::Bytes16 ? 16u : 0u) << c.name;
        }
    }
    open->store(true);
}

TEST_F(WebRequestTest, HeadersPastTheirCapAreRefused) {
    WebRequestTestServer host;
    host.Handle("GET", "/headers", [](const TestHttpRequest&, TestHttpResponse& res) {
        const std::string filler(1000, 'h');
        for (uint64_t i = 0; i * 1000 <= WebRequest::kMaxHeaderBytes; ++i) {
            res.headers.emplace_back("X-Filler-" + std::to_string(i), filler);
        }
        res.body = "never read";
    });
    host.Start();
    auto request = WebRequest::Get(host.Url("/headers"));
    request->SendWebRequest();
    Finish(request);
    EXPECT_EQ(request->result(), Result::DataProcessingError);
    EXPECT_EQ(request->error(),
              "Response headers larger than " + std::to_string(WebRequest::kMaxHeaderBytes) + " bytes");
    EXPECT_EQ(request->text(), "");
}

TEST_F(WebRequestTest, ATransferBelowItsMinimumRateIsAConnectionError) {
    // About 1000 bytes a second for two seconds.
    WebRequestTestServer host;
    host.Handle("GET", "/trickle", [](const TestHttpRequest&, TestHttpResponse& res) {
        res.body = std::string(2000, 't');
        res.chunkSize = 100;
        res.chunkDelayMs = 100;
    });
    host.Start();
    struct Case {
        uint64_t rate;
        Result result;
    };
    for (const Case& c : {Case{100 * 1000, Result::ConnectionError}, Case{10, Result::Success}}) {
        auto request = WebRequest::Get(host.Url("/trickle"));
        request->SetMinimumRate(c.rate, 1);
        request->SendWebRequest();
        Finish(request);
        EXPECT_EQ(request->result(), c.result) << c.rate << ": " << request->error();
        if (c.result == Result::ConnectionError) {
            EXPECT_NE(request->error().find("too slow"), std::string::npos) << request->error();
        } else {
            EXPECT_EQ(request->text(), std::string(2000, 't'));
        }
    }
}

TEST_F(WebRequestTest, UnwritableDownloadIsADataProcessingError) {
    std::ofstream(dir / "plain").put('x');
    auto request = WebRequest::Get(server.Url("/hello"));
    request->SetDownloadFile((dir / "plain" / "inside.txt").string());
    request->SendWebRequest();
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), Result::DataProcessingError);
    EXPECT_NE(request->error().find("inside.txt"), std::string::npos);
}

TEST_F(WebRequestTest, DroppingOrAbortingARunningRequestEndsItsTransfer) {
    auto dropped = WebRequest::Get(server.Url("/slow"));
    dropped->SendWebRequest();
    auto aborted = WebRequest::Get(server.Url("/slow"));
    aborted->SendWebRequest();
    EXPECT_EQ(WebRequestService::activeCount(), 2u);
    dropped.reset();
    aborted->Abort();
    EXPECT_EQ(WebRequestService::activeCount(), 0u);
    EXPECT_EQ(aborted->result(), Result::ConnectionError);
    EXPECT_EQ(aborted->error(), "Request aborted");
}

Routine Fetch(std::string url, std::string* out, int* frameDone) {
    auto request = WebRequest::Get(url);
    co_await request->SendWebRequest();
    *out = request->text();
    *frameDone = Time::frameCount();
}

TEST_F(WebRequestTest, ARoutineAwaitsARequestAcrossFrames) {
    auto host = GameObject::Create("host")->AddComponent<Host>();
    std::string body;
    int frameDone = 0;
    host->StartCoroutine(Fetch(server.Url("/hello"), &body, &frameDone));
    EXPECT_EQ(frameDone, 0);
    ASSERT_TRUE(WebRequestTestServer::RunFramesUntil([&] { return frameDone != 0; }));
    EXPECT_EQ(body, "hi");
    EXPECT_GE(frameDone, 1);
}

TEST(WebRequestServiceTest, ExtraCaFileMustHoldACertificate) {
    EXPECT_THROW(WebRequestService::SetExtraCaFile("/no/such/ca.pem"), std::invalid_argument);
    EXPECT_EQ(WebRequestService::extraCaFile(), "");
    EXPECT_TRUE(WebRequestService::internetReachable());
}

// HTTPS against a certificate made for the test, served by `openssl s_server`: with "-www" a
// status page; with "-HTTP" the file of `dir` that the path names, sent as it stands (a whole
// HTTP response).
class WebRequestHttpsTest : public ::testing::Test {
protected:
    WebRequestHttpsTest() = default;
    explicit WebRequestHttpsTest(const char* mode) : mode(mode) {}

    void SetUp() override {
        if (std::system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "openssl is not installed";
        dir = fs::temp_directory_path() / ("rook-https-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
        std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost"
                           " -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout " +
                           key + " -out " + cert + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(make.c_str()), 0);
        port = WebRequestTestServer::ClosedPort();
        pid = ::fork();
        if (pid == 0) {
            std::string accept = std::to_string(port);
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            ::execlp("openssl", "openssl", "s_server", "-quiet", mode, "-accept", accept.c_str(), "-cert",
                     cert.c_str(), "-key", key.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Wait for it to listen.
        for (int i = 0; i < 500; ++i) {
            int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(fd);
            if (up) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        caFile = cert;
    }
    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        WebRequestService::SetExtraCaFile("");
        fs::remove_all(dir);
    }
    std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }
    std::shared_ptr<WebRequest> Fetch(const std::string& path = "/") {
        auto request = WebRequest::Get(Url(path));
        request->SetTimeout(10);
        request->SendWebRequest();
        Finish(request);
        return request;
    }

    const char* mode = "-www";
    fs::path dir;
    std::string caFile;
    int port = 0;
    pid_t pid = -1;
};

TEST_F(WebRequestHttpsTest, ServerCertificateIsCheckedAgainstTheExtraCaFile) {
    auto untrusted = Fetch();
    EXPECT_EQ(untrusted->result(), Result::ConnectionError);
    EXPECT_EQ(untrusted->responseCode(), 0);

    WebRequestService::SetExtraCaFile(caFile);
    EXPECT_EQ(WebRequestService::extraCaFile(), caFile);
    auto trusted = Fetch();
    EXPECT_EQ(trusted->result(), Result::Success) << trusted->error();
    EXPECT_EQ(trusted->responseCode(), 200);
}

class WebRequestHttpsRedirectTest : public WebRequestHttpsTest {
protected:
    WebRequestHttpsRedirectTest() : WebRequestHttpsTest("-HTTP") {}
    void Answer(const std::string& name, const std::string& response) {
        std::ofstream(dir / name, std::ios::binary) << response;
    }
    static std::string Redirect(const std::string& location) {
        return "HTTP/1.0 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n";
    }
};

TEST_F(WebRequestHttpsRedirectTest, AnHttpsRequestFollowsRedirectsOnHttpsOnly) {
    WebRequestTestServer plain;
    plain.Handle("GET", "/page", [](const TestHttpRequest&, TestHttpResponse& res) { res.body = "plain page"; });
    plain.Start();
    WebRequestService::SetExtraCaFile(caFile);
    Answer("page", "HTTP/1.0 200 OK\r\nContent-Length: 12\r\n\r\nsecure page\n");
    Answer("to-https", Redirect(Url("/page")));
    Answer("to-http", Redirect(plain.Url("/page")));

    auto secure = Fetch("/to-https");
    EXPECT_EQ(secure->result(), Result::Success) << secure->error();
    EXPECT_EQ(secure->text(), "secure page\n");

    auto downgraded = Fetch("/to-http");
    EXPECT_EQ(downgraded->result(), Result::ConnectionError);
    EXPECT_NE(downgraded->error().find("Protocol \"http\""), std::string::npos) << downgraded->error();
    EXPECT_EQ(plain.served(), 0);
}

}  // namespace
}  // namespace rook::engine
