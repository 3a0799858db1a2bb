/*
 * Runs routines through the engine and checks when they resume and when their frames are
 * destroyed. Routines write to the journal through Note, which puts the frame number first, so one
 * comparison covers both order and timing. FrameTracker counts live frames through a pointer to a
 * counter outside them. Frames advance virtual time by 1/30 s, which is why a one-second wait ends
 * 30 frames after it began.
 */
#include "platform/engine/time/Routine.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "platform/engine/scene/Behaviour.h"
#include "testing/EngineTest.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/RoutineScheduler.h"
#include "platform/engine/time/Time.h"
#include "platform/engine/time/Wait.h"

namespace rook::engine {
namespace {

// Anything noted before the first RunFrames carries frame 0, which shows that it ran inside
// StartCoroutine itself.
void Note(const std::string& what) { Journal().push_back(std::to_string(Time::frameCount()) + " " + what); }

// Lives in a routine's frame: its destructor shows that the frame was destroyed.
struct FrameTracker {
    explicit FrameTracker(int* live) : live(live) { ++*live; }
    ~FrameTracker() { --*live; }
    int* live;
};

class Host : public Behaviour {
    ROOK_COMPONENT(Host)
};

// Awaitables are usually temporaries; these helpers give each kind its own routine.
Routine NextFrame() {
    co_await WaitForNextFrame();
    Note("next frame");
}
Routine Seconds(double s, const char* name) {
    co_await WaitForSeconds(s);
    Note(name);
}
Routine Realtime(double s, const char* name) {
    co_await WaitForSecondsRealtime(s);
    Note(name);
}
Routine EndOfFrame() {
    co_await WaitForEndOfFrame();
    Note("end of frame");
}
// Takes a pointer so that the test can flip the flag while the routine is suspended; the flag must
// outlive the routine.
Routine Until(const bool* flag) {
    co_await WaitUntil([flag] { return *flag; });
    Note("until");
}
// Has no way to finish, so live drops only when the scheduler destroys the frame.
Routine Forever(int* live) {
    FrameTracker t(live);
    for (;;) co_await WaitForNextFrame();
}

class RoutineTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        object = GameObject::Create("host");
        host = object->AddComponent<Host>();
    }
    std::shared_ptr<GameObject> object;
    std::shared_ptr<Host> host;
    int live = 0;  // frames alive; outlives the test body, for frames the teardown destroys
};

using Lines = std::vector<std::string>;

// Seconds suspends before its Note, so only the second routine leaves a line, and it does so with
// no frame run.
TEST_F(RoutineTest, StartRunsAtOnceUpToTheFirstWait) {
    host->StartCoroutine(Seconds(1, "later"));
    auto first = [](void) -> Routine {
        Note("first step");
        co_await WaitForNextFrame();
    };
    host->StartCoroutine(first());
    EXPECT_EQ(Journal(), (Lines{"0 first step"}));
}

// At 1/30 s a frame, 0.5 s ends in frame 15 and one real second in frame 30. Zero seconds still
// waits for frame 1. The flag is set after frame 9, so frame 10 is the first to see it. The
// end-of-frame routine was started second but logs last in frame 1, because its pass comes later.
TEST_F(RoutineTest, EachWaitResumesInItsFrame) {
    bool flag = false;
    host->StartCoroutine(NextFrame());
    host->StartCoroutine(EndOfFrame());
    host->StartCoroutine(Seconds(0.5, "half a second"));
    host->StartCoroutine(Seconds(0, "zero seconds"));
    host->StartCoroutine(Realtime(1, "one real second"));
    host->StartCoroutine(Until(&flag));
    RunFrames(9);
    flag = true;
    RunFrames(30);
    EXPECT_EQ(Journal(), (Lines{"1 next frame", "1 zero seconds", "1 end of frame", "10 until", "15 half a second",
                                "30 one real second"}));
    EXPECT_EQ(RoutineScheduler::count(), 0u);
}

// With the scale at 0, 60 frames leave game time at 0 while the real-time wait ends in frame 30.
// The game second then needs 30 more frames at scale 1, which gives frame 90.
TEST_F(RoutineTest, GameTimeWaitsFollowTimeScaleRealTimeWaitsDoNot) {
    host->StartCoroutine(Seconds(1, "game second"));
    host->StartCoroutine(Realtime(1, "real second"));
    Time::SetTimeScale(0);
    RunFrames(60);
    EXPECT_EQ(Journal(), (Lines{"30 real second"}));
    Time::SetTimeScale(1);
    RunFrames(30);
    EXPECT_EQ(Journal(), (Lines{"30 real second", "90 game second"}));
}

// Conditions that already hold do not suspend, so the note appears in frame 0, before any pass has
// polled them.
TEST_F(RoutineTest, AlreadyTrueConditionDoesNotWait) {
    auto r = [](void) -> Routine {
        co_await WaitUntil([] { return true; });
        co_await WaitWhile([] { return false; });
        Note("went straight on");
    };
    host->StartCoroutine(r());
    EXPECT_EQ(Journal(), (Lines{"0 went straight on"}));
}

// The name is taken by value so that the coroutine frame owns it across waits. With frames at 0
// the child finishes without suspending.
Routine Child(std::string name, int frames) {
    Note(name + " starts");
    for (int i = 0; i < frames; ++i) co_await WaitForNextFrame();
    Note(name + " ends");
}

Routine Parent() {
    Note("parent starts");
    co_await Child("waiting child", 2);
    Note("parent after waiting child");
    co_await Child("quick child", 0);
    Note("parent after quick child");
    co_await WaitForEndOfFrame();
    Note("parent ends");
}

// The waiting child ends in frame 2, and its parent goes on in that same resume, straight through
// the quick child. The end-of-frame wait begun there is served by the later pass of frame 2, so
// the parent does not wait for frame 3.
TEST_F(RoutineTest, AwaitedRoutineRunsNestedAndResumesItsParent) {
    Coroutine c = host->StartCoroutine(Parent());
    EXPECT_TRUE(c.running());
    RunFrames(3);
    EXPECT_EQ(Journal(), (Lines{"0 parent starts", "0 waiting child starts", "2 waiting child ends",
                                "2 parent after waiting child", "2 quick child starts", "2 quick child ends",
                                "2 parent after quick child", "2 parent ends"}));
    EXPECT_FALSE(c.running());
}

// Each level awaits the next, so a depth of n leaves n + 1 frames alive, with the innermost one
// holding the wait.
Routine Nested(int* live, int depth) {
    FrameTracker t(live);
    if (depth > 0) {
        co_await Nested(live, depth - 1);
    } else {
        for (;;) co_await WaitForSeconds(10);
    }
}

TEST_F(RoutineTest, StoppingDestroysFramesNestedOnesIncluded) {
    Coroutine deep = host->StartCoroutine(Nested(&live, 3));
    Coroutine other = host->StartCoroutine(Forever(&live));
    RunFrames(2);
    // Depth 3 gives four nested frames, and Forever adds one.
    EXPECT_EQ(live, 5);
    host->StopCoroutine(deep);
    // The routine is suspended, so stopping it destroys its four frames within the call, with no
    // further pass.
    EXPECT_EQ(live, 1);
    EXPECT_FALSE(deep.running());
    EXPECT_TRUE(other.running());
    host->StopAllCoroutines();
    EXPECT_EQ(live, 0);
    RunFrames(1);
    EXPECT_EQ(RoutineScheduler::count(), 0u);
}

TEST_F(RoutineTest, HostDestructionOrDeactivationStopsRoutinesDisablingDoesNot) {
    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to this plain function pointer type, which
        // also fixes their auto parameters.
        void (*act)(const std::shared_ptr<GameObject>&, const std::shared_ptr<Host>&);
        int liveAfter;
    } const cases[] = {
        {"disabled", [](auto&, auto& h) { h->SetEnabled(false); }, 2},
        {"deactivated", [](auto& o, auto&) { o->SetActive(false); }, 0},
        {"component destroyed", [](auto&, auto& h) { Object::DestroyImmediate(h); }, 0},
        {"object destroyed", [](auto& o, auto&) { Object::DestroyImmediate(o); }, 0},
        {"object destroyed at frame end", [](auto& o, auto&) { Object::Destroy(o); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        live = 0;
        auto o = GameObject::Create("h");
        auto h = o->AddComponent<Host>();
        h->StartCoroutine(Nested(&live, 1));
        c.act(o, h);
        // Object::Destroy takes effect only at the end of a frame, so that case needs one to run;
        // the other cases have acted already.
        RunFrames(1);
        EXPECT_EQ(live, c.liveAfter);
        if (IsAlive(o)) Object::DestroyImmediate(o);
        EXPECT_EQ(live, 0);
    }
}

class SelfStopper : public Behaviour {
    ROOK_COMPONENT(SelfStopper)

public:
    int live = 0;
    Routine StopsItself() {
        FrameTracker t(&live);
        co_await WaitForNextFrame();
        // The routine is executing, so this only requests the stop. The note below still runs, and
        // the next co_await hands control back to Resume, which destroys the frame.
        StopAllCoroutines();
        Note("still running until the next wait");
        co_await WaitForNextFrame();
        Note("never");
    }
    Routine DestroysItsHost() {
        // The tracker points into the component itself. This works after the host is destroyed
        // because the run holds a reference to it and lets go only after the frames are gone.
        FrameTracker t(&live);
        co_await WaitForNextFrame();
        Object::DestroyImmediate(gameObject());
        Note("host gone");
        co_await WaitForNextFrame();
        Note("never");
    }
};

TEST_F(RoutineTest, ARoutineMayStopItselfOrDestroyItsHost) {
    auto a = GameObject::Create("a")->AddComponent<SelfStopper>();
    auto b = GameObject::Create("b")->AddComponent<SelfStopper>();
    a->StartCoroutine(a->StopsItself());
    b->StartCoroutine(b->DestroysItsHost());
    RunFrames(3);
    EXPECT_EQ(Journal(), (Lines{"1 still running until the next wait", "1 host gone"}));
    EXPECT_EQ(a->live, 0);
    EXPECT_EQ(b->live, 0);
    EXPECT_TRUE(b->destroyed());
}

Routine Throws(const char* message) {
    // Waiting first makes the throw happen in a later pass rather than inside StartCoroutine.
    co_await WaitForNextFrame();
    throw std::runtime_error(message);
}

Routine CatchesChild() {
    try {
        co_await Throws("child failed");
    } catch (const std::runtime_error& e) {
        Note(std::string("caught ") + e.what());
    }
    // This wait stands after the handler because C++ does not allow co_await inside a catch block.
    co_await WaitForNextFrame();
    Note("parent goes on");
}

// The uncaught error is logged once with its host and ends its own routine. The child's error
// reaches the awaiting parent, which catches it, so nothing is logged and the parent continues a
// frame later.
TEST_F(RoutineTest, AnEscapingExceptionEndsOnlyItsRoutine) {
    Coroutine failing = host->StartCoroutine(Throws("bad step"));
    Coroutine other = host->StartCoroutine(Forever(&live));
    host->StartCoroutine(CatchesChild());
    RunFrames(3);
    EXPECT_FALSE(failing.running());
    EXPECT_TRUE(other.running());
    EXPECT_EQ(CountLogged(LogType::Error, "Routine of Host on 'host' failed: bad step"), 1);
    EXPECT_EQ(CountLogged(LogType::Error, "child failed"), 0);
    EXPECT_EQ(Journal(), (Lines{"1 caught child failed", "2 parent goes on"}));
}

TEST_F(RoutineTest, ThrowingConditionEndsTheRoutine) {
    int polls = 0;
    // The counter is passed as a parameter because parameters are copied into the coroutine frame,
    // whereas captures would stay in the lambda object.
    auto r = [](int* polls) -> Routine {
        co_await WaitUntil([polls] {
            if (++*polls == 3) throw std::runtime_error("condition broke");
            return false;
        });
    };
    Coroutine c = host->StartCoroutine(r(&polls));
    RunFrames(5);
    EXPECT_FALSE(c.running());
    // Five frames were run, so a count that stays at 3 shows that the condition is not polled
    // again after it throws.
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(CountLogged(LogType::Error, "condition broke"), 1);
}

// The child started first and so comes first in the list. When it ends in frame 3, the waiter is
// polled later in the same pass and resumes in that frame too.
TEST_F(RoutineTest, ARoutineCanWaitForAStartedOne) {
    Coroutine child = host->StartCoroutine(Child("started child", 3));
    auto waiter = [](Coroutine c) -> Routine {
        co_await c;
        Note("waiter resumes");
    };
    host->StartCoroutine(waiter(child));
    RunFrames(4);
    EXPECT_EQ(Journal(), (Lines{"0 started child starts", "3 started child ends", "3 waiter resumes"}));
}

// A custom awaitable that hands back a value.
class WaitForAnswer : public Wait {
public:
    explicit WaitForAnswer(const int* answer) : answer_(answer) {}
    bool Ready() override { return *answer_ != 0; }
    // The return value becomes the value of the co_await expression.
    int await_resume() const { return *answer_; }

private:
    const int* answer_;
};

// Two frames poll a zero answer, and the value set after them is picked up in frame 3.
TEST_F(RoutineTest, CustomAwaitablesPollAndReturnValues) {
    int answer = 0;
    auto r = [](const int* answer) -> Routine {
        int got = co_await WaitForAnswer(answer);
        Note("answer " + std::to_string(got));
    };
    host->StartCoroutine(r(&answer));
    RunFrames(2);
    answer = 42;
    RunFrames(1);
    EXPECT_EQ(Journal(), (Lines{"3 answer 42"}));
}

TEST_F(RoutineTest, InactiveOrEmptyStartsAreRefused) {
    object->SetActive(false);
    Coroutine c = host->StartCoroutine(Forever(&live));
    EXPECT_FALSE(c);
    // The body never began, so its tracker was never constructed.
    EXPECT_EQ(live, 0);
    EXPECT_EQ(CountLogged(LogType::Error, "game object 'host' is inactive"), 1);
    object->SetActive(true);
    EXPECT_FALSE(host->StartCoroutine(Routine()));
}

TEST_F(RoutineTest, ShutdownDestroysEverySuspendedFrame) {
    host->StartCoroutine(Nested(&live, 4));
    GameObject::Create("other")->AddComponent<Host>()->StartCoroutine(Forever(&live));
    RunFrames(2);
    // Depth 4 gives five frames, plus one Forever on another object.
    EXPECT_EQ(live, 6);
    Engine::Shutdown();
    EXPECT_EQ(live, 0);
    EXPECT_EQ(RoutineScheduler::count(), 0u);
}

// The deadline is set anew at each await: the first is at 1 s, frame 30, and the second counts
// from there to 2 s, frame 60.
TEST_F(RoutineTest, ReusedWaitMeasuresFromEachAwait) {
    auto r = [](void) -> Routine {
        WaitForSeconds second(1);
        co_await second;
        Note("first");
        co_await second;
        Note("second");
    };
    host->StartCoroutine(r());
    RunFrames(60);
    EXPECT_EQ(Journal(), (Lines{"30 first", "60 second"}));
}

}  // namespace
}  // namespace rook::engine
