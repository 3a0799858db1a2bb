/*
 * Checks game, unscaled, real and fixed time against each other over virtual frames, whose length
 * is 1/30 s unless a test changes the target rate. Most tests change a setting, run a number of
 * frames and compare the totals with a hand calculation. The last one drives a Clock directly and
 * switches its mode.
 */
#include "platform/engine/time/Time.h"

#include <gtest/gtest.h>

#include "platform/engine/device/Application.h"
#include "platform/engine/scene/Behaviour.h"
#include "testing/EngineTest.h"
#include "platform/engine/scene/GameObject.h"

namespace rook::engine {
namespace {

struct Sample {
    int frame;
    double time, unscaledTime, realtime, fixedTime;
    float deltaTime, unscaledDeltaTime;
    // Compares the floating-point members exactly, so two runs match only if every sum took the
    // same steps.
    bool operator==(const Sample&) const = default;
};

Sample Now() {
    return {Time::frameCount(),          Time::timeAsDouble(),     Time::unscaledTimeAsDouble(),
            Time::realtimeSinceStartupAsDouble(), Time::fixedTime(), Time::deltaTime(),
            Time::unscaledDeltaTime()};
}

class FixedCounter : public Behaviour {
    ROOK_COMPONENT(FixedCounter)

public:
    int steps = 0;
    float deltaSeen = 0;

protected:
    void FixedUpdate() override {
        ++steps;
        // Read inside the step, where deltaTime gives the fixed step instead of the frame's delta.
        deltaSeen = Time::deltaTime();
    }
};

using TimeTest = EngineTest;

// Frames with a varying time scale, as a game would run them.
std::vector<Sample> ScriptedRun() {
    std::vector<Sample> samples;
    for (int i = 0; i < 90; ++i) {
        // Each change comes before the frame with that index, so the run has 30 frames at scale 1,
        // 20 at 0.5, 20 at 0 and 20 at 2.
        if (i == 30) Time::SetTimeScale(0.5f);
        if (i == 50) Time::SetTimeScale(0);
        if (i == 70) Time::SetTimeScale(2);
        Engine::Frame();
        samples.push_back(Now());
    }
    return samples;
}

TEST_F(TimeTest, VirtualClockRunsAreIdentical) {
    std::vector<Sample> first = ScriptedRun();
    // The first run leaves the scale at 2 and the frame count at 90, so the second can match only
    // if shutdown puts these back.
    Engine::Shutdown();
    std::vector<Sample> second = ScriptedRun();
    EXPECT_EQ(first, second);
    // And they are the virtual steps: 30 + 20 * 0.5 + 0 + 20 * 2 game frames of 1/30 s.
    EXPECT_NEAR(first.back().time, (30 + 10 + 0 + 40) / 30.0, 1e-9);
    EXPECT_NEAR(first.back().realtime, 3.0, 1e-9);
    EXPECT_NEAR(first.back().unscaledTime, 3.0, 1e-9);
    EXPECT_EQ(first.back().frame, 90);
}

TEST_F(TimeTest, TimeScaleZeroStopsGameTimeOnly) {
    RunFrames(30);
    Time::SetTimeScale(0);
    RunFrames(30);
    EXPECT_NEAR(Time::timeAsDouble(), 1.0, 1e-9);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0 / 30, 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartupAsDouble(), 2.0, 1e-9);
    EXPECT_NEAR(Time::unscaledTimeAsDouble(), 2.0, 1e-9);
}

// One game second holds 50 steps of 0.02 s. At scale 0 none are added, and 15 frames at scale 2
// make another second, so 50 more.
TEST_F(TimeTest, FixedStepsFollowGameTime) {
    auto counter = GameObject::Create("c")->AddComponent<FixedCounter>();
    RunFrames(30);  // one second
    EXPECT_EQ(counter->steps, 50);
    EXPECT_FLOAT_EQ(counter->deltaSeen, 0.02f);
    EXPECT_FALSE(Time::inFixedTimeStep());
    EXPECT_NEAR(Time::deltaTime(), 1.0 / 30, 1e-6);

    Time::SetTimeScale(0);
    RunFrames(30);
    EXPECT_EQ(counter->steps, 50);
    Time::SetTimeScale(2);
    RunFrames(15);
    EXPECT_EQ(counter->steps, 100);
}

TEST_F(TimeTest, MaximumDeltaTimeCapsALongFrame) {
    Application::SetTargetFrameRate(1);  // one-second virtual frames
    RunFrames(1);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 3);
    // Applies from the next frame on: the first one-second frame counted 1/3 s, this one counts
    // 0.5 s.
    Time::SetMaximumDeltaTime(0.5f);
    RunFrames(1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.5f);
    // The tolerance is wider than elsewhere because the limit is stored as a float, and 1/3 as a
    // float is about 1e-8 away from the double.
    EXPECT_NEAR(Time::timeAsDouble(), 1.0 / 3 + 0.5, 1e-6);
}

// Each of the four calls logs one error and leaves the earlier value in place.
TEST_F(TimeTest, BadSettingsAreRefused) {
    Time::SetTimeScale(-1);
    Time::SetTimeScale(NAN);
    Time::SetFixedDeltaTime(0);
    Time::SetMaximumDeltaTime(-0.1f);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Time::fixedDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(Time::maximumDeltaTime(), 1.0f / 3);
    EXPECT_EQ(CountLogged(LogType::Error, "refused"), 4);
}

TEST(Clock, SwitchingModesKeepsTheReading) {
    Clock clock(ClockMode::Virtual);
    EXPECT_EQ(clock.Now(), 0.0);
    EXPECT_DOUBLE_EQ(clock.Tick(50), 0.02);
    clock.SetMode(ClockMode::Real);
    double real = clock.Now();
    EXPECT_GE(real, 0.02);
    double delta = clock.Tick(1000);
    EXPECT_GT(delta, 0.0);
    EXPECT_GT(clock.Now(), real);
    clock.SetMode(ClockMode::Virtual);
    double held = clock.Now();
    EXPECT_GE(clock.Tick(-1), 1.0 / 30);  // includes the real time since the last tick
    // The reading was taken after the switch back to virtual mode, so it moves by one default step
    // only.
    EXPECT_DOUBLE_EQ(clock.Now() - held, 1.0 / 30);
}

}  // namespace
}  // namespace rook::engine
