/*
 * Passes voice requests straight to the AudioMixer singleton and keeps no state of its own. The id
 * that Start returns is what the other calls use to name the voice.
 */
#include "platform/sound/VoicePlayer.h"

#include <utility>

#include "platform/engine/audio/AudioMixer.h"

namespace rook::sound {

using engine::AudioMixer;

VoicePlayer::VoiceId VoicePlayer::Start(std::shared_ptr<const engine::PcmData> pcm, float volume, bool loop,
                                        std::function<void()> onEnd) {
    // Settings other than volume and loop keep the mixer's defaults. The samples and the callback
    // are moved on, so nothing here holds them afterwards.
    AudioMixer::VoiceSettings settings;
    settings.volume = volume;
    settings.loop = loop;
    return AudioMixer::Instance().StartVoice(std::move(pcm), settings, std::move(onEnd));
}

void VoicePlayer::Stop(VoiceId id) { AudioMixer::Instance().StopVoice(id); }

void VoicePlayer::FadeOut(VoiceId id, double seconds) { AudioMixer::Instance().FadeOutVoice(id, seconds); }

void VoicePlayer::SetVolume(VoiceId id, float volume) { AudioMixer::Instance().SetVoiceVolume(id, volume); }

bool VoicePlayer::IsActive(VoiceId id) { return AudioMixer::Instance().IsVoiceActive(id); }

double VoicePlayer::Position(VoiceId id) { return AudioMixer::Instance().VoicePosition(id); }

}  // namespace rook::sound
