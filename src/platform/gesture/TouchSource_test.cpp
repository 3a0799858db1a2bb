// The touch source: events injected between frames become the next frame's touches, one
// phase a finger a frame, none lost.

#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/time/Time.h"
#include "platform/gesture/TouchSource.h"
#include "testing/EngineTest.h"

namespace rook::gesture {
namespace {

using P = TouchPhase;

class TouchSourceTest : public engine::EngineTest {
protected:
    static Touch Only() {
        EXPECT_EQ(TouchSource::touchCount(), 1);
        return TouchSource::GetTouch(0);
    }
};

TEST_F(TouchSourceTest, DownAndUpBetweenTwoFramesAreSeenInTwoFrames) {
    TouchSource::Inject(3, P::Began, {10, 20});
    TouchSource::Inject(3, P::Ended, {10, 20});
    EXPECT_EQ(TouchSource::touchCount(), 0);  // nothing before the frame
    RunFrames(1);
    EXPECT_EQ(Only().phase, P::Began);
    EXPECT_EQ(Only().fingerId, 3);
    RunFrames(1);
    EXPECT_EQ(Only().phase, P::Ended);
    RunFrames(1);
    EXPECT_EQ(TouchSource::touchCount(), 0);
}

TEST_F(TouchSourceTest, MovesBetweenFramesMergeAndALiftAfterThemJoinsThem) {
    TouchSource::Inject(0, P::Began, {100, 100});
    RunFrames(1);
    TouchSource::Inject(0, P::Moved, {110, 100});
    TouchSource::Inject(0, P::Moved, {120, 105});
    RunFrames(1);
    EXPECT_EQ(Only().phase, P::Moved);
    EXPECT_EQ(Only().position, engine::Vector2(120, 105));
    EXPECT_EQ(Only().deltaPosition, engine::Vector2(20, 5));
    TouchSource::Inject(0, P::Moved, {125, 105});
    TouchSource::Inject(0, P::Ended, {130, 100});
    RunFrames(1);
    EXPECT_EQ(Only().phase, P::Ended);
    EXPECT_EQ(Only().deltaPosition, engine::Vector2(10, -5));
}

TEST_F(TouchSourceTest, AHeldFingerWithoutEventsIsStationary) {
    TouchSource::Inject(0, P::Began, {100, 100});
    RunFrames(1);
    EXPECT_FLOAT_EQ(Only().deltaTime, 0);
    TouchSource::Inject(0, P::Moved, {104, 100});
    RunFrames(2);
    EXPECT_EQ(Only().phase, P::Stationary);
    EXPECT_EQ(Only().deltaPosition, engine::Vector2(0, 0));
    EXPECT_FLOAT_EQ(Only().deltaTime, engine::Time::unscaledDeltaTime());
    EXPECT_GT(Only().deltaTime, 0);
}

TEST_F(TouchSourceTest, EventsAfterALiftWaitForTheNextFrame) {
    TouchSource::Inject(0, P::Began, {100, 100});
    RunFrames(1);
    TouchSource::Inject(0, P::Ended, {100, 100});
    TouchSource::Inject(0, P::Began, {300, 300});
    TouchSource::Inject(0, P::Moved, {310, 300});
    RunFrames(1);
    EXPECT_EQ(Only().phase, P::Ended);
    RunFrames(1);
    EXPECT_EQ(Only().phase, P::Began);
    EXPECT_EQ(Only().position, engine::Vector2(300, 300));
    RunFrames(1);
    EXPECT_EQ(Only().phase, P::Moved);
    EXPECT_EQ(CountLogged(engine::LogType::Warning, "Touch"), 0);
}

TEST_F(TouchSourceTest, TouchesKeepTheOrderTheFingersWentDownIn) {
    TouchSource::Inject(7, P::Began, {1, 1});
    TouchSource::Inject(2, P::Began, {2, 2});
    RunFrames(1);
    ASSERT_EQ(TouchSource::touchCount(), 2);
    EXPECT_EQ(TouchSource::GetTouch(0).fingerId, 7);
    EXPECT_EQ(TouchSource::GetTouch(1).fingerId, 2);
    EXPECT_EQ(TouchSource::touches().size(), 2u);
}

struct RefusedCase {
    const char* name;
    bool downFirst;
    P phase;
    const char* why;
};

class RefusedEvents : public TouchSourceTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedEvents, AreDroppedWithAWarning) {
    const auto& c = GetParam();
    if (c.downFirst) {
        TouchSource::Inject(4, P::Began, {5, 5});
        RunFrames(1);
    }
    TouchSource::Inject(4, c.phase, {50, 50});
    RunFrames(1);
    EXPECT_EQ(CountLogged(engine::LogType::Warning, c.why), 1);
    if (c.downFirst) {
        EXPECT_EQ(Only().position, engine::Vector2(5, 5));
    } else {
        EXPECT_EQ(TouchSource::touchCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Touch, RefusedEvents,
                         ::testing::Values(RefusedCase{"BeganTwice", true, P::Began, "finger 4 dropped: the finger is already down"},
                                           RefusedCase{"MovedUp", false, P::Moved, "Moved for finger 4 dropped: the finger is not down"},
                                           RefusedCase{"EndedUp", false, P::Ended, "Ended for finger 4 dropped"},
                                           RefusedCase{"CanceledUp", false, P::Canceled, "Canceled for finger 4 dropped"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TouchSourceTest, OutOfRangeIndexGivesANeutralTouch) {
    const Touch t = TouchSource::GetTouch(5);
    EXPECT_EQ(t.phase, P::Canceled);
    EXPECT_EQ(TouchSource::GetTouch(-1).fingerId, 0);
}

TEST_F(TouchSourceTest, InjectedFromAnotherThreadArrivesNextFrame) {
    std::thread bot([] {
        for (int finger = 0; finger < 5; ++finger) TouchSource::Inject(finger, P::Began, {float(finger), 0});
    });
    bot.join();
    RunFrames(1);
    EXPECT_EQ(TouchSource::touchCount(), 5);
}

TEST_F(TouchSourceTest, AFloodIsCutAtTheCapWithOneWarning) {
    TouchSource::Inject(0, P::Began, {0, 0});
    RunFrames(1);
    for (int i = 0; i < 10000; ++i) TouchSource::Inject(0, P::Moved, {float(i), 0});
    RunFrames(1);
    EXPECT_EQ(CountLogged(engine::LogType::Warning, "in one frame dropped"), 1);
    EXPECT_EQ(Only().position.x, 4095);  // the first 4096 moves count
}

TEST_F(TouchSourceTest, ShutdownForgetsFingersAndWaitingEvents) {
    TouchSource::Inject(0, P::Began, {0, 0});
    RunFrames(1);
    TouchSource::Inject(1, P::Began, {0, 0});
    engine::Engine::Shutdown();
    EXPECT_EQ(TouchSource::touchCount(), 0);
    RunFrames(1);
    EXPECT_EQ(TouchSource::touchCount(), 0);
}

}  // namespace
}  // namespace rook::gesture
