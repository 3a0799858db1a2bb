/*
 * Drives the frame loop on a virtual clock, whose default step is 1/30 of a second, and checks the
 * outcome through the journal, the log counts and Time. Small components write a line when the
 * engine calls them, so the exact order of the journal is the expected result. The tests cover the
 * steps of one frame, the limits that stop a run, quitting, shutdown, nested frames and posted
 * messages. Set-up calls only queue work, so a test has to run a frame before it looks for the
 * effects.
 */
#include "platform/engine/time/Engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform/engine/device/Application.h"
#include "platform/engine/scene/Behaviour.h"
#include "testing/EngineTest.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/SceneManager.h"
#include "platform/engine/time/Time.h"

namespace rook::engine {
namespace {

void Note(const std::string& what) { Journal().push_back(what); }

// Takes part in every step of a frame and writes each down.
class FrameProbe : public Behaviour {
    ROOK_COMPONENT(FrameProbe)

public:
    // One handler takes no argument, as a timed Invoke needs; the other takes the string that a
    // posted message carries.
    FrameProbe() {
        RegisterMethod("timed", [] { Note("timed call"); });
        RegisterMethod("posted", [](const std::string& arg) { Note("message " + arg); });
    }

    // The line is written after the wait, so it marks the point of the frame at which the engine
    // resumes the routine.
    static Routine WaitNextFrame() {
        co_await WaitForNextFrame();
        Note("routine: next frame");
    }
    static Routine WaitEndOfFrame() {
        co_await WaitForEndOfFrame();
        Note("routine: end of frame");
    }

protected:
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
};

class Doomed : public Component {
    ROOK_COMPONENT(Doomed)

protected:
    void OnDestroy() override { Note("deferred destruction"); }
};

class QuitsAtFrame : public Behaviour {
    ROOK_COMPONENT(QuitsAtFrame)

public:
    int frame = 0;

protected:
    void Update() override {
        if (Time::frameCount() == frame) Application::Quit();
    }
};

using EngineFrameTest = EngineTest;

// Work is queued in a different order from the one it runs in: the end-of-frame routine is started
// before the next-frame one, and the destruction is requested before the frame yet comes last. The
// journal therefore shows each step's place in the frame, not the order of the set-up calls.
TEST_F(EngineFrameTest, OneFrameRunsItsStepsInOrder) {
    auto go = GameObject::Create("probe");
    auto probe = go->AddComponent<FrameProbe>();
    auto doomed = GameObject::Create("doomed")->AddComponent<Doomed>();
    probe->StartCoroutine(FrameProbe::WaitEndOfFrame());
    probe->StartCoroutine(FrameProbe::WaitNextFrame());
    probe->Invoke("timed", 0);
    Engine::PostMessage("probe", "posted", "hello");
    Object::Destroy(doomed);
    EXPECT_TRUE(Journal().empty());

    Engine::Frame();

    EXPECT_EQ(Journal(), (std::vector<std::string>{"message hello", "timed call", "Start", "FixedUpdate", "Update",
                                                   "routine: next frame", "LateUpdate", "routine: end of frame",
                                                   "deferred destruction"}));
}

TEST_F(EngineFrameTest, RunStopsAtTheFirstLimitReached) {
    struct Case {
        const char* name;
        RunOptions options;
        StopReason reason;
        int frames;
    };
    // The first seven polls return false and let one frame run each; the eighth returns true
    // before another frame starts, which gives 7 frames.
    int polls = 0;
    const Case cases[] = {
        {"frames", {.frames = 5}, StopReason::Frames, 5},
        {"game time", {.gameSeconds = 2.0}, StopReason::GameTime, 60},
        {"real time", {.realSeconds = 0.5}, StopReason::RealTime, 15},
        {"predicate", {.until = [&polls] { return ++polls > 7; }}, StopReason::Predicate, 7},
        {"first of two", {.frames = 100, .gameSeconds = 1.0}, StopReason::GameTime, 30},
        {"nothing to do", {.frames = 0}, StopReason::Frames, 0},
    };
    // The cases share one world with no reset between them, so limits have to count from the start
    // of each run: the 2.0 second case still takes 60 frames after the first case has used 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult result = Engine::Run(c.options);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(result.frames, c.frames);
    }
}

// Quit is called from the Update of frame 3, and that frame is still finished and counted, hence 3
// and not 2.
TEST_F(EngineFrameTest, QuitEndsTheRunAfterTheCurrentFrame) {
    GameObject::Create("q")->AddComponent<QuitsAtFrame>()->frame = 3;
    RunResult result = Engine::Run({.frames = 100});
    EXPECT_EQ(result.reason, StopReason::Quit);
    EXPECT_EQ(result.frames, 3);
    EXPECT_TRUE(Application::isQuitRequested());
}

// At scale 0 game time stays at 0, so the game limit can't be reached; real time still advances by
// 1/30 a frame and ends the run after 30.
TEST_F(EngineFrameTest, TimeScaleZeroStillEndsRealTimeRuns) {
    Time::SetTimeScale(0);
    RunResult result = Engine::Run({.gameSeconds = 1.0, .realSeconds = 1.0});
    EXPECT_EQ(result.reason, StopReason::RealTime);
    EXPECT_EQ(result.frames, 30);
    EXPECT_EQ(Time::time(), 0.0f);
}

class WatchesShutdown : public Component {
    ROOK_COMPONENT(WatchesShutdown)

protected:
    // Records whether the engine still counts as playing, then adds an object in the middle of the
    // teardown, which the shutdown has to remove as well.
    void OnDestroy() override {
        Note(std::string("OnDestroy while playing: ") + (Application::isPlaying() ? "yes" : "no"));
        GameObject::Create("made during teardown");
    }
};

// Moves the scene, time scale, frame rate and clock away from their defaults first, so that each
// check after the shutdown can tell a reset from a value that was never changed.
TEST_F(EngineFrameTest, ShutdownLeavesAFreshWorld) {
    auto survivor = GameObject::Create("Launcher");
    survivor->DontDestroyOnLoad();
    survivor->AddComponent<WatchesShutdown>();
    Application::SetTargetFrameRate(60);
    Time::SetTimeScale(2);
    SceneManager::LoadScene("Main");
    RunFrames(10);

    Engine::Shutdown();

    // A single "no" also proves that the survivor outlived the scene load: had the load destroyed
    // it, the line would have said "yes".
    EXPECT_EQ(Journal(), (std::vector<std::string>{"OnDestroy while playing: no"}));
    EXPECT_TRUE(survivor->destroyed());
    EXPECT_TRUE(SceneManager::GetAllRootGameObjects().empty());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "");
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::time(), 0.0f);
    EXPECT_EQ(Time::realtimeSinceStartup(), 0.0f);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Application::targetFrameRate(), -1);
    EXPECT_TRUE(Application::isPlaying());
    EXPECT_EQ(Engine::clockMode(), ClockMode::Virtual);
    // And it runs again.
    GameObject::Create("again");
    RunFrames(1);
    EXPECT_EQ(Time::frameCount(), 1);
}

class Nester : public Behaviour {
    ROOK_COMPONENT(Nester)

protected:
    void Update() override { Engine::Frame(); }
};

// The inner call has to be refused with one error and without advancing time; if it ran, its own
// Update would call Frame again without end.
TEST_F(EngineFrameTest, FramesDoNotNest) {
    GameObject::Create("n")->AddComponent<Nester>();
    RunFrames(1);
    EXPECT_EQ(CountLogged(LogType::Error, "Engine::Frame called while a frame is running"), 1);
    EXPECT_FALSE(Engine::inFrame());
    EXPECT_EQ(Time::frameCount(), 1);
}

// A rate of 35 gives steps of 1/35 second, and -1, the unset value, brings back 1/30.
TEST_F(EngineFrameTest, TargetFrameRateSetsTheVirtualStep) {
    Application::SetTargetFrameRate(35);
    RunFrames(1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 35);
    Application::SetTargetFrameRate(-1);
    RunFrames(1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 30);
}

// Messages.

class Receiver : public Behaviour {
    ROOK_COMPONENT(Receiver)

public:
    Receiver() {
        RegisterMethod("onSdk", [this](const std::string& arg) {
            received.push_back(arg);
            onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
        });
        // Posts to its own object by the literal name "SDK", so the host must carry that name for
        // the chain to go on.
        RegisterMethod("again", [](const std::string& arg) {
            Note("again " + arg);
            Engine::PostMessage("SDK", "again", arg + "+");
        });
    }
    std::vector<std::string> received;
    // Taken at construction, so the component has to be created on the thread that runs the
    // frames.
    std::thread::id mainThread = std::this_thread::get_id();
    bool onMainThread = true;
};

// The queue promises no order between threads, only within one. Each message is "thread:index",
// and next[t] holds the index expected from thread t: after "2:16" the next one from thread 2 must
// be "2:17", whatever arrives in between.
TEST_F(EngineFrameTest, MessagesFromOtherThreadsArriveOnTheMainThreadInOrder) {
    auto receiver = GameObject::Create("SDK")->AddComponent<Receiver>();
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) Engine::PostMessage("SDK", "onSdk", std::to_string(t) + ":" + std::to_string(i));
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_TRUE(receiver->received.empty());  // nothing before the next frame

    RunFrames(1);

    ASSERT_EQ(receiver->received.size(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_TRUE(receiver->onMainThread);
    std::vector<int> next(kThreads, 0);
    for (const std::string& m : receiver->received) {
        int t = std::stoi(m.substr(0, m.find(':')));
        EXPECT_EQ(std::stoi(m.substr(m.find(':') + 1)), next[t]++) << m;
    }
}

// A message posted by a handler joins the next frame's batch, so three frames deliver exactly
// three; delivery in the same frame would never end.
TEST_F(EngineFrameTest, MessagesPostedWhileDeliveringWaitForTheNextFrame) {
    GameObject::Create("SDK")->AddComponent<Receiver>();
    Engine::PostMessage("SDK", "again", "x");
    RunFrames(3);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"again x", "again x+", "again x++"}));
}

// Hidden has the right component and method, so being inactive is the only reason its message
// finds no object. The second frame would repeat the warnings if a failed message were kept in the
// queue.
TEST_F(EngineFrameTest, UndeliverableMessagesAreWarnedAndDropped) {
    GameObject::Create("SDK")->AddComponent<Receiver>();
    auto hidden = GameObject::Create("Hidden");
    hidden->AddComponent<Receiver>();
    hidden->SetActive(false);
    Engine::PostMessage("Nobody", "onSdk", "1");
    Engine::PostMessage("SDK", "noSuchMethod", "2");
    Engine::PostMessage("Hidden", "onSdk", "3");
    RunFrames(2);
    EXPECT_EQ(CountLogged(LogType::Warning, "object Nobody not found"), 1);
    EXPECT_EQ(CountLogged(LogType::Warning, "SendMessage noSuchMethod has no receiver"), 1);
    EXPECT_EQ(CountLogged(LogType::Warning, "object Hidden not found"), 1);
    EXPECT_TRUE(hidden->GetComponent<Receiver>()->received.empty());
}

}  // namespace
}  // namespace rook::engine
