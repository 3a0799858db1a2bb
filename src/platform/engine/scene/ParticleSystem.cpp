/*
 * Simulates emission by counting down remaining lifetimes. Update passes the frame's delta time to
 * Advance, which ages and removes particles, emits new ones and moves the cycle clock. Play, Stop
 * and OnDisable switch the two flags Advance reads; playing_ can outlast emitting_ while the last
 * particles of a finished cycle live on. The setters keep the settings within ranges Advance
 * relies on, and Deserialize goes through them as well.
 */
#include "platform/engine/scene/ParticleSystem.h"

#include "platform/engine/scene/ComponentRegistry.h"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/assets/AssetJson.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/time/Time.h"

namespace rook::engine {

ROOK_REGISTER_COMPONENT(ParticleSystem);

void ParticleSystem::Play() {
    CheckAlive();
    // Clock and carry restart only from the stopped state, so Play on a running emitter does not
    // disturb its cycle. Particles left over from an earlier Stop are kept.
    if (!playing_) {
        time_ = 0.0f;
        emitCarry_ = 0.0f;
    }
    playing_ = true;
    emitting_ = true;
}

void ParticleSystem::Stop(bool clear) {
    CheckAlive();
    playing_ = false;
    emitting_ = false;
    if (clear) deaths_.clear();
}

void ParticleSystem::Clear() { Stop(true); }

bool ParticleSystem::isPlaying() const {
    CheckAlive();
    return playing_;
}
bool ParticleSystem::isEmitting() const {
    CheckAlive();
    return emitting_;
}
int ParticleSystem::particleCount() const {
    CheckAlive();
    return static_cast<int>(deaths_.size());
}
float ParticleSystem::time() const {
    CheckAlive();
    return time_;
}

bool ParticleSystem::Refuse(std::string_view what, double value) const {
    Console::Error(Describe() + ": " + std::string(what) + " " + std::to_string(value) + " refused");
    return true;
}

float ParticleSystem::duration() const {
    CheckAlive();
    return duration_;
}
void ParticleSystem::SetDuration(float seconds) {
    CheckAlive();
    // isfinite turns away NaN and infinity. Zero must be refused too, because Advance takes the
    // cycle time modulo the duration.
    if (!(std::isfinite(seconds) && seconds > 0.0f)) {
        Refuse("duration", seconds);
        return;
    }
    duration_ = seconds;
}
bool ParticleSystem::loop() const {
    CheckAlive();
    return loop_;
}
void ParticleSystem::SetLoop(bool loop) {
    CheckAlive();
    loop_ = loop;
}
bool ParticleSystem::playOnAwake() const {
    CheckAlive();
    return playOnAwake_;
}
void ParticleSystem::SetPlayOnAwake(bool play) {
    CheckAlive();
    playOnAwake_ = play;
}
float ParticleSystem::startLifetime() const {
    CheckAlive();
    return startLifetime_;
}
void ParticleSystem::SetStartLifetime(float seconds) {
    CheckAlive();
    // Zero is allowed: Advance then uses up the births without adding particles.
    if (!(std::isfinite(seconds) && seconds >= 0.0f)) {
        Refuse("start lifetime", seconds);
        return;
    }
    startLifetime_ = seconds;
}
float ParticleSystem::rateOverTime() const {
    CheckAlive();
    return rateOverTime_;
}
void ParticleSystem::SetRateOverTime(float perSecond) {
    CheckAlive();
    if (!(std::isfinite(perSecond) && perSecond >= 0.0f)) {
        Refuse("rate over time", perSecond);
        return;
    }
    rateOverTime_ = perSecond;
}
int ParticleSystem::maxParticles() const {
    CheckAlive();
    return maxParticles_;
}
void ParticleSystem::SetMaxParticles(int count) {
    CheckAlive();
    if (count < 0 || count > kMaxParticles) {
        Refuse("max particles", count);
        return;
    }
    // When the new cap is below the living count, particles are dropped from the front, oldest
    // first.
    maxParticles_ = count;
    while (static_cast<int>(deaths_.size()) > maxParticles_) deaths_.pop_front();
}

void ParticleSystem::Awake() {
    if (playOnAwake_) Play();
}

void ParticleSystem::Update() { Advance(Time::deltaTime()); }

// A deactivated emitter loses its particles, as the engines' do.
void ParticleSystem::OnDisable() {
    playing_ = false;
    emitting_ = false;
    deaths_.clear();
}

void ParticleSystem::Advance(float dt) {
    if (dt <= 0.0f) return;
    for (auto& left : deaths_) left -= dt;
    while (!deaths_.empty() && deaths_.front() <= 0.0f) deaths_.pop_front();
    // Reached after the ageing above, so particles left by Stop keep dying although nothing plays.
    if (!emitting_) {
        if (playing_ && deaths_.empty()) playing_ = false;
        return;
    }
    float step = dt;
    const float untilEnd = duration_ - time_;
    if (!loop_ && step >= untilEnd) {
        // Cuts the last step of a one-shot cycle to what is left of it: with duration 2, time 1.99
        // and dt 0.03, emission covers 0.01 s. The lower bound of 0 matters when the duration was
        // shortened below the current time.
        step = std::max(untilEnd, 0.0f);
        emitting_ = false;
    }
    // Carries the fraction of a particle between frames. At rate 10 and dt 0.033 the carry grows
    // by 0.33 a frame, reaches 1.32 in the fourth, yields one particle and keeps 0.32.
    emitCarry_ += rateOverTime_ * step;
    const auto born = static_cast<long long>(std::floor(emitCarry_));
    emitCarry_ -= static_cast<float>(born);
    // Births beyond the cap are lost, not postponed, since the carry has already been reduced by
    // them.
    for (long long i = 0; i < born && static_cast<int>(deaths_.size()) < maxParticles_; ++i) {
        if (startLifetime_ > 0.0f) deaths_.push_back(startLifetime_);
    }
    time_ += step;
    // Keeps the overshoot when wrapping: 2.02 s into a 2 s cycle becomes 0.02.
    if (loop_) time_ = std::fmod(time_, duration_);
    if (!emitting_ && deaths_.empty()) playing_ = false;
}

void ParticleSystem::Deserialize(const nlohmann::json& fields) {
    const std::string what = "ParticleSystem on '" + storedName() + "'";
    SetDuration(AssetJson::Number(fields, "duration", duration_, what));
    SetLoop(AssetJson::Flag(fields, "loop", loop_, what));
    SetPlayOnAwake(AssetJson::Flag(fields, "playOnAwake", playOnAwake_, what));
    SetStartLifetime(AssetJson::Number(fields, "startLifetime", startLifetime_, what));
    SetRateOverTime(AssetJson::Number(fields, "rateOverTime", rateOverTime_, what));
    SetMaxParticles(AssetJson::Integer(fields, "maxParticles", maxParticles_, what));
}

// Copies settings alone. Flags, clocks and particles stay the clone's own, so copying a running
// emitter does not copy its particles.
void ParticleSystem::CopyTo(Component& clone) const {
    auto& copy = static_cast<ParticleSystem&>(clone);
    copy.duration_ = duration_;
    copy.loop_ = loop_;
    copy.playOnAwake_ = playOnAwake_;
    copy.startLifetime_ = startLifetime_;
    copy.rateOverTime_ = rateOverTime_;
    copy.maxParticles_ = maxParticles_;
}

}  // namespace rook::engine
