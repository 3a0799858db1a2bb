#pragma once
// An audio source: a behaviour that plays one clip at a time on a mixer voice. Its settings
// (clip, loop, volume, mute) are kept on the source and apply to the voice it plays; playback
// follows the engine's clock through the mixer. Disabling or destroying the source stops it.

#include <memory>

#include "platform/engine/assets/AudioClip.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/scene/Behaviour.h"

namespace rook::engine {

class AudioSource final : public Behaviour {
    ROOK_COMPONENT(AudioSource)

public:
    AudioSource() = default;

    std::shared_ptr<AudioClip> clip() const;
    // A new clip stops what is playing.
    void SetClip(std::shared_ptr<AudioClip> clip);
    bool loop() const;
    void SetLoop(bool loop);
    // 0..1; other values are clamped.
    float volume() const;
    void SetVolume(float volume);
    bool mute() const;
    void SetMute(bool mute);

    // Plays the clip from its start (again, if it is playing), loading its audio data first. No
    // clip, or one whose data does not decode, plays nothing.
    void Play();
    // The same, starting after `delay` seconds of engine time.
    void PlayDelayed(float delay);
    void Stop();
    // Holds the playback where it is (a pending delay waits too); UnPause goes on from there.
    void Pause();
    void UnPause();
    // Playing, or waiting for its delay; false while paused and after the clip ended.
    bool isPlaying() const;
    // Seconds into the clip of the playback; 0 when nothing plays.
    float time() const;

    void CopyTo(Component& clone) const override;

protected:
    void OnDisable() override;
    void OnDestroy() override;
    bool TakesFixedUpdate() const override { return false; }
    bool TakesUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }

private:
    void Start(double delay);

    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    float volume_ = 1.0f;
    bool mute_ = false;
    bool paused_ = false;
    AudioMixer::VoiceId voice_ = 0;
};

}  // namespace rook::engine
