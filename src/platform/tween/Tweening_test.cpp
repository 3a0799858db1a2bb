/*
 * Checks tweens through the frame loop of the engine fixture. The first test covers progress,
 * pausing by time scale and the return to the pool; the second covers killing with and without
 * completion, and what Clear keeps or removes.
 */
#include "platform/tween/Tweening.h"

#include <gtest/gtest.h>

#include "testing/EngineTest.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Time.h"

namespace rook::tween {
namespace {

using TweeningTest = engine::EngineTest;

TEST_F(TweeningTest, RunsOnGameTimeFromItsServiceObject) {
    float value = 0;
    Tweening::To([&](float v) { value = v; }, 0, 10, 1);
    auto service = Tweening::serviceObject();
    ASSERT_TRUE(service);
    // Half of the 1 s tween, so a frame counts as about 1/30 s.
    RunFrames(15);
    EXPECT_NEAR(value, 5, 0.01);
    engine::Time::SetTimeScale(0);
    RunFrames(30);
    EXPECT_NEAR(value, 5, 0.01);
    engine::Time::SetTimeScale(1);
    // One frame more than the remaining half, so rounding in the summed time cannot leave the
    // tween unfinished. The end value is then set exactly.
    RunFrames(16);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_EQ(Tweening::totalPlayingTweens(), 0);
    EXPECT_EQ(Tweening::pooledTweens(), 1);
}

TEST_F(TweeningTest, KillAllAndClearKeepTheServiceObject) {
    float a = 0, b = 0;
    int completions = 0;
    Tweening::To([&](float v) { a = v; }, 0, 1, 5);
    Tweening::To([&](float v) { b = v; }, 0, 1, 5)->OnComplete([&] { ++completions; });
    EXPECT_EQ(Tweening::totalPlayingTweens(), 2);
    EXPECT_EQ(Tweening::KillAll(), 2);
    EXPECT_EQ(Tweening::KillAll(), 0);
    // Longer than the 5 s tweens, so one that had survived the kill would have reached its end and
    // shown up below.
    RunFrames(200);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(Tweening::pooledTweens(), 2);

    auto service = Tweening::serviceObject();
    Tweening::Clear();
    EXPECT_EQ(Tweening::pooledTweens(), 0);
    EXPECT_EQ(Tweening::serviceObject(), service);

    Tweening::To([&](float v) { b = v; }, 0, 1, 5)->OnComplete([&] { ++completions; });
    EXPECT_EQ(Tweening::KillAll(true), 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(completions, 1);

    Tweening::Clear(true);
    EXPECT_FALSE(Tweening::serviceObject());
    EXPECT_FALSE(engine::IsAlive(service));
}

}  // namespace
}  // namespace rook::tween
