/*
 * Exercises animation clips parsed directly from JSON and controllers loaded from zip bundles
 * built in memory. Flawed entries are mixed with good ones, so each test checks both what survives
 * and which warnings were logged. The controller test keeps clips and controllers in separate
 * bundles, which makes every clip reference go through the lookup across loaded bundles.
 */
#include "platform/engine/assets/RuntimeAnimatorController.h"

#include <gtest/gtest.h>

#include "platform/engine/assets/AnimationClip.h"
#include "testing/BundleTest.h"

namespace rook::engine {
namespace {

using AnimationAssetsTest = BundleTest;

TEST_F(AnimationAssetsTest, ClipsCarryLengthLoopAndEventsInTimeOrder) {
    // The events are out of order on purpose: 1.0, 0.25, 1.0 and 0.5. Sorting puts OnStep first,
    // and the two at 1.0 keep their described order. The one at 0.5 has no function name and is
    // dropped.
    auto clip = AnimationClip::FromJson(R"({"length": 1.5, "frameRate": 60, "loop": true, "events": [
        {"time": 1.0, "functionName": "OnHit", "intParameter": 3},
        {"time": 0.25, "functionName": "OnStep", "stringParameter": "left", "floatParameter": 0.5},
        {"time": 1.0, "functionName": "OnHitAgain"},
        {"time": 0.5}
    ]})",
                                        "attack");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->length(), 1.5f);
    EXPECT_FLOAT_EQ(clip->frameRate(), 60);
    EXPECT_TRUE(clip->isLooping());
    ASSERT_EQ(clip->events().size(), 3u);
    EXPECT_EQ(clip->events()[0].functionName, "OnStep");
    EXPECT_EQ(clip->events()[0].stringParameter, "left");
    EXPECT_FLOAT_EQ(clip->events()[0].floatParameter, 0.5f);
    EXPECT_EQ(clip->events()[1].functionName, "OnHit");
    EXPECT_EQ(clip->events()[1].intParameter, 3);
    EXPECT_EQ(clip->events()[2].functionName, "OnHitAgain");
    // The number is the position in the description, not in the sorted list.
    EXPECT_EQ(CountLogged(LogType::Warning, "event 3: an event needs a \"functionName\""), 1);

    // A negative length becomes 0 and a frame rate of 0 becomes 30, with one warning each. The
    // missing "loop" is simply false and adds none.
    auto defaults = AnimationClip::FromJson(R"({"length": -2, "frameRate": 0})", "odd");
    ASSERT_TRUE(defaults);
    EXPECT_FLOAT_EQ(defaults->length(), 0);
    EXPECT_FLOAT_EQ(defaults->frameRate(), 30);
    EXPECT_FALSE(defaults->isLooping());
    EXPECT_EQ(CountLogged(LogType::Warning, "AnimationClip 'odd'"), 2);
}

TEST_F(AnimationAssetsTest, ControllersFindTheirClipsAcrossBundles) {
    auto clips = ZipWriter()
                     .Add("anim/idle.anim", R"({"length": 2, "loop": true})")
                     .Add("anim/run.anim", R"({"length": 0.8})")
                     .Load();
    auto heroes = ZipWriter()
                      .Add("hero.controller", R"({"defaultState": "run", "states": [
        {"name": "idle", "clip": "idle"},
        {"name": "run", "clip": "run", "speed": 1.5},
        {"name": "dash", "clip": "run"},
        {"name": "fly", "clip": "fly"},
        {"name": "idle", "clip": "run"},
        {"clip": "idle"}
    ]})")
                      .Add("villain.controller", R"({"defaultState": "nope", "states": [{"name": "wait"}]})")
                      .Load();
    auto hero = heroes->LoadAsset<RuntimeAnimatorController>("hero");
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->defaultState(), "run");
    // Six states are described; the second "idle" and the nameless one are dropped, while "fly"
    // stays without its clip.
    ASSERT_EQ(hero->states().size(), 4u);
    // Compares pointers: the controller shares the clip object that the other bundle hands out.
    EXPECT_EQ(hero->GetState("run")->clip, clips->LoadAsset<AnimationClip>("run"));
    EXPECT_FLOAT_EQ(hero->GetState("run")->speed, 1.5f);
    EXPECT_EQ(hero->GetState("fly")->clip, nullptr);
    EXPECT_EQ(hero->GetState("fly")->clipName, "fly");
    EXPECT_EQ(hero->GetState("swim"), nullptr);
    // "run" and "dash" share a clip, which is listed once, and the null clip of "fly" is skipped.
    EXPECT_EQ(hero->animationClips(),
              (std::vector{clips->LoadAsset<AnimationClip>("idle"), clips->LoadAsset<AnimationClip>("run")}));
    for (const char* says :
         {"the clip 'fly' of the state 'fly' is in none", "a second state named 'idle'", "state 5: a state needs"}) {
        EXPECT_EQ(CountLogged(LogType::Warning, says), 1) << says;
    }

    auto villain = heroes->LoadAsset<RuntimeAnimatorController>("villain");
    ASSERT_TRUE(villain);
    // The unknown default falls back to the first state.
    EXPECT_EQ(villain->defaultState(), "wait");
    EXPECT_EQ(CountLogged(LogType::Warning, "the default state 'nope' is not one of its states"), 1);
}

}  // namespace
}  // namespace rook::engine
