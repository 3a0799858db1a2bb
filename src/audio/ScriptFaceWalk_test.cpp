// The audio family's classes walked from Lua against docs/lua/audio.md.

#include <gtest/gtest.h>

#include "audio/AudioManager.h"
#include "audio/SonaraManager.h"
#include "audio/SonaraResourceModule.h"
#include "lua/bind/LuaEnv.h"
#include "testing/EngineTest.h"
#include "testing/ScriptFaceReference.h"

namespace rook {
namespace {

class AudioFaceWalkTest : public engine::EngineTest {
protected:
    void TearDown() override {
        // The cleaning and both resets come before the base tear-down, so the singletons let go of
        // their objects while the engine is still up.
        if (AudioManager::audioManager) AudioManager::audioManager->CleanAudios();
        SonaraManager::Reset();
        SonaraResourceModule::Reset();
        EngineTest::TearDown();
    }
};

TEST_F(AudioFaceWalkTest, EveryMemberIsWhereTheReferenceSays) {
    lua::LuaEnv env;
    // Each pair gives a class name and the Lua expression that yields an object of it. The pool
    // gets two do-nothing functions because its constructor throws when either is missing.
    const auto problems = testing::WalkFamily(
        env, "audio",
        {
            {"AudioManager", "GameObject('walk audio'):AddComponent('AudioManager')"},
            {"AudioPool", "AudioPool(function() return nil end, function() end, 2)"},
            {"SonaraManager", "SonaraManager.Instance"},
            {"SonaraResourceModule", "SonaraResourceModule.Instance"},
        });
    for (const auto& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace rook
