// Video clips and the video player for scripts: a clip's length and frame size, the player's
// clip, target, loop and playback.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/assets/VideoClip.h"
#include "platform/render/RenderTexture.h"
#include "platform/video/VideoPlayer.h"

ROOK_SCRIPT_FACE(VideoPlayer) {
    using rook::engine::VideoClip;
    using rook::video::VideoPlayer;
    rook::lua::ClassBuilder<VideoClip>(env, "VideoClip")
        .Base<rook::engine::Object>()
        .Property("length", &VideoClip::length)
        .Property("width", &VideoClip::width)
        .Property("height", &VideoClip::height);
    rook::lua::ClassBuilder<VideoPlayer>(env, "VideoPlayer")
        .Base<rook::engine::Component>()
        .Property("enabled", &VideoPlayer::enabled, &VideoPlayer::SetEnabled)
        .Property("clip", &VideoPlayer::clip, &VideoPlayer::SetClip)
        .Property("isLooping", &VideoPlayer::isLooping, &VideoPlayer::SetIsLooping)
        .Property("targetTexture", &VideoPlayer::targetTexture, &VideoPlayer::SetTargetTexture)
        .Property("isPlaying", &VideoPlayer::isPlaying)
        .Property("isPaused", &VideoPlayer::isPaused)
        .Property("time", &VideoPlayer::time, &VideoPlayer::SetTime)
        .Property("length", &VideoPlayer::length)
        .Method("Play", &VideoPlayer::Play)
        .Method("Pause", &VideoPlayer::Pause)
        .Method("Stop", &VideoPlayer::Stop);
}
