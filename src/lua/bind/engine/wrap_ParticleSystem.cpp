// Particle systems for scripts: play and stop, the state, and the emitter's settings.

#include <optional>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/scene/ParticleSystem.h"

ROOK_SCRIPT_FACE(ParticleSystem) {
    using rook::engine::ParticleSystem;
    rook::lua::ClassBuilder<ParticleSystem>(env, "ParticleSystem")
        .Base<rook::engine::Component>()
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", [](ParticleSystem& p, std::optional<bool> clear) { p.Stop(clear.value_or(false)); })
        .Method("Clear", &ParticleSystem::Clear)
        .Property("isPlaying", &ParticleSystem::isPlaying)
        .Property("isEmitting", &ParticleSystem::isEmitting)
        .Property("particleCount", &ParticleSystem::particleCount)
        .Property("time", &ParticleSystem::time)
        .Property("duration", &ParticleSystem::duration, &ParticleSystem::SetDuration)
        .Property("loop", &ParticleSystem::loop, &ParticleSystem::SetLoop)
        .Property("playOnAwake", &ParticleSystem::playOnAwake, &ParticleSystem::SetPlayOnAwake)
        .Property("startLifetime", &ParticleSystem::startLifetime, &ParticleSystem::SetStartLifetime)
        .Property("rateOverTime", &ParticleSystem::rateOverTime, &ParticleSystem::SetRateOverTime)
        .Property("maxParticles", &ParticleSystem::maxParticles, &ParticleSystem::SetMaxParticles);
}
