#pragma once
// A particle emitter, simulated headless on the engine's game time: while playing it emits
// `rateOverTime` particles a second (at most `maxParticles` alive), each living
// `startLifetime` seconds. A cycle lasts `duration` seconds; a looping system starts the next
// one, another stops emitting and stops playing once its last particle has died. Nothing is
// drawn; the counts and clocks are what a scene can observe.

#include <deque>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/scene/Component.h"

namespace rook::engine {

class ParticleSystem final : public Component {
    ROOK_COMPONENT(ParticleSystem)

public:
    ParticleSystem() = default;

    // Starts (or resumes emitting) from the start of a cycle when stopped.
    void Play();
    // Stops emitting at once; with `clear` the living particles go too, otherwise they live
    // out their lifetimes.
    void Stop(bool clear = false);
    // Stops and removes every particle.
    void Clear();
    // True from Play until Stop, or until a system that does not loop has finished its
    // cycle and its last particle died.
    bool isPlaying() const;
    bool isEmitting() const;
    int particleCount() const;
    // Seconds into the current cycle.
    float time() const;

    float duration() const;
    // Refused with an error unless finite and > 0.
    void SetDuration(float seconds);
    bool loop() const;
    void SetLoop(bool loop);
    bool playOnAwake() const;
    void SetPlayOnAwake(bool play);
    float startLifetime() const;
    // Refused with an error unless finite and >= 0.
    void SetStartLifetime(float seconds);
    float rateOverTime() const;
    // Refused with an error unless finite and >= 0.
    void SetRateOverTime(float perSecond);
    int maxParticles() const;
    // Refused with an error outside 0..kMaxParticles.
    void SetMaxParticles(int count);

    static constexpr int kMaxParticles = 100000;

    // Template fields: "duration", "loop", "playOnAwake", "startLifetime", "rateOverTime",
    // "maxParticles".
    void Deserialize(const nlohmann::json& fields) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void CopyTo(Component& clone) const override;
    bool TakesFixedUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }

private:
    void Advance(float dt);
    bool Refuse(std::string_view what, double value) const;

    float duration_ = 5.0f;
    bool loop_ = true;
    bool playOnAwake_ = true;
    float startLifetime_ = 5.0f;
    float rateOverTime_ = 10.0f;
    int maxParticles_ = 1000;

    bool playing_ = false;
    bool emitting_ = false;
    float time_ = 0.0f;
    float emitCarry_ = 0.0f;
    std::deque<float> deaths_;  // each living particle's remaining life, oldest first
};

}  // namespace rook::engine
