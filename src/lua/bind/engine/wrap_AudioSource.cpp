// Audio sources for scripts: the clip and its playback settings as fields, play (now or after a
// delay), pause, stop and the playback's state.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/audio/AudioSource.h"

ROOK_SCRIPT_FACE(AudioSource) {
    using rook::engine::AudioSource;
    rook::lua::ClassBuilder<AudioSource>(env, "AudioSource")
        .Base<rook::engine::Component>()
        .Property("enabled", &AudioSource::enabled, &AudioSource::SetEnabled)
        .Property("clip", &AudioSource::clip, &AudioSource::SetClip)
        .Property("loop", &AudioSource::loop, &AudioSource::SetLoop)
        .Property("volume", &AudioSource::volume, &AudioSource::SetVolume)
        .Property("mute", &AudioSource::mute, &AudioSource::SetMute)
        .Property("isPlaying", &AudioSource::isPlaying)
        .Property("time", &AudioSource::time)
        .Method("Play", &AudioSource::Play)
        .Method("PlayDelayed", &AudioSource::PlayDelayed)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause)
        .Method("Stop", &AudioSource::Stop);
}
