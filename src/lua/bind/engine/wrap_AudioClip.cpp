// Audio clips for scripts: their length and format.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/assets/AudioClip.h"

ROOK_SCRIPT_FACE(AudioClip) {
    using rook::engine::AudioClip;
    rook::lua::ClassBuilder<AudioClip>(env, "AudioClip")
        .Base<rook::engine::Object>()
        .Property("length", &AudioClip::length)
        .Property("samples", &AudioClip::samples)
        .Property("channels", &AudioClip::channels)
        .Property("frequency", &AudioClip::frequency);
}
