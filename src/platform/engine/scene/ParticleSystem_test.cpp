// Particle systems on the virtual clock: emission, lifetimes, the end of a cycle, stopping,
// deactivation, and the settings from a template.

#include <gtest/gtest.h>

#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/ParticleSystem.h"
#include "platform/engine/scene/TemplateReader.h"
#include "platform/engine/time/Time.h"
#include "testing/EngineTest.h"

namespace rook::engine {
namespace {

class ParticleSystemTest : public EngineTest {
protected:
    // Runs whole frames until the clock reaches the target. The small slack keeps rounding in the
    // clock from costing an extra frame: at 0.4999999999 the target 0.5 counts as reached.
    static void RunUntil(double seconds) {
        while (Time::timeAsDouble() < seconds - 1e-9) Engine::Frame();
    }
    // AddComponent wakes the component at once, so it already plays with default settings here. No
    // frame runs before the setters, so no particle is born from the defaults.
    std::shared_ptr<ParticleSystem> Emitter(bool loop) {
        auto ps = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
        ps->SetLoop(loop);
        ps->SetDuration(2);
        ps->SetRateOverTime(30);
        ps->SetStartLifetime(1);
        return ps;
    }
};

TEST_F(ParticleSystemTest, AOneShotEmitsForItsDurationAndStopsWhenItsLastParticleDies) {
    auto ps = Emitter(false);
    EXPECT_TRUE(ps->isPlaying()) << "plays on awake";
    RunUntil(0.5);
    // 30 a second for 0.5 s gives 15; the tolerance of one covers the fraction still carried.
    EXPECT_NEAR(ps->particleCount(), 15, 1);
    RunUntil(1.5);
    // About 45 were born by now, and the 15 from the first half second have died.
    EXPECT_NEAR(ps->particleCount(), 30, 1) << "one second's worth alive at a time";
    RunUntil(2.1);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying()) << "its particles still live";
    // The last particles are born just before 2 s and live 1 s, so they are gone by 3.1.
    RunUntil(3.1);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, ALoopingEmitterGoesOnUntilStopped) {
    auto ps = Emitter(true);
    RunUntil(5.0);
    EXPECT_TRUE(ps->isEmitting());
    // After 5 s of 2 s cycles the clock has wrapped twice and stands near 1.
    EXPECT_LT(ps->time(), ps->duration());
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_GT(ps->particleCount(), 0) << "they live out their lives";
    // Ageing goes on after Stop, so the last 1 s lifetimes are over by 6.1.
    RunUntil(6.1);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Play();
    EXPECT_EQ(ps->time(), 0.0f);
    RunUntil(6.5);
    EXPECT_GT(ps->particleCount(), 0);
    ps->gameObject()->SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, SettingsOutOfRangeAreRefused) {
    auto ps = Emitter(true);
    ps->SetDuration(0);
    ps->SetRateOverTime(-1);
    ps->SetStartLifetime(std::numeric_limits<float>::quiet_NaN());
    ps->SetMaxParticles(ParticleSystem::kMaxParticles + 1);
    // One error for each of the four calls; the old values stay in force.
    EXPECT_EQ(CountLogged(LogType::Error, "refused"), 4);
    EXPECT_EQ(ps->duration(), 2.0f);
    EXPECT_EQ(ps->rateOverTime(), 30.0f);
    EXPECT_EQ(ps->startLifetime(), 1.0f);
    EXPECT_EQ(ps->maxParticles(), 1000);
    ps->SetMaxParticles(3);
    RunUntil(1.0);
    // 30 particles would be alive after one second; the cap holds them at 3.
    EXPECT_EQ(ps->particleCount(), 3);
}

TEST_F(ParticleSystemTest, ATemplateSetsTheEmitterAndItsCopiesKeepIt) {
    auto tpl = TemplateReader::Read(R"({"name": "Fx", "components": [{"type": "ParticleSystem", "fields":
        {"duration": 1.5, "loop": false, "playOnAwake": false, "startLifetime": 0.5, "rateOverTime": 4, "maxParticles": 9}}]})",
                                    "fx");
    ASSERT_TRUE(tpl);
    auto ps = GameObject::Instantiate(tpl)->GetComponent<ParticleSystem>();
    ASSERT_TRUE(ps);
    // The copied playOnAwake flag must be in place before Awake runs, or the instance would be
    // playing.
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->duration(), 1.5f);
    EXPECT_FALSE(ps->loop());
    EXPECT_EQ(ps->startLifetime(), 0.5f);
    EXPECT_EQ(ps->rateOverTime(), 4.0f);
    EXPECT_EQ(ps->maxParticles(), 9);
}

}  // namespace
}  // namespace rook::engine
