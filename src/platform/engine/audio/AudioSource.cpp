/*
 * Plays a clip by holding the id of one mixer voice and passing calls on to the mixer. Start stops
 * the old voice, loads the clip and stores the new id, and the queries ask the mixer about that
 * id. An id of 0 means no voice, and the mixer ignores it, so most calls need no check of their
 * own.
 */
#include "platform/engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/scene/ComponentRegistry.h"

namespace rook::engine {

ROOK_REGISTER_COMPONENT(AudioSource);

std::shared_ptr<AudioClip> AudioSource::clip() const {
    CheckAlive();
    // A clip that is no longer alive reads as null even while clip_ still points to it.
    return IsAlive(clip_) ? clip_ : nullptr;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    CheckAlive();
    if (clip == clip_) return;
    Stop();
    clip_ = std::move(clip);
}

bool AudioSource::loop() const {
    CheckAlive();
    return loop_;
}

void AudioSource::SetLoop(bool loop) {
    CheckAlive();
    loop_ = loop;
}

float AudioSource::volume() const {
    CheckAlive();
    return volume_;
}

void AudioSource::SetVolume(float volume) {
    CheckAlive();
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    AudioMixer::Instance().SetVoiceVolume(voice_, volume_);
}

bool AudioSource::mute() const {
    CheckAlive();
    return mute_;
}

void AudioSource::SetMute(bool mute) {
    CheckAlive();
    mute_ = mute;
    AudioMixer::Instance().SetVoiceMuted(voice_, mute_);
}

void AudioSource::Play() { Start(0.0); }

void AudioSource::PlayDelayed(float delay) { Start(std::isfinite(delay) ? std::max(0.0f, delay) : 0.0f); }

void AudioSource::Start(double delay) {
    CheckAlive();
    // Stopping first also clears paused_ and voice_, so a clip that fails to load leaves the
    // source silent and not playing.
    Stop();
    if (!IsAlive(clip_) || !clip_->LoadAudioData()) return;
    // No end callback is needed: isPlaying asks the mixer, which reports an ended voice as
    // inactive.
    voice_ = AudioMixer::Instance().StartVoice(
        clip_->pcm(), {.volume = volume_, .loop = loop_, .delaySeconds = delay, .muted = mute_}, {});
}

void AudioSource::Stop() {
    CheckAlive();
    AudioMixer::Instance().StopVoice(voice_);
    voice_ = 0;
    paused_ = false;
}

void AudioSource::Pause() {
    CheckAlive();
    // Without a running voice there is nothing to hold, and paused_ must not be set.
    if (!AudioMixer::Instance().IsVoiceActive(voice_)) return;
    paused_ = true;
    AudioMixer::Instance().SetVoicePaused(voice_, true);
}

void AudioSource::UnPause() {
    CheckAlive();
    paused_ = false;
    AudioMixer::Instance().SetVoicePaused(voice_, false);
}

bool AudioSource::isPlaying() const {
    CheckAlive();
    return !paused_ && AudioMixer::Instance().IsVoiceActive(voice_);
}

float AudioSource::time() const {
    CheckAlive();
    return static_cast<float>(AudioMixer::Instance().VoicePosition(voice_));
}

void AudioSource::OnDisable() {
    AudioMixer::Instance().StopVoice(voice_);
    voice_ = 0;
    paused_ = false;
}

void AudioSource::OnDestroy() { OnDisable(); }

// The clone gets the settings but not voice_ or paused_, so it starts silent and cannot stop the
// original's voice.
void AudioSource::CopyTo(Component& clone) const {
    Behaviour::CopyTo(clone);
    auto& copy = static_cast<AudioSource&>(clone);
    copy.clip_ = clip_;
    copy.loop_ = loop_;
    copy.volume_ = volume_;
    copy.mute_ = mute_;
}

}  // namespace rook::engine
