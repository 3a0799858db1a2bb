/*
 * Exercises web requests end to end over real sockets, with no mocked transport. Plain HTTP tests
 * talk to an in-process server whose routes are set up by the WebRequestTest fixture; the HTTPS
 * test forks an openssl server with a freshly made certificate. Requests advance only while
 * something drives them, so tests either poll the service through Finish or run engine frames when
 * a routine awaits the request. The service's active transfers and extra CA file are shared by the
 * whole process, so each test has to leave them as it found them.
 */
#include "platform/engine/WebRequest.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/engine/Behaviour.h"
#include "platform/engine/EngineTest.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/WebRequestService.h"
#include "platform/engine/WebRequestTestServer.h"

namespace rook::engine {
namespace {

namespace fs = std::filesystem;
using Result = WebRequest::Result;

class Host : public Behaviour {
    ROOK_COMPONENT(Host)
};

// Outside the frame loop: polls until the request ends.
void Finish(const std::shared_ptr<WebRequest>& request) {
    // The limit keeps a stuck transfer from hanging the test run. Nothing is reported when it
    // expires; the caller's checks on the result have to notice an unfinished request.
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
        // The process id keeps test processes that run side by side out of each other's folders.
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
        // Captures the fixture and reads the payload when a request arrives, so it may be
        // registered before the payload is filled below.
        server.Handle("GET", "/big", [this](const Req&, Res& res) {
            res.body = big;
            // The 1 MiB body makes 16 chunks of this size; the pause between them spreads the
            // transfer over several polls, which lets the download test sample progress midway.
            res.chunkSize = 64 * 1024;
            res.chunkDelayMs = 2;
        });
        // Gives 1048576 bytes of repeating a to z. As 65536 % 26 is 16, the second chunk starts
        // with 'q' and not 'a', so lost or swapped chunks show up when the file is compared.
        for (int i = 0; i < 1 << 20; ++i) big += static_cast<char>('a' + i % 26);
        server.Start();
    }
    // The server stops first because its /big route still refers to this fixture's members.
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
    // Asked for in lower case though the server sent "X-First": the lookup ignores case, while the
    // header list searched below keeps the names as sent.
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
    // Location came with the 302 answer only, so finding it here would mean that headers of an
    // earlier hop had leaked into the final response.
    EXPECT_EQ(request->GetResponseHeader("Location"), "");
}

TEST_F(WebRequestTest, PostSendsBodyAndHeaders) {
    struct Case {
        std::string body;
        std::string length;
    };
    // The lengths are what the server saw in Content-Length: {"a":1} is 7 bytes, and an empty body
    // must still announce "0" rather than omit the header.
    for (const Case& c : {Case{"{\"a\":1}", "7"}, Case{"", "0"}, Case{std::string(5000, 'x'), "5000"}}) {
        auto request = WebRequest::Post(server.Url("/echo"), c.body);
        request->SetRequestHeader("Content-Type", "application/json");
        request->SetRequestHeader("X-Custom", "first");
        // Same header in another case: it must replace the first value, not add a second header,
        // so the echo answers "second".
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
    // Reserved characters are escaped in keys as well as values, so the separators stay
    // unambiguous: the space becomes +, & becomes %26, the = inside the key becomes %3D and /
    // becomes %2F. Fields keep the order given.
    auto request = WebRequest::PostForm(server.Url("/echo"), {{"name", "a b&c"}, {"k=", "1/2"}});
    request->SendWebRequest();
    Finish(request);
    EXPECT_EQ(request->text(), "name=a+b%26c&k%3D=1%2F2");
    EXPECT_EQ(request->GetResponseHeader("X-Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(WebRequestTest, FailuresHaveTheirKindCodeAndReason) {
    // One row per way to fail. The code is nonzero only where a server really answered; errorPart
    // is a fragment because the rest of the message may vary, and "onnect" and "rotocol" lack
    // their first letter so that either capitalisation matches.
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
    // The time-out row allows 1 second against a route that waits 5000 ms, so it ends long before
    // the 30 second limit in Finish.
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
    // Neither "sub" nor "folder" exists yet, as SetUp makes only the outer folder; the download
    // has to create them.
    fs::path target = dir / "sub" / "folder" / "big.bin";
    auto request = WebRequest::Get(server.Url("/big"));
    request->SetDownloadFile(target.string());
    request->SendWebRequest();
    std::vector<float> seen;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls by hand instead of calling Finish in order to sample progress before each step. Equal
    // neighbours pass the sorted check below, so polls that bring no data are fine, but a step
    // back is not.
    while (!request->isDone() && std::chrono::steady_clock::now() < giveUp) {
        seen.push_back(request->downloadProgress());
        WebRequestService::Poll(10);
    }
    ASSERT_EQ(request->result(), Result::Success) << request->error();
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(request->downloadProgress(), 1.0f);
    EXPECT_EQ(request->downloadedBytes(), big.size());
    // Bytes streamed to a file are not kept in memory as well, so the text stays empty.
    EXPECT_EQ(request->text(), "");
    EXPECT_EQ(ReadAll(target), big);
}

TEST_F(WebRequestTest, UnwritableDownloadIsADataProcessingError) {
    // A regular file stands where the download path needs a folder, so the target cannot be
    // created, whatever rights the test runs with.
    std::ofstream(dir / "plain").put('x');
    auto request = WebRequest::Get(server.Url("/hello"));
    request->SetDownloadFile((dir / "plain" / "inside.txt").string());
    request->SendWebRequest();
    // Checked without a single poll: the failure has to be settled inside SendWebRequest.
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), Result::DataProcessingError);
    EXPECT_NE(request->error().find("inside.txt"), std::string::npos);
}

TEST_F(WebRequestTest, DroppingOrAbortingARunningRequestEndsItsTransfer) {
    auto dropped = WebRequest::Get(server.Url("/slow"));
    dropped->SendWebRequest();
    auto aborted = WebRequest::Get(server.Url("/slow"));
    aborted->SendWebRequest();
    // Both transfers hang on the slow route, so they are certain to be running here. The count
    // covers the whole service, so a transfer left over from another test would break it.
    EXPECT_EQ(WebRequestService::activeCount(), 2u);
    // This was the last owner; releasing it must cancel the transfer just as the explicit Abort
    // does.
    dropped.reset();
    aborted->Abort();
    EXPECT_EQ(WebRequestService::activeCount(), 0u);
    EXPECT_EQ(aborted->result(), Result::ConnectionError);
    EXPECT_EQ(aborted->error(), "Request aborted");
}

// The url is taken by value so that it lives in the coroutine's own frame across the suspension.
// The two pointers are written after the request ends, so their targets must outlive the routine;
// frameDone is set last and serves as the completion mark.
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
    // Starting the routine must not run it to its end: it is suspended at the await until frames
    // are run.
    EXPECT_EQ(frameDone, 0);
    ASSERT_TRUE(WebRequestTestServer::RunFramesUntil([&] { return frameDone != 0; }));
    EXPECT_EQ(body, "hi");
    EXPECT_GE(frameDone, 1);
}

TEST(WebRequestServiceTest, ExtraCaFileMustHoldACertificate) {
    // A rejected file must throw and leave the setting untouched, as the next check shows.
    EXPECT_THROW(WebRequestService::SetExtraCaFile("/no/such/ca.pem"), std::invalid_argument);
    EXPECT_EQ(WebRequestService::extraCaFile(), "");
    EXPECT_TRUE(WebRequestService::internetReachable());
}

// HTTPS against a certificate made for the test, served by `openssl s_server`.
class WebRequestHttpsTest : public ::testing::Test {
protected:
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
        // In the child, execlp returns only on failure; _exit then leaves at once, so the copied
        // test program never carries on with the tests.
        if (pid == 0) {
            std::string accept = std::to_string(port);
            ::execlp("openssl", "openssl", "s_server", "-quiet", "-www", "-accept", accept.c_str(), "-cert",
                     cert.c_str(), "-key", key.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Wait for it to listen.
        for (int i = 0; i < 500; ++i) {
            // Each attempt needs a fresh socket. With 500 tries 20 ms apart, the wait lasts about
            // 10 seconds before the test goes on regardless.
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
        // The certificate is self-signed, so it doubles as the CA that vouches for it.
        caFile = cert;
    }
    void TearDown() override {
        // The pid stays -1 if SetUp stopped before the fork, and kill(-1) would signal every
        // process it may reach. waitpid then reaps the child so that no zombie remains.
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        // The setting belongs to the service and outlives this fixture, so it is reset before its
        // file is deleted.
        WebRequestService::SetExtraCaFile("");
        fs::remove_all(dir);
    }
    std::shared_ptr<WebRequest> Fetch() {
        auto request = WebRequest::Get("https://127.0.0.1:" + std::to_string(port) + "/");
        request->SetTimeout(10);
        request->SendWebRequest();
        Finish(request);
        return request;
    }

    fs::path dir;
    std::string caFile;
    int port = 0;
    pid_t pid = -1;
};

TEST_F(WebRequestHttpsTest, ServerCertificateIsCheckedAgainstTheExtraCaFile) {
    // The order matters: the first request must fail while the CA file is still unset. Its code is
    // 0 because the handshake breaks off before any HTTP answer. The same server then succeeds,
    // which pins the difference on the CA file alone.
    auto untrusted = Fetch();
    EXPECT_EQ(untrusted->result(), Result::ConnectionError);
    EXPECT_EQ(untrusted->responseCode(), 0);

    WebRequestService::SetExtraCaFile(caFile);
    EXPECT_EQ(WebRequestService::extraCaFile(), caFile);
    auto trusted = Fetch();
    EXPECT_EQ(trusted->result(), Result::Success) << trusted->error();
    EXPECT_EQ(trusted->responseCode(), 200);
}

}  // namespace
}  // namespace rook::engine
