// The virtual clock against real I/O: time jumps while only timers are pending, and keeps to
// the pace of real time while I/O is in flight, so a fast run ends as a real one would
// whatever the latency of its servers.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/engine/scene/Behaviour.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/IoActivity.h"
#include "platform/engine/time/Time.h"
#include "platform/engine/time/Wait.h"
#include "platform/engine/web/WebRequest.h"
#include "testing/EngineTest.h"
#include "testing/WebRequestTestServer.h"

namespace rook::engine {
namespace {

class Host : public Behaviour {
    ROOK_COMPONENT(Host)
};

// What a game does with a reply it waits for: it gives up after a game-time deadline.
struct Race {
    std::string outcome;   // "answered <body>" or "gave up"
    double answeredAt = -1;  // game time
};

Routine Fetch(std::string url, Race* race) {
    auto request = WebRequest::Get(std::move(url));
    co_await request->SendWebRequest();
    if (race->outcome.empty()) {
        race->outcome = "answered " + request->text();
        race->answeredAt = Time::timeAsDouble();
    }
}

Routine Deadline(double seconds, Race* race) {
    co_await WaitForSeconds(seconds);
    if (race->outcome.empty()) race->outcome = "gave up";
}

class VirtualIoTest : public EngineTest {};

TEST_F(VirtualIoTest, AnAnswerWinsItsRaceAgainstAGameDeadlineWhateverTheLatency) {
    // The host answers after `delayMs` of real time; the game waits one game second for it.
    // Before time kept pace with I/O, a virtual second passed in a few dozen milliseconds of
    // polling and a 300 ms host lost the race that a real-time run wins.
    for (int delayMs : {0, 300, 700}) {
        SCOPED_TRACE("host delay " + std::to_string(delayMs) + " ms");
        WebRequestTestServer server;
        server.Handle("GET", "/reply", [delayMs](const TestHttpRequest&, TestHttpResponse& res) {
            res.delayMs = delayMs;
            res.body = "pong";
        });
        server.Start();
        auto host = GameObject::Create("host")->AddComponent<Host>();
        Race race;
        const double start = Time::timeAsDouble();
        host->StartCoroutine(Fetch(server.Url("/reply"), &race));
        host->StartCoroutine(Deadline(1.0, &race));
        ASSERT_TRUE(WebRequestTestServer::RunFramesUntil([&] { return !race.outcome.empty(); }));
        EXPECT_EQ(race.outcome, "answered pong");
        // Game time ran no faster than real time, within the lead a frame with news may take.
        EXPECT_GE(race.answeredAt - start, delayMs / 1000.0 - Clock::kMaxLead);
        GameObject::DestroyImmediate(host->gameObject());
        server.Stop();
    }
}

TEST_F(VirtualIoTest, OtherIoInFlightHoldsTimeToRealPaceAndItsEndWakesTheLoop) {
    // A socket's connect or an awaited answer on another thread, as the network layer
    // reports them.
    IoActivity::Begin();
    std::thread io([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        IoActivity::End();
    });
    const double start = Time::timeAsDouble();
    const auto realStart = std::chrono::steady_clock::now();
    while (IoActivity::pending() > 0) Engine::Frame();
    const double held = Time::timeAsDouble() - start;
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
    io.join();
    EXPECT_GE(held, 0.3 - Clock::kMaxLead);
    // Never more than the lead (and the frame that saw the end) ahead of the real time spent.
    EXPECT_LE(held, real + Clock::kMaxLead + Clock::FramePeriod(-1));
    // With nothing in flight, time jumps again: a minute of game time costs no real minute.
    EXPECT_EQ(Engine::Run({.gameSeconds = 60.0}).reason, StopReason::GameTime);
}

TEST_F(VirtualIoTest, AFlagBeginsAndEndsOneOperationHoweverOftenItIsSet) {
    const int before = IoActivity::pending();
    {
        IoActivity::Flag flag;
        flag.Set(true);
        flag.Set(true);
        EXPECT_EQ(IoActivity::pending(), before + 1);
        flag.Set(false);
        flag.Set(false);
        EXPECT_EQ(IoActivity::pending(), before);
        flag.Set(true);
    }
    // A flag that goes while set ends its operation.
    EXPECT_EQ(IoActivity::pending(), before);
}

}  // namespace
}  // namespace rook::engine
