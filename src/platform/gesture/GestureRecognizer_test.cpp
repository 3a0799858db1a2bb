// The recognition rules, one finger and two, driven through the touch source on the virtual
// clock (30 frames a second): each rule at both sides of its threshold.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "testing/GestureTest.h"

namespace rook::gesture {
namespace {

using P = TouchPhase;
using T = GestureType;

class GestureRulesTest : public GestureTest {};

struct OneFingerCase {
    const char* name;
    std::vector<FingerEvent> events;
    std::vector<std::string> kinds;  // without TouchDown and LongTap
};

class OneFingerRules : public GestureTest, public ::testing::WithParamInterface<OneFingerCase> {};

TEST_P(OneFingerRules, RaiseTheirRecords) {
    const auto& c = GetParam();
    int last = 0;
    for (const auto& e : c.events) last = std::max(last, e.frame);
    for (int frame = 1; frame <= last + 2; ++frame) {
        for (const auto& e : c.events) {
            if (e.frame == frame) TouchSource::Inject(e.finger, e.phase, {e.x, e.y});
        }
        engine::Engine::Frame();
    }
    EXPECT_EQ(Kinds(), c.kinds);
}

// The defaults: tap radius 10 px, long-tap time 1 s (30 frames), swipe 1000 px/s (33.3 px a frame).
INSTANTIATE_TEST_SUITE_P(
    Gestures, OneFingerRules,
    ::testing::Values(
        OneFingerCase{"QuickTap",
                      {{1, 0, P::Began, 100, 100}, {3, 0, P::Ended, 100, 100}},
                      {"TouchStart", "TouchUp", "SimpleTap"}},
        OneFingerCase{"TapThatStraysToTheRadiusIsATap",
                      {{1, 0, P::Began, 100, 100}, {2, 0, P::Moved, 106, 108}, {3, 0, P::Ended, 106, 108}},
                      {"TouchStart", "TouchUp", "SimpleTap"}},
        OneFingerCase{"PastTheRadiusIsADrag",
                      {{1, 0, P::Began, 100, 100}, {2, 0, P::Moved, 111, 100}, {3, 0, P::Ended, 111, 100}},
                      {"TouchStart", "DragStart", "TouchUp", "DragEnd"}},
        OneFingerCase{"StrayingAndComingBackIsNoTap",
                      {{1, 0, P::Began, 100, 100},
                       {2, 0, P::Moved, 120, 100},
                       {3, 0, P::Moved, 100, 100},
                       {4, 0, P::Ended, 100, 100}},
                      {"TouchStart", "DragStart", "Drag", "TouchUp", "DragEnd"}},
        OneFingerCase{"ReleasedJustBeforeTheLongTapTimeIsATap",
                      {{1, 0, P::Began, 100, 100}, {30, 0, P::Ended, 100, 100}},
                      {"TouchStart", "TouchUp", "SimpleTap"}},
        OneFingerCase{"ReleasedAtTheLongTapTimeIsALongTap",
                      {{1, 0, P::Began, 100, 100}, {31, 0, P::Ended, 100, 100}},
                      {"TouchStart", "TouchUp", "LongTapStart", "LongTapEnd"}},
        OneFingerCase{"HeldLongTap",
                      {{1, 0, P::Began, 100, 100}, {40, 0, P::Ended, 100, 100}},
                      {"TouchStart", "LongTapStart", "TouchUp", "LongTapEnd"}},
        OneFingerCase{"FastDragIsASwipe",
                      {{1, 0, P::Began, 100, 100},
                       {2, 0, P::Moved, 134, 100},
                       {3, 0, P::Moved, 168, 100},
                       {4, 0, P::Ended, 168, 100}},
                      {"TouchStart", "DragStart", "SwipeStart", "Drag", "Swipe", "TouchUp", "SwipeEnd", "DragEnd"}},
        OneFingerCase{"JustBelowTheSwipeSpeedIsADragOnly",
                      {{1, 0, P::Began, 100, 100},
                       {2, 0, P::Moved, 133, 100},
                       {3, 0, P::Moved, 166, 100},
                       {4, 0, P::Ended, 166, 100}},
                      {"TouchStart", "DragStart", "Drag", "TouchUp", "DragEnd"}},
        OneFingerCase{"CancelMidDragClosesTheDragAndRaisesNoTap",
                      {{1, 0, P::Began, 100, 100},
                       {2, 0, P::Moved, 120, 100},
                       {3, 0, P::Moved, 140, 100},
                       {4, 0, P::Canceled, 140, 100}},
                      {"TouchStart", "DragStart", "Drag", "DragEnd", "Cancel"}},
        OneFingerCase{"CancelBeforeAnythingIsOnlyACancel",
                      {{1, 0, P::Began, 100, 100}, {3, 0, P::Canceled, 100, 100}},
                      {"TouchStart", "Cancel"}},
        OneFingerCase{"CancelDuringALongTapEndsIt",
                      {{1, 0, P::Began, 100, 100}, {35, 0, P::Canceled, 100, 100}},
                      {"TouchStart", "LongTapStart", "LongTapEnd", "Cancel"}},
        OneFingerCase{"LongTapThatMovesAwayStaysALongTapWithTapsFirst",
                      {{1, 0, P::Began, 100, 100},
                       {32, 0, P::Moved, 150, 100},
                       {33, 0, P::Moved, 200, 100},
                       {34, 0, P::Ended, 200, 100}},
                      {"TouchStart", "LongTapStart", "TouchUp", "LongTapEnd"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GestureRulesTest, WithDragsFirstALongTapThatMovesAwayBecomesADrag) {
    service->SetPriorityMode(GesturePriority::Drag);
    Play({{1, 0, P::Began, 100, 100}, {32, 0, P::Moved, 120, 100}, {33, 0, P::Ended, 120, 100}});
    EXPECT_EQ(Kinds(), Names({"TouchStart", "LongTapStart", "LongTapEnd", "DragStart", "TouchUp", "DragEnd"}));
}

TEST_F(GestureRulesTest, LongTapTimeSettingMovesTheEdge) {
    service->SetLongTapTime(0.2f);  // 6 frames
    Play({{1, 0, P::Began, 100, 100}, {6, 0, P::Ended, 100, 100}});
    EXPECT_EQ(Kinds(), Names({"TouchStart", "TouchUp", "SimpleTap"}));
    records.clear();
    Play({{1, 0, P::Began, 100, 100}, {7, 0, P::Ended, 100, 100}});
    EXPECT_EQ(Kinds(), Names({"TouchStart", "TouchUp", "LongTapStart", "LongTapEnd"}));
}

TEST_F(GestureRulesTest, LongTapRepeatsEveryFrameItIsHeldWithTheFrameTime) {
    Play({{1, 0, P::Began, 100, 100}, {36, 0, P::Ended, 100, 100}});
    // Started in frame 31; held in frames 32..35; released in 36.
    const auto held = Of(T::LongTap);
    ASSERT_EQ(held.size(), 4u);
    for (const Gesture& g : held) {
        EXPECT_NEAR(g.deltaTime, kFrame, 1e-6);
        EXPECT_EQ(g.touchCount, 1);
        EXPECT_EQ(g.position, engine::Vector2(100, 100));
    }
    EXPECT_NEAR(Of(T::LongTapStart).at(0).actionTime, 1.0f, 1e-4);
}

TEST_F(GestureRulesTest, TouchDownComesEveryFrameBetweenStartAndUp) {
    Play({{1, 0, P::Began, 100, 100}, {5, 0, P::Ended, 100, 100}});
    EXPECT_EQ(Of(T::TouchDown).size(), 3u);  // frames 2, 3, 4
}

TEST_F(GestureRulesTest, DragRecordsCarryTheFrameMotionAndTheEndItsLastMotion) {
    Play({{1, 0, P::Began, 100, 100},
          {2, 0, P::Moved, 115, 100},
          {3, 0, P::Moved, 125, 104},
          {4, 0, P::Ended, 128, 105}});
    ASSERT_EQ(Of(T::DragStart).size(), 1u);
    EXPECT_EQ(Of(T::DragStart)[0].deltaPosition, engine::Vector2(15, 0));
    // The release frame moved too: a drag step, then the end.
    ASSERT_EQ(Of(T::Drag).size(), 2u);
    EXPECT_EQ(Of(T::Drag)[0].position, engine::Vector2(125, 104));
    EXPECT_EQ(Of(T::Drag)[0].deltaPosition, engine::Vector2(10, 4));
    EXPECT_EQ(Of(T::Drag)[1].position, engine::Vector2(128, 105));
    ASSERT_EQ(Of(T::DragEnd).size(), 1u);
    EXPECT_EQ(Of(T::DragEnd)[0].deltaPosition, engine::Vector2(3, 1));
    EXPECT_EQ(Of(T::DragEnd)[0].startPosition, engine::Vector2(100, 100));
}

TEST_F(GestureRulesTest, ReleasingAStillFingerEndsTheDragWithoutMotion) {
    Play({{1, 0, P::Began, 100, 100}, {2, 0, P::Moved, 130, 100}, {5, 0, P::Ended, 130, 100}});
    ASSERT_EQ(Of(T::DragEnd).size(), 1u);
    EXPECT_EQ(Of(T::DragEnd)[0].deltaPosition, engine::Vector2(0, 0));
}

TEST_F(GestureRulesTest, SwipeEndKnowsItsDirectionLengthAndSpeed) {
    Play({{1, 0, P::Began, 500, 500}, {2, 0, P::Moved, 500, 450}, {3, 0, P::Moved, 500, 400}, {4, 0, P::Ended, 500, 400}});
    ASSERT_EQ(Of(T::SwipeEnd).size(), 1u);
    const Gesture g = Of(T::SwipeEnd)[0];
    EXPECT_EQ(g.swipe, SwipeDirection::Down);
    EXPECT_FLOAT_EQ(g.swipeLength, 100);
    EXPECT_EQ(g.swipeVector, engine::Vector2(0, -100));
    EXPECT_NEAR(g.swipeSpeed, 100 / (3 * kFrame), 1);
}

struct DoubleTapCase {
    const char* name;
    int gapFrames;     // from the first release to the second
    float secondX;     // the first tap is at x 100
    bool isDouble;
};

class DoubleTapRule : public GestureTest, public ::testing::WithParamInterface<DoubleTapCase> {};

TEST_P(DoubleTapRule, NeedsTheSecondTapCloseInTimeAndPlace) {
    const auto& c = GetParam();
    const int up2 = 2 + c.gapFrames;
    Play({{1, 0, P::Began, 100, 100},
          {2, 0, P::Ended, 100, 100},
          {up2 - 1, 0, P::Began, c.secondX, 100},
          {up2, 0, P::Ended, c.secondX, 100}});
    if (c.isDouble) {
        EXPECT_EQ(Kinds(), Names({"TouchStart", "TouchUp", "SimpleTap", "TouchStart", "TouchUp", "DoubleTap", "SimpleTap"}));
        EXPECT_EQ(Of(T::DoubleTap).at(0).position, engine::Vector2(c.secondX, 100));
    } else {
        EXPECT_EQ(Kinds(), Names({"TouchStart", "TouchUp", "SimpleTap", "TouchStart", "TouchUp", "SimpleTap"}));
    }
}

// The defaults: 0.3 s (9 frames) between the releases, 40 px apart.
INSTANTIATE_TEST_SUITE_P(Gestures, DoubleTapRule,
                         ::testing::Values(DoubleTapCase{"Close", 3, 100, true},
                                           DoubleTapCase{"AtTheInterval", 9, 100, true},
                                           DoubleTapCase{"PastTheInterval", 10, 100, false},
                                           DoubleTapCase{"AtTheDistance", 3, 140, true},
                                           DoubleTapCase{"PastTheDistance", 3, 141, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GestureRulesTest, AThirdTapStartsANewPair) {
    Play({{1, 0, P::Began, 100, 100},
          {2, 0, P::Ended, 100, 100},
          {4, 0, P::Began, 100, 100},
          {5, 0, P::Ended, 100, 100},
          {7, 0, P::Began, 100, 100},
          {8, 0, P::Ended, 100, 100},
          {10, 0, P::Began, 100, 100},
          {11, 0, P::Ended, 100, 100}});
    EXPECT_EQ(Of(T::SimpleTap).size(), 4u);
    EXPECT_EQ(Of(T::DoubleTap).size(), 2u);
}

TEST_F(GestureRulesTest, ATapEndsTheFrameSoItIsTheCurrentGesture) {
    Play({{1, 0, P::Began, 100, 100}});
    TouchSource::Inject(0, P::Ended, {100, 100});
    engine::Engine::Frame();
    ASSERT_NE(service->GetCurrentGesture(), nullptr);
    EXPECT_EQ(service->GetCurrentGesture()->type, T::SimpleTap);
    engine::Engine::Frame();
    EXPECT_EQ(service->GetCurrentGesture(), nullptr);
}

// Two fingers: A and B both go down in frame 1, 200 px apart on a line.
TEST_F(GestureRulesTest, TwoFingerDragRaisesNoOneFingerRecords) {
    Play({{1, 0, P::Began, 400, 500},
          {1, 1, P::Began, 600, 500},
          {2, 0, P::Moved, 420, 500},
          {2, 1, P::Moved, 620, 500},
          {3, 0, P::Moved, 440, 500},
          {3, 1, P::Moved, 640, 500},
          {4, 0, P::Ended, 440, 500},
          {4, 1, P::Ended, 640, 500}});
    EXPECT_EQ(Kinds(), Names({"TouchStart", "TouchStart", "TouchStart2Fingers", "DragStart2Fingers", "Drag2Fingers",
                              "TouchUp", "TouchUp", "DragEnd2Fingers"}));
    for (const Gesture& g : records) EXPECT_EQ(g.touchCount, 2) << GestureTypeName(g.type);
    const Gesture drag = Of(T::Drag2Fingers).at(0);
    EXPECT_EQ(drag.position, engine::Vector2(540, 500));
    EXPECT_EQ(drag.deltaPosition, engine::Vector2(20, 0));
    EXPECT_EQ(drag.fingerIndex, -1);
}

TEST_F(GestureRulesTest, ASecondFingerClosesWhatTheFirstBegan) {
    Play({{1, 0, P::Began, 400, 500},
          {2, 0, P::Moved, 430, 500},
          {4, 1, P::Began, 600, 500},
          {6, 1, P::Ended, 600, 500},
          {8, 0, P::Ended, 430, 500}});
    EXPECT_EQ(Kinds(), Names({"TouchStart", "DragStart", "TouchStart", "DragEnd", "TouchStart2Fingers", "TouchUp",
                              "DragEnd2Fingers", "TouchUp"}));
    EXPECT_EQ(Of(T::DragEnd).at(0).deltaPosition, engine::Vector2(0, 0));
}

TEST_F(GestureRulesTest, PinchDeltaIsTheFrameChangeOfTheFingerDistance) {
    Play({{1, 0, P::Began, 400, 500},
          {1, 1, P::Began, 600, 500},
          {2, 0, P::Moved, 390, 500},
          {2, 1, P::Moved, 610, 500},
          {3, 0, P::Moved, 395, 500},
          {4, 0, P::Ended, 395, 500},
          {4, 1, P::Ended, 610, 500}});
    EXPECT_EQ(Kinds(), Names({"TouchStart", "TouchStart", "TouchStart2Fingers", "PinchOut", "PinchIn", "TouchUp",
                              "TouchUp", "PinchEnd", "DragEnd2Fingers"}));
    EXPECT_FLOAT_EQ(Of(T::PinchOut).at(0).deltaPinch, 20);
    EXPECT_FLOAT_EQ(Of(T::PinchIn).at(0).deltaPinch, -5);
    EXPECT_NEAR(Of(T::PinchIn).at(0).deltaTime, kFrame, 1e-6);
}

TEST_F(GestureRulesTest, MinimumPinchLengthHoldsThePinchBack) {
    service->SetMinPinchLength(30);
    Play({{1, 0, P::Began, 400, 500},
          {1, 1, P::Began, 600, 500},
          {2, 1, P::Moved, 630, 500},  // 30: not past it
          {3, 1, P::Moved, 640, 500},  // 40: past it
          {5, 0, P::Ended, 400, 500},
          {5, 1, P::Ended, 640, 500}});
    ASSERT_EQ(Of(T::PinchOut).size(), 1u);
    EXPECT_FLOAT_EQ(Of(T::PinchOut)[0].deltaPinch, 10);
}

TEST_F(GestureRulesTest, TwistReportsTheTurnOfEachFrame) {
    // B turns about A's end by 4 degrees a frame; the twist begins once 5 degrees are reached.
    auto at = [](float degrees) {
        const float r = glm::radians(degrees);
        return engine::Vector2(400 + 200 * std::cos(r), 500 + 200 * std::sin(r));
    };
    const auto b1 = at(4), b2 = at(8), b3 = at(12);
    Play({{1, 0, P::Began, 400, 500},
          {1, 1, P::Began, 600, 500},
          {2, 1, P::Moved, b1.x, b1.y},
          {3, 1, P::Moved, b2.x, b2.y},
          {4, 1, P::Moved, b3.x, b3.y},
          {5, 0, P::Ended, 400, 500},
          {5, 1, P::Ended, b3.x, b3.y}});
    const auto twists = Of(T::Twist);
    ASSERT_EQ(twists.size(), 2u);
    for (const Gesture& g : twists) EXPECT_NEAR(g.twistAngle, 4, 1e-3);
    EXPECT_EQ(Of(T::TwistEnd).size(), 1u);
}

struct SwitchCase {
    const char* name;
    void (GestureService::*set)(bool);
    std::vector<GestureType> silenced;
    bool othersRemain = true;
};

class SwitchedOff : public GestureTest, public ::testing::WithParamInterface<SwitchCase> {};

// Both fingers spread, turn and run fast to the right, then lift.
TEST_P(SwitchedOff, RaisesNoneOfItsRecords) {
    const auto& c = GetParam();
    (service.get()->*c.set)(false);
    Play({{1, 0, P::Began, 400, 500},
          {1, 1, P::Began, 600, 500},
          {2, 0, P::Moved, 440, 480},
          {2, 1, P::Moved, 700, 540},
          {3, 0, P::Moved, 490, 470},
          {3, 1, P::Moved, 760, 560},
          {4, 0, P::Ended, 490, 470},
          {4, 1, P::Ended, 760, 560}});
    for (GestureType t : c.silenced) EXPECT_TRUE(Of(t).empty()) << GestureTypeName(t);
    EXPECT_EQ(!records.empty(), c.othersRemain);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, SwitchedOff,
    ::testing::Values(SwitchCase{"Pinch", &GestureService::SetEnablePinch, {T::PinchIn, T::PinchOut, T::PinchEnd}},
                      SwitchCase{"Twist", &GestureService::SetEnableTwist, {T::Twist, T::TwistEnd}},
                      SwitchCase{"TwoFingerSwipe",
                                 &GestureService::SetEnableTwoFingerSwipe,
                                 {T::SwipeStart2Fingers, T::Swipe2Fingers, T::SwipeEnd2Fingers}},
                      SwitchCase{"TwoFingers",
                                 &GestureService::SetEnableTwoFingers,
                                 {T::TouchStart2Fingers, T::PinchIn, T::PinchOut, T::PinchEnd, T::Twist,
                                  T::DragStart2Fingers, T::Drag2Fingers, T::DragEnd2Fingers, T::SwipeStart2Fingers}},
                      SwitchCase{"Everything", &GestureService::SetEnable,
                                 {T::TouchStart, T::TouchUp, T::TouchStart2Fingers, T::PinchOut, T::DragEnd2Fingers},
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GestureRulesTest, SwitchedOnTheSameMotionRaisesThem) {
    Play({{1, 0, P::Began, 400, 500},
          {1, 1, P::Began, 600, 500},
          {2, 0, P::Moved, 440, 480},
          {2, 1, P::Moved, 700, 540},
          {3, 0, P::Moved, 490, 470},
          {3, 1, P::Moved, 760, 560},
          {4, 0, P::Ended, 490, 470},
          {4, 1, P::Ended, 760, 560}});
    for (GestureType t : {T::PinchOut, T::PinchEnd, T::Twist, T::TwistEnd, T::DragStart2Fingers, T::SwipeStart2Fingers,
                          T::SwipeEnd2Fingers, T::DragEnd2Fingers}) {
        EXPECT_FALSE(Of(t).empty()) << GestureTypeName(t);
    }
}

TEST_F(GestureRulesTest, WithoutTwoFingerGesturesEachFingerDragsOnItsOwn) {
    service->SetEnableTwoFingers(false);
    Play({{1, 0, P::Began, 400, 500},
          {1, 1, P::Began, 600, 500},
          {2, 0, P::Moved, 380, 500},
          {2, 1, P::Moved, 620, 500},
          {3, 0, P::Ended, 380, 500},
          {3, 1, P::Ended, 620, 500}});
    ASSERT_EQ(Of(T::DragStart).size(), 2u);
    EXPECT_EQ(Of(T::DragStart)[0].fingerIndex, 0);
    EXPECT_EQ(Of(T::DragStart)[1].fingerIndex, 1);
    EXPECT_EQ(Of(T::DragEnd).size(), 2u);
}

TEST_F(GestureRulesTest, SwitchingPinchOffMidPinchEndsIt) {
    service->On(T::PinchOut).Add([this](const Gesture&) { service->SetEnablePinch(false); });
    Play({{1, 0, P::Began, 400, 500},
          {1, 1, P::Began, 600, 500},
          {2, 1, P::Moved, 620, 500},
          {3, 1, P::Moved, 640, 500},
          {4, 0, P::Ended, 400, 500},
          {4, 1, P::Ended, 640, 500}});
    EXPECT_EQ(Of(T::PinchOut).size(), 1u);
    EXPECT_EQ(Of(T::PinchEnd).size(), 1u);
}

TEST_F(GestureRulesTest, CancellingOneOfTwoFingersCancelsTheTwoFingerTouch) {
    Play({{1, 0, P::Began, 400, 500},
          {1, 1, P::Began, 600, 500},
          {2, 1, P::Moved, 620, 500},
          {3, 1, P::Canceled, 620, 500},
          {5, 0, P::Ended, 400, 500}});
    EXPECT_EQ(Kinds(), Names({"TouchStart", "TouchStart", "TouchStart2Fingers", "PinchOut", "PinchEnd", "Cancel2Fingers",
                              "TouchUp"}));
}

TEST_F(GestureRulesTest, AFingerLeftFromAPairMakesNoTap) {
    Play({{1, 0, P::Began, 400, 500}, {1, 1, P::Began, 600, 500}, {2, 1, P::Ended, 600, 500}, {3, 0, P::Ended, 400, 500}});
    EXPECT_TRUE(Of(T::SimpleTap).empty());
    EXPECT_EQ(Of(T::DragEnd2Fingers).size(), 1u);
}

TEST_F(GestureRulesTest, ThreeFingersPairTheFirstTwo) {
    Play({{1, 0, P::Began, 400, 500},
          {1, 1, P::Began, 600, 500},
          {1, 2, P::Began, 800, 500},
          {2, 2, P::Moved, 900, 500},
          {3, 0, P::Ended, 400, 500},
          {3, 1, P::Ended, 600, 500},
          {3, 2, P::Ended, 900, 500}});
    EXPECT_TRUE(Of(T::PinchOut).empty());  // the third finger is not part of the pair
    EXPECT_EQ(Of(T::DragStart).size(), 1u);
    EXPECT_EQ(Of(T::DragStart)[0].fingerIndex, 2);
    EXPECT_EQ(Of(T::TouchStart2Fingers).size(), 1u);
}

}  // namespace
}  // namespace rook::gesture
