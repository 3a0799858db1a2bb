// The HTTP servers of `rook serve` against clients that misbehave on purpose: slow heads,
// trickled bodies, bodies past the cap, more connections than allowed. Short limits, set
// through the class, keep the tests quick.

#include "cli/serve/HttpService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "testing/RawClient.h"
#include "testing/LoopbackPeer.h"

namespace rook::serve {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using ::testing::HasSubstr;
using testing::RawClient;
using rook::test::WaitFor;

// Runs a real HttpService on a loopback port for each test. A test sets its limits, calls Serve
// once, then talks to `port` with raw or ordinary clients and checks the answers, the log text and
// the "refused" count.
class HttpServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart. Tests within one process
        // share the name, and "w" empties the file for each.
        logPath = fs::temp_directory_path() / ("rook-http-" + std::to_string(::getpid()) + ".log");
        logFile = std::fopen(logPath.c_str(), "w");
        log = std::make_unique<ServeLog>(logFile);
    }
    void TearDown() override {
        // Stopped before the log file is closed, since the service writes to it. It is null when a
        // test never got as far as Serve.
        if (service) service->Stop();
        std::fclose(logFile);
        fs::remove(logPath);
    }
    // A service under `limits` with GET "/hello", POST "/size" (the body's size), GET "/big"
    // (64 MiB) and GET "/held" (answered once `release` is set).
    void Serve(const HttpLimits& limits) {
        service = std::make_unique<HttpService>("test", limits, *log, counts);
        service->server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        service->server().Post("/size", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::to_string(req.body.size()), "text/plain");
        });
        service->server().Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // The library calls the provider again and again with the bytes still to come, and
            // each call writes at most 64 KiB, so the full answer takes 1024 calls. A failed write
            // returns false, which ends the answer.
            res.set_content_provider(size_t{64} << 20, "application/octet-stream",
                                     [](size_t, size_t length, httplib::DataSink& sink) {
                                         static const std::string block(64 * 1024, 'b');
                                         return sink.write(block.data(), std::min(length, block.size()));
                                     });
        });
        service->server().Get("/held", [this](const httplib::Request&, httplib::Response& res) {
            // Set before the wait, so a test can tell that the handler is running and its
            // connection is being answered.
            held = true;
            WaitFor([this] { return release.load(); });
            res.set_content("released", "text/plain");
        });
        // Port 0 lets the system choose a free port, so tests do not collide. The routes above
        // must be in place by now.
        port = service->Start("127.0.0.1", 0);
    }
    // What a well-behaved client gets for GET "/hello".
    std::string Hello() {
        // A new client, and so a new connection, for each call. A failure comes back as text, so
        // that a comparison shows what went wrong.
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(10);
        auto r = client.Get("/hello");
        return r ? std::to_string(r->status) + " " + r->body : "no answer: " + httplib::to_string(r.error());
    }
    std::string Log() {
        // The file is read through a second handle, which would miss whatever is still in stdio's
        // buffer.
        std::fflush(logFile);
        std::ifstream in(logPath);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path logPath;
    std::FILE* logFile = nullptr;
    std::unique_ptr<ServeLog> log;
    Counts counts;
    // Declared after `log` and `counts`, which it is given by reference, so that it is destroyed
    // before them.
    std::unique_ptr<HttpService> service;
    int port = 0;
    // Both flags pass between the test's thread and the one that runs the handler, hence atomic.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
};

TEST_F(HttpServiceTest, ThreeHundredSlowHeadsHoldNoThreadAndAnOrdinaryRequestIsAnsweredMeanwhile) {
    HttpLimits limits;
    // Well above the 300 slow connections and the ordinary one, so that none is closed to make
    // room.
    limits.maxConnections = 1000;
    limits.readTimeout = milliseconds(60000);  // they hang for the whole test
    Serve(limits);
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 300; ++i) {
        slow.push_back(std::make_unique<RawClient>(port));
        ASSERT_TRUE(slow.back()->connected());
    }
    // A client can be connected before the server has accepted it, so the server's own count is
    // what to wait for.
    ASSERT_TRUE(WaitFor([&] { return service->open() == 300; })) << service->open();
    // Each sends its head a byte at a time, and never ends it.
    const std::string head = "GET /hello HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    // Written by the test's thread and read by the dripping one; `rounds` goes the other way.
    std::atomic<bool> dripping{true};
    std::atomic<int> rounds{0};
    std::thread drip([&] {
        // Once the head's text is used up each round adds an "x" to the X-Slow value, so the blank
        // line never comes.
        for (size_t at = 0; dripping; ++at, ++rounds) {
            for (auto& c : slow) c->Send(std::string(1, at < head.size() ? head[at] : 'x'));
            // About 200 ms between rounds, slept in short slices so that the thread ends soon
            // after `dripping` is cleared.
            for (int i = 0; i < 20 && dripping; ++i) std::this_thread::sleep_for(milliseconds(10));
        }
    });
    // Counted with the dripping thread already running, so that it does not show up as growth
    // below.
    const size_t threads = testing::ThreadCount();
    // By the second round each slow connection has been sent part of its head.
    ASSERT_TRUE(WaitFor([&] { return rounds >= 2; }));

    EXPECT_EQ(Hello(), "200 hello");

    // Leaves room for a few threads around the ordinary request, but far from one for each of the
    // 300 connections.
    EXPECT_LT(testing::ThreadCount(), threads + 5);
    dripping = false;
    // Joined before the clients are looked at below, as the thread uses the same ones.
    drip.join();
    // The ordinary request's connection ends when the loop reads its close, in its own time.
    EXPECT_TRUE(WaitFor([&] { return service->open() == 300; })) << service->open();
    // None was answered or cut off to serve the ordinary request.
    for (auto& c : slow) EXPECT_TRUE(c->Waiting());
}

TEST_F(HttpServiceTest, ARequestThatTricklesInPastTheReadTimeoutGets408) {
    HttpLimits limits;
    // Bytes arrive about every 20 ms, so no gap comes near 300 ms. Only a limit on the whole
    // arrival can end these requests.
    limits.readTimeout = milliseconds(300);
    Serve(limits);
    struct Case {
        const char* name;
        std::string start;  // sent at once; a byte every 20 ms follows
        const char* logged;
    };
    // The log can name the method and target only once the head is complete, so the first case
    // says "a request". The second case's body would need about 20 s at this pace.
    const Case cases[] = {
        {"a head", "GET /hello HTTP/1.1\r\nHost: x\r\nX-Slow: ", "test: 408 a request from "},
        {"a body", "POST /size HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n", "test: 408 POST /size from "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(port);
        ASSERT_TRUE(client.Send(c.start));
        std::string answer;
        // Gives up after 500 rounds, at least 10 s, should no answer come.
        for (int i = 0; i < 500 && answer.empty(); ++i) {
            // The result is ignored, because the server may already have closed the connection.
            client.Send("x");
            answer = client.ReadAnswer(0);
            std::this_thread::sleep_for(milliseconds(20));
        }
        EXPECT_EQ(RawClient::Status(answer), 408) << answer;
        EXPECT_EQ(RawClient::Body(answer), "the request did not arrive whole within 300 ms\n");
        EXPECT_TRUE(client.WaitClosed());
        EXPECT_THAT(Log(), HasSubstr(c.logged + client.address() + ": the request did not arrive whole within 300 ms"));
    }
    // One for each case: a timed-out request counts as refused.
    EXPECT_EQ(counts.Get("refused"), 2);
}

TEST_F(HttpServiceTest, KeepAliveAnswersInTurnUpToItsCountAndAnIdleConnectionIsClosedWithoutAWord) {
    HttpLimits limits;
    limits.idleTimeout = milliseconds(200);
    // The limit of two requests must hold although the third has already arrived along with the
    // others.
    limits.maxRequestsPerConnection = 2;
    Serve(limits);
    RawClient client(port);
    // Three requests in one send: the first two are answered in order on the one connection,
    // and the second answer ends it.
    ASSERT_TRUE(client.Send("GET /hello HTTP/1.1\r\nHost: x\r\n\r\n"
                            "POST /size HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc"
                            "GET /hello HTTP/1.1\r\nHost: x\r\n\r\n"));
    const std::string first = client.ReadAnswer();
    EXPECT_EQ(RawClient::Body(first), "hello");
    // The header gives whole seconds, and the idle limit of 200 ms appears as 1.
    EXPECT_THAT(first, HasSubstr("Keep-Alive: timeout=1, max=2"));
    const std::string second = client.ReadAnswer();
    EXPECT_EQ(RawClient::Body(second), "3");
    EXPECT_THAT(second, HasSubstr("Connection: close"));
    EXPECT_TRUE(client.WaitClosed());
    // The third request is dropped without an answer.
    EXPECT_EQ(client.ReadAnswer(0), "");

    // Sends nothing at all. This is an idle connection and not a late request, so it is closed
    // without a 408.
    RawClient silent(port);
    EXPECT_TRUE(silent.WaitClosed());
    EXPECT_EQ(silent.ReadAnswer(0), "");
    RawClient done(port);
    ASSERT_TRUE(done.Send("GET /hello HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(RawClient::Body(done.ReadAnswer()), "hello");
    EXPECT_TRUE(done.WaitClosed());  // idle after its answer
    // Neither an idle close nor reaching the request count is a refusal.
    EXPECT_EQ(counts.Get("refused"), 0);
}

TEST_F(HttpServiceTest, PastTheMostConnectionsTheOneThatWaitedLongestMakesRoom) {
    HttpLimits limits;
    limits.maxConnections = 4;
    Serve(limits);
    std::vector<std::unique_ptr<RawClient>> slow;
    for (size_t i = 0; i < 4; ++i) {
        slow.push_back(std::make_unique<RawClient>(port));
        ASSERT_TRUE(slow.back()->Send("GET /hel"));
        // Without this wait the connections could be accepted in another order, and the longest
        // waiting one need not be slow[0].
        ASSERT_TRUE(WaitFor([&] { return service->open() == i + 1; }));  // accepted in this order
    }
    // The fifth connection, one past the limit of 4.
    EXPECT_EQ(Hello(), "200 hello");
    EXPECT_TRUE(slow[0]->WaitClosed());
    // Only one connection is given up for the newcomer.
    for (size_t i = 1; i < slow.size(); ++i) EXPECT_TRUE(slow[i]->Waiting()) << i;
    EXPECT_THAT(Log(), HasSubstr("test: closed the connection from " + slow[0]->address() +
                                 ", which waited longest for its request: the connection limit (4) is reached"));
}

TEST_F(HttpServiceTest, WhenEveryConnectionIsBeingAnsweredANewOneGets503) {
    HttpLimits limits;
    limits.maxConnections = 1;
    Serve(limits);
    RawClient first(port);
    ASSERT_TRUE(first.Send("GET /held HTTP/1.1\r\nHost: x\r\n\r\n"));
    // Until the handler runs, the first connection could still count as waiting for its request
    // and be closed to make room instead.
    ASSERT_TRUE(WaitFor([&] { return held.load(); }));
    RawClient second(port);
    EXPECT_EQ(RawClient::Status(second.ReadAnswer()), 503);
    EXPECT_TRUE(second.WaitClosed());
    // Released only after the second client has been turned away, so the one place was taken all
    // that time.
    release = true;
    EXPECT_EQ(RawClient::Body(first.ReadAnswer()), "released");
    EXPECT_THAT(Log(), HasSubstr("test: refused a connection from " + second.address() +
                                 ": the connection limit (1) is reached and every connection is being answered"));
}

TEST_F(HttpServiceTest, AClientThatTakesNoneOfItsAnswerForTheWriteTimeoutIsDropped) {
    HttpLimits limits;
    limits.writeTimeout = milliseconds(200);
    Serve(limits);
    RawClient client(port);
    ASSERT_TRUE(client.Send("GET /big HTTP/1.1\r\nHost: x\r\n\r\n"));
    // The connection must be seen open first, or the wait for 0 below could succeed before it was
    // even accepted.
    ASSERT_TRUE(WaitFor([&] { return service->open() == 1; }));
    // Reads nothing: the answer fills the socket's buffers and the send gives up.
    EXPECT_TRUE(WaitFor([&] { return service->open() == 0; }));
    // The dropped client has not kept the server from answering others.
    EXPECT_EQ(Hello(), "200 hello");
}

TEST_F(HttpServiceTest, WhatPassesACapIsRefusedAsSoonAsItShowsAndTheConnectionEnds) {
    HttpLimits limits;
    limits.maxBodyBytes = 1024;
    Serve(limits);
    // Each chunk carries 1024 bytes, so the first fills the cap exactly and the second one's size
    // line passes it. There is no last chunk, so a server that waited for the end would not
    // answer.
    std::string chunks;
    while (chunks.size() < 256 * 1024) chunks += "400\r\n" + std::string(0x400, 'c') + "\r\n";
    struct Case {
        const char* name;
        std::string request;  // never finished: the answer comes before the server could read it whole
        int status;
        const char* what;  // in the log
        const char* reason;
    };
    // Each case breaks one rule. The log names the method and target wherever the head could be
    // read; the oversized head leaves only "a request".
    const Case cases[] = {
        {"a length past the cap, announced", "POST /size HTTP/1.1\r\nHost: x\r\nContent-Length: 3000000000\r\n\r\n", 413,
         "POST /size", "a body of 3000000000 bytes is over the limit of 1024 bytes"},
        {"an expected body past the cap",
         "POST /size HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 5000\r\n\r\n", 413, "POST /size",
         "a body of 5000 bytes is over the limit of 1024 bytes"},
        {"chunks past the cap", "POST /size HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks, 413,
         "POST /size", "the body is over the limit of 1024 bytes"},
        {"a head past the cap", "GET /hello HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20000, 'h'), 431,
         "a request", "the request head is over 16384 bytes"},
        {"another transfer coding", "POST /size HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n", 501,
         "POST /size", "Transfer-Encoding \"gzip\" is not supported"},
        {"two lengths", "POST /size HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400,
         "POST /size", "Content-Length is given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(port);
        // The result is not checked: the server may refuse and close before it has taken all of
        // the 256 KiB of chunks.
        client.Send(c.request);
        const std::string answer = client.ReadAnswer();
        EXPECT_EQ(RawClient::Status(answer), c.status) << answer;
        EXPECT_EQ(RawClient::Body(answer), std::string(c.reason) + "\n");
        EXPECT_EQ(client.interim(), "");  // no "100 Continue" for a body that is refused
        EXPECT_TRUE(client.WaitClosed());
        EXPECT_THAT(Log(), HasSubstr("test: " + std::to_string(c.status) + " " + c.what + " from " + client.address() +
                                     ": " + c.reason));
    }
    // Six cases, each counted once.
    EXPECT_EQ(counts.Get("refused"), 6);
    EXPECT_EQ(Hello(), "200 hello");
}

TEST_F(HttpServiceTest, BodiesWithinTheCapArriveWholeHoweverTheyAreSent) {
    HttpLimits limits;
    limits.maxBodyBytes = 1024;
    Serve(limits);
    RawClient client(port);
    // Exactly the cap, which is still allowed.
    ASSERT_TRUE(client.Send("POST /size HTTP/1.1\r\nHost: x\r\nContent-Length: 1024\r\n\r\n" + std::string(1024, 'b')));
    EXPECT_EQ(RawClient::Body(client.ReadAnswer()), "1024");
    // On the same connection, 3 + 0x3FD (1021) = 1024 bytes of data. The size lines and the
    // extension do not count towards the body cap.
    ASSERT_TRUE(client.Send("POST /size HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                            "3\r\nabc\r\n3FD;ext=1\r\n" + std::string(0x3fd, 'd') + "\r\n0\r\n\r\n"));
    EXPECT_EQ(RawClient::Body(client.ReadAnswer()), "1024");
    // Asked for once, by this side, while the body is still to come.
    ASSERT_TRUE(client.Send("POST /size HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n"));
    // The interim answer is 25 bytes long with its blank line. The body is sent only after it has
    // come.
    ASSERT_EQ(client.ReadUntil([](const std::string& r) { return r.size() >= 25; }), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(client.Send("12345"));
    const std::string answer = client.ReadAnswer();
    EXPECT_EQ(RawClient::Body(answer), "5");
    // Still just one after the final answer, so the library has not added its own.
    EXPECT_EQ(client.interim(), "HTTP/1.1 100 Continue\r\n\r\n");
    EXPECT_EQ(counts.Get("refused"), 0);
}

TEST_F(HttpServiceTest, APortInUseIsAnErrorThatNamesItAndTheReason) {
    Serve(HttpLimits());
    HttpService second("test", HttpLimits(), *log, counts);
    try {
        // The port that the first service is listening on.
        second.Start("127.0.0.1", port);
        // Does not throw, so the test goes on to the last check even when the second start
        // succeeds.
        ADD_FAILURE() << "a second server shares port " << port;
    } catch (const std::runtime_error& e) {
        // The text starts with the name given to the constructor and ends with the system's own
        // reason.
        EXPECT_EQ(std::string(e.what()),
                  "test: cannot listen on 127.0.0.1:" + std::to_string(port) + ": Address already in use");
    }
    // The failed start leaves the first service working.
    EXPECT_EQ(Hello(), "200 hello");
}

}  // namespace
}  // namespace rook::serve
