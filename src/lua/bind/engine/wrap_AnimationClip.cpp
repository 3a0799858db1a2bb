// Animation clips for scripts: length, frame rate and looping.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/assets/AnimationClip.h"

ROOK_SCRIPT_FACE(AnimationClip) {
    using rook::engine::AnimationClip;
    // Each property has a getter and no setter, so scripts can read them but not assign them, and
    // without a constructor clips come from native code.
    rook::lua::ClassBuilder<AnimationClip>(env, "AnimationClip")
        .Base<rook::engine::Object>()
        .Property("length", &AnimationClip::length)
        .Property("frameRate", &AnimationClip::frameRate)
        .Property("isLooping", &AnimationClip::isLooping);
}
