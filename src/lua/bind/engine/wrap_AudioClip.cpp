// Audio clips for scripts: their length and format, and the loading of their samples.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/assets/AudioClip.h"

ROOK_SCRIPT_FACE(AudioClip) {
    using rook::engine::AudioClip;
    using rook::engine::AudioDataLoadState;
    // The numbers are taken from the native enum, so they follow it if it is renumbered. A state
    // added natively must also be listed here before scripts can name it.
    rook::lua::ExposeEnum(env, "AudioDataLoadState",
                          {{"Unloaded", static_cast<int>(AudioDataLoadState::Unloaded)},
                           {"Loading", static_cast<int>(AudioDataLoadState::Loading)},
                           {"Loaded", static_cast<int>(AudioDataLoadState::Loaded)},
                           {"Failed", static_cast<int>(AudioDataLoadState::Failed)}});
    // All the properties are getters alone, loadState included: a script affects the state through
    // LoadAudioData and UnloadAudioData, not by assigning it.
    rook::lua::ClassBuilder<AudioClip>(env, "AudioClip")
        .Base<rook::engine::Object>()
        .Property("length", &AudioClip::length)
        .Property("samples", &AudioClip::samples)
        .Property("channels", &AudioClip::channels)
        .Property("frequency", &AudioClip::frequency)
        .Property("loadState", &AudioClip::loadState)
        .Method("LoadAudioData", &AudioClip::LoadAudioData)
        .Method("UnloadAudioData", &AudioClip::UnloadAudioData);
}
