/*
 * Drives components through creation, activation, enabling, frames and destruction, and compares
 * the callbacks they receive with an exact expected sequence. Recorder appends a line per callback
 * to the shared Journal(), stamped with the frame count, so both the order and the frame of a
 * callback are checked. Take empties that journal, so an expectation covers what happened since
 * the previous Take. Changes made between RunFrames calls carry the number of the frame that ran
 * last, and 0 before the first one.
 */
#include "platform/engine/scene/Lifecycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/engine/device/Application.h"
#include "platform/engine/scene/Behaviour.h"
#include "testing/EngineTest.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Time.h"

namespace rook::engine {
namespace {

// Writes "<frame> <name>.<moment>" for every moment it sees.
class Recorder : public Behaviour {
    ROOK_COMPONENT(Recorder)

public:
    std::function<void()> onUpdate;

protected:
    // storedName() skips the liveness check, so a note can be written whatever the destroyed flag
    // says, where name() would throw once it is set.
    void Note(const std::string& moment) {
        Journal().push_back(std::to_string(Time::frameCount()) + " " + storedName() + "." + moment);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationFocus(bool focus) override { Note(focus ? "Focus" : "FocusLost"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Paused" : "Resumed"); }
};

using Lines = std::vector<std::string>;

class LifecycleTest : public EngineTest {
protected:
    // Fixed steps of 0.05 s land on every second 30 fps frame only; 1.0 keeps them out of the way.
    void SetUp() override {
        EngineTest::SetUp();
        Time::SetFixedDeltaTime(1.0f);
    }
    // The exchange hands over the collected lines and leaves an empty journal behind in one step.
    static Lines Take() { return std::exchange(Journal(), {}); }
};

TEST_F(LifecycleTest, ActiveObjectWakesAtOnceAndStartsNextFrame) {
    auto go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    // No frame has run yet, so AddComponent itself must have run both callbacks before returning.
    EXPECT_EQ(Take(), (Lines{"0 a.Awake", "0 a.OnEnable"}));
    RunFrames(2);
    // Start comes once, ahead of the first Update; frame 2 goes straight to Update.
    EXPECT_EQ(Take(), (Lines{"1 a.Start", "1 a.Update", "1 a.LateUpdate", "2 a.Update", "2 a.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesWhenFirstActivated) {
    auto go = GameObject::Create("a");
    go->SetActive(false);
    go->AddComponent<Recorder>();
    RunFrames(1);
    // Even Awake is held back while the object is inactive, although a frame has passed.
    EXPECT_TRUE(Take().empty());
    go->SetActive(true);
    // SetActive wakes the component before returning, after frame 1 and before frame 2, hence the
    // stamp 1. Start still waits for the next frame's start phase.
    EXPECT_EQ(Take(), (Lines{"1 a.Awake", "1 a.OnEnable"}));
    RunFrames(1);
    EXPECT_EQ(Take(), (Lines{"2 a.Start", "2 a.Update", "2 a.LateUpdate"}));
}

TEST_F(LifecycleTest, ParentActivationWakesTheChild) {
    auto parent = GameObject::Create("p");
    parent->SetActive(false);
    auto child = GameObject::Create("c");
    child->transform()->SetParent(parent->transform());
    child->AddComponent<Recorder>();
    // The child's own active flag is untouched; the inactive parent alone keeps it asleep.
    EXPECT_TRUE(Take().empty());
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"0 c.Awake", "0 c.OnEnable"}));
    // Moving under an inactive parent is a deactivation.
    auto inactive = GameObject::Create("i");
    inactive->SetActive(false);
    child->transform()->SetParent(inactive->transform());
    EXPECT_EQ(Take(), (Lines{"0 c.OnDisable"}));
}

TEST_F(LifecycleTest, DisabledBehaviourWakesButStartsOnlyWhenEnabled) {
    auto go = GameObject::Create("a");
    go->SetActive(false);
    auto r = go->AddComponent<Recorder>();
    // The component must be disabled while its object is still inactive. On an active object
    // AddComponent would already have run OnEnable.
    r->SetEnabled(false);
    go->SetActive(true);
    RunFrames(1);
    // Awake depends on activation alone, so it runs at SetActive, in frame 0. The frame that
    // follows adds neither Start nor Update.
    EXPECT_EQ(Take(), (Lines{"0 a.Awake"}));
    EXPECT_FALSE(r->isActiveAndEnabled());
    r->SetEnabled(true);
    RunFrames(1);
    // Enabling brings OnEnable at once, with no second Awake, and the Start that was still due
    // follows in frame 2.
    EXPECT_EQ(Take(), (Lines{"1 a.OnEnable", "2 a.Start", "2 a.Update", "2 a.LateUpdate"}));
}

TEST_F(LifecycleTest, LateStarterKeepsItsPlaceInWakingOrder) {
    auto a = GameObject::Create("a")->AddComponent<Recorder>();
    // Disabled after waking but before the first start phase, so its Start remains due while b
    // starts in frame 1.
    a->SetEnabled(false);
    GameObject::Create("b")->AddComponent<Recorder>();
    RunFrames(1);
    a->SetEnabled(true);
    Take();
    RunFrames(1);
    // b started a frame earlier, yet a is updated first: the place in the list comes from Awake,
    // not from Start.
    EXPECT_EQ(Take(), (Lines{"2 a.Start", "2 a.Update", "2 b.Update", "2 a.LateUpdate", "2 b.LateUpdate"}));
}

// A type that leaves its physics step empty is passed by at fixed steps.
class NoFixedStep : public Recorder {
    ROOK_COMPONENT(NoFixedStep)

protected:
    bool TakesFixedUpdate() const override { return false; }
};

TEST_F(LifecycleTest, StepsAComponentDoesNotTakeAreSkipped) {
    // A 30 fps frame lasts about 0.033 s, so a 0.02 s step falls due in frame 1. With the 1.0 s
    // step from SetUp no FixedUpdate would be due, and the test would prove nothing.
    Time::SetFixedDeltaTime(0.02f);
    GameObject::Create("a")->AddComponent<NoFixedStep>();
    RunFrames(1);
    EXPECT_EQ(Take(), (Lines{"0 a.Awake", "0 a.OnEnable", "1 a.Start", "1 a.Update", "1 a.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyedComponentsLeaveEveryStep) {
    auto a = GameObject::Create("a");
    a->AddComponent<Recorder>();
    auto b = GameObject::Create("b");
    b->AddComponent<Recorder>();
    RunFrames(1);
    GameObject::Destroy(a);
    // Destroy was called between frames, so a goes at the end of frame 2. The lines of frames 2
    // and 3 are discarded, and frame 4 shows what is left.
    RunFrames(2);
    Take();
    RunFrames(1);
    EXPECT_EQ(Take(), (Lines{"4 b.Update", "4 b.LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivationPausesUpdatesWithoutRestarting) {
    auto go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    RunFrames(1);
    Take();
    go->SetActive(false);
    RunFrames(1);
    go->SetActive(true);
    RunFrames(1);
    // Frame 2 leaves no Update line because the object was inactive. Reactivation brings OnEnable
    // alone, without a second Awake or Start.
    EXPECT_EQ(Take(), (Lines{"1 a.OnDisable", "2 a.OnEnable", "3 a.Update", "3 a.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyDuringUpdateFinishesTheFrame) {
    auto go = GameObject::Create("a");
    auto r = go->AddComponent<Recorder>();
    RunFrames(1);
    Take();
    r->onUpdate = [go] { Object::Destroy(go); };
    RunFrames(1);
    // The handles held here keep both objects in memory, so their flags can still be read.
    EXPECT_TRUE(go->destroyed());
    EXPECT_TRUE(r->destroyed());
    RunFrames(1);
    // The object still gets its LateUpdate in frame 2, and the destruction callbacks follow it.
    // The extra frame adds no lines, which shows the component has left the steps.
    EXPECT_EQ(Take(), (Lines{"2 a.Update", "2 a.LateUpdate", "2 a.OnDisable", "2 a.OnDestroy"}));
}

TEST_F(LifecycleTest, ImmediateDestructionSkipsTheRestOfTheFrame) {
    auto first = GameObject::Create("a");
    auto second = GameObject::Create("b");
    // a woke first, so its Update destroys b before b's turn in the same step.
    first->AddComponent<Recorder>()->onUpdate = [second] { Object::DestroyImmediate(second); };
    second->AddComponent<Recorder>();
    RunFrames(1);
    // b has started but gets neither Update nor LateUpdate: its destruction callbacks run inside
    // a's Update, before DestroyImmediate returns.
    EXPECT_EQ(Take(), (Lines{"0 a.Awake", "0 a.OnEnable", "0 b.Awake", "0 b.OnEnable", "1 a.Start", "1 b.Start",
                             "1 a.Update", "1 b.OnDisable", "1 b.OnDestroy", "1 a.LateUpdate"}));
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
    auto go = GameObject::Create("a");
    Object::Destroy(go, 1.0);
    // At 30 fps, 29 frames make about 0.967 s, short of the 1.0 s delay; the 30th frame reaches
    // it.
    RunFrames(29);
    EXPECT_TRUE(IsAlive(go));
    RunFrames(1);
    EXPECT_FALSE(IsAlive(go));

    auto component = GameObject::Create("b")->AddComponent<Recorder>();
    Take();
    // Destroying a component leaves its object alive; the object merely stops returning it from
    // GetComponent.
    Object::Destroy(component);
    EXPECT_TRUE(IsAlive(component));
    RunFrames(1);
    EXPECT_FALSE(IsAlive(component));
    EXPECT_TRUE(IsAlive(GameObject::Find("b")));
    EXPECT_EQ(GameObject::Find("b")->GetComponent<Recorder>(), nullptr);
}

TEST_F(LifecycleTest, DestroyingAnObjectTearsDownItsWholeTree) {
    auto root = GameObject::Create("root");
    auto child = GameObject::Create("child");
    auto grandchild = GameObject::Create("grandchild");
    child->transform()->SetParent(root->transform());
    grandchild->transform()->SetParent(child->transform());
    for (const auto& g : {root, child, grandchild}) g->AddComponent<Recorder>();
    auto sleeping = GameObject::Create("sleeping");
    // Deactivated before it gets its component, so that component has no chance to wake.
    sleeping->SetActive(false);
    sleeping->transform()->SetParent(child->transform());
    auto never = sleeping->AddComponent<Recorder>();
    Take();

    Object::DestroyImmediate(root);
    // Parents first; a component that never woke gets no callbacks.
    EXPECT_EQ(Take(), (Lines{"0 root.OnDisable", "0 root.OnDestroy", "0 child.OnDisable", "0 child.OnDestroy",
                             "0 grandchild.OnDisable", "0 grandchild.OnDestroy"}));
    for (const auto& g : {root, child, grandchild, sleeping}) EXPECT_TRUE(g->destroyed());
    // With no callbacks to journal, the flag is the evidence that the sleeping component was
    // destroyed too.
    EXPECT_TRUE(never->destroyed());
}

TEST_F(LifecycleTest, ComponentsAddedDuringUpdateStartNextFrame) {
    auto go = GameObject::Create("a");
    auto r = go->AddComponent<Recorder>();
    RunFrames(1);
    bool created = false;
    r->onUpdate = [&created] {
        // The exchange returns the old value: false on the first call, which creates the object,
        // and true afterwards. Without it a new object would appear in every frame.
        if (std::exchange(created, true)) return;
        GameObject::Create("late")->AddComponent<Recorder>();
    };
    RunFrames(2);
    // The late component wakes inside a's Update in frame 2, but gets no Update or LateUpdate in
    // that frame because it has not started. In frame 3 its Start precedes both Updates.
    EXPECT_EQ(Take(), (Lines{"0 a.Awake", "0 a.OnEnable", "1 a.Start", "1 a.Update", "1 a.LateUpdate",
                             "2 a.Update", "2 late.Awake", "2 late.OnEnable", "2 a.LateUpdate", "3 late.Start",
                             "3 a.Update", "3 late.Update", "3 a.LateUpdate", "3 late.LateUpdate"}));
}

TEST_F(LifecycleTest, FailingCallbackIsReportedAndOthersGoOn) {
    auto bad = GameObject::Create("bad");
    auto good = GameObject::Create("good");
    bad->AddComponent<Recorder>()->onUpdate = [] { throw std::runtime_error("boom"); };
    good->AddComponent<Recorder>();
    RunFrames(2);
    // The callback throws in both frames and is reported twice, so a failure does not disable the
    // component.
    EXPECT_EQ(CountLogged(LogType::Error, "Update of Recorder on 'bad' failed: boom"), 2);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "2 good.LateUpdate"), 1);
    // The failing component itself still receives the later step of the same frame.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "2 bad.LateUpdate"), 1);
}

TEST_F(LifecycleTest, FixedUpdateRunsBeforeUpdateOncePerStep) {
    // One 0.02 s step fits into the first frame of about 0.033 s; the second, due at 0.04 s,
    // belongs to the next frame.
    Time::SetFixedDeltaTime(0.02f);
    GameObject::Create("a")->AddComponent<Recorder>();
    RunFrames(1);
    EXPECT_EQ(Take(), (Lines{"0 a.Awake", "0 a.OnEnable", "1 a.Start", "1 a.FixedUpdate", "1 a.Update",
                             "1 a.LateUpdate"}));
}

TEST_F(LifecycleTest, FocusAndPauseReachActiveObjects) {
    auto shown = GameObject::Create("shown");
    shown->AddComponent<Recorder>()->SetEnabled(false);  // disabled still hears it
    auto hidden = GameObject::Create("hidden");
    hidden->AddComponent<Recorder>();
    hidden->SetActive(false);
    // Drops the waking and disabling lines, so what remains comes from the focus and pause calls.
    Take();

    Application::SetFocus(false);
    Application::SetFocus(false);  // no change, no call
    Application::SetPause(true);
    Application::SetPause(false);
    Application::SetFocus(true);
    EXPECT_EQ(Take(), (Lines{"0 shown.FocusLost", "0 shown.Paused", "0 shown.Resumed", "0 shown.Focus"}));
    EXPECT_TRUE(Application::isFocused());
    EXPECT_FALSE(Application::isPaused());
}

}  // namespace
}  // namespace rook::engine
