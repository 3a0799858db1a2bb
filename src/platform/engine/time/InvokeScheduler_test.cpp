/*
 * Tests timed calls by running whole frames of 1/30 second and comparing the journal, whose lines
 * start with the frame number. A delay thus maps to a frame: 0.1 second is frame 3, 0.5 is frame
 * 15 and 1.0 is frame 30 when counted from time 0. The fixture makes one host whose methods write
 * lines, cancel, repeat, throw or take a string.
 */
#include "platform/engine/time/InvokeScheduler.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/scene/Behaviour.h"
#include "testing/EngineTest.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Time.h"

namespace rook::engine {
namespace {

void Note(const std::string& what) { Journal().push_back(std::to_string(Time::frameCount()) + " " + what); }

class Caller : public Behaviour {
    ROOK_COMPONENT(Caller)

public:
    Caller() {
        // The lambda keeps only the pointer, which stays valid because it points to a string
        // literal.
        for (const char* name : {"a", "b", "c"}) RegisterMethod(name, [name] { Note(name); });
        RegisterMethod("cancelsB", [this] {
            Note("cancelsB");
            CancelInvoke("b");
        });
        RegisterMethod("again", [this] {
            Note("again");
            Invoke("again", 0);
        });
        RegisterMethod("fails", [] { throw std::runtime_error("call failed"); });
        RegisterMethod("textOnly", [](const std::string&) {});
    }
};

class InvokeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        caller = GameObject::Create("caller")->AddComponent<Caller>();
    }
    std::shared_ptr<Caller> caller;
};

using Lines = std::vector<std::string>;

TEST_F(InvokeTest, CallsRunWhenTheirGameTimeHasCome) {
    caller->Invoke("c", 1.0);
    caller->Invoke("b", 0.5);
    caller->Invoke("a", 0);
    caller->Invoke("a", -3);  // as 0
    EXPECT_TRUE(caller->IsInvoking("b"));
    RunFrames(30);
    EXPECT_EQ(Journal(), (Lines{"1 a", "1 a", "15 b", "30 c"}));
    EXPECT_FALSE(caller->IsInvoking());
}

// The calls are made at about 0.033, so b and a fall due at 0.053 and c at 0.063, all before frame
// 2 at 0.067. The deadline puts c last although it was made first; b and a tie and keep the order
// they were made in.
TEST_F(InvokeTest, DueCallsRunInDeadlineOrder) {
    RunFrames(1);
    caller->Invoke("c", 0.03);
    caller->Invoke("b", 0.02);
    caller->Invoke("a", 0.02);
    RunFrames(1);
    EXPECT_EQ(Journal(), (Lines{"2 b", "2 a", "2 c"}));
}

// The call made inside frame 1 carries that frame's number, so it has to wait for frame 2.
TEST_F(InvokeTest, ZeroDelayMeansTheNextFrameEvenFromACall) {
    caller->Invoke("again", 0);
    RunFrames(3);
    EXPECT_EQ(Journal(), (Lines{"1 again", "2 again", "3 again"}));
}

TEST_F(InvokeTest, CancellingByNameOrAll) {
    caller->Invoke("a", 0.1);
    caller->Invoke("b", 0.1);
    caller->Invoke("c", 0.1);
    caller->CancelInvoke("b");
    EXPECT_FALSE(caller->IsInvoking("b"));
    EXPECT_TRUE(caller->IsInvoking());
    RunFrames(3);
    EXPECT_EQ(Journal(), (Lines{"3 a", "3 c"}));

    caller->Invoke("a", 0.1);
    caller->CancelInvoke();
    RunFrames(5);
    EXPECT_EQ(Journal().size(), 2u);
}

// Both calls are already picked as due when the first one runs, so this covers the second look-up
// in RunDue.
TEST_F(InvokeTest, ACallCanCancelAnotherDueInTheSameFrame) {
    caller->Invoke("cancelsB", 0);
    caller->Invoke("b", 0);
    RunFrames(2);
    EXPECT_EQ(Journal(), (Lines{"1 cancelsB"}));
}

// With time stopped at 0, b is due at once but a, due at 0.1, is not. After 30 frames the scale
// returns to 1 and three more steps bring a in at frame 33.
TEST_F(InvokeTest, GameTimeStandsStillAtTimeScaleZero) {
    Time::SetTimeScale(0);
    caller->Invoke("a", 0.1);
    caller->Invoke("b", 0);
    RunFrames(30);
    EXPECT_EQ(Journal(), (Lines{"1 b"}));
    Time::SetTimeScale(1);
    RunFrames(3);
    EXPECT_EQ(Journal(), (Lines{"1 b", "33 a"}));
}

TEST_F(InvokeTest, UnknownMethodsAreWarnedAndFailuresReported) {
    caller->Invoke("missing", 0);
    caller->Invoke("textOnly", 0);
    // No frame has run yet: calls that can't work are warned about when made and are not queued.
    EXPECT_FALSE(caller->IsInvoking());
    EXPECT_EQ(CountLogged(LogType::Warning, "Trying to Invoke method: Caller.missing couldn't be called."), 1);
    EXPECT_EQ(CountLogged(LogType::Warning, "Caller.textOnly"), 1);

    caller->Invoke("fails", 0);
    // Queued behind the throwing call to show that its failure doesn't stop the rest of the pass.
    caller->Invoke("a", 0);
    RunFrames(1);
    EXPECT_EQ(CountLogged(LogType::Error, "Invoke fails of Caller on 'caller' failed: call failed"), 1);
    EXPECT_EQ(Journal(), (Lines{"1 a"}));
}

// The fixture still holds the pointer, so it is the destroyed state, not a freed object, that
// drops the call and makes a later Invoke throw. The second host shows that only the destroyed one
// loses its calls.
TEST_F(InvokeTest, DestroyingTheHostCancelsItsCalls) {
    caller->Invoke("a", 0.5);
    auto other = GameObject::Create("other")->AddComponent<Caller>();
    other->Invoke("b", 0.5);
    Object::Destroy(caller->gameObject());
    RunFrames(30);
    EXPECT_EQ(Journal(), (Lines{"15 b"}));
    EXPECT_THROW(caller->Invoke("a", 0), MissingReferenceError);
}

TEST_F(InvokeTest, CallsGoOnWhileTheObjectIsInactive) {
    caller->Invoke("a", 0.1);
    caller->gameObject()->SetActive(false);
    RunFrames(3);
    EXPECT_EQ(Journal(), (Lines{"3 a"}));
}

}  // namespace
}  // namespace rook::engine
