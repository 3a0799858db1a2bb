// VideoPlayerController for scripts: the clip list and index as fields, the texture size, the
// player, and the operations the video screen's buttons call.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "lua/ui/VideoPlayerController.h"
#include "platform/engine/assets/VideoClip.h"
#include "platform/render/RenderTexture.h"
#include "platform/video/VideoPlayer.h"

ROOK_SCRIPT_FACE(VideoPlayerController) {
    using rook::VideoPlayerController;
    rook::lua::ClassBuilder<VideoPlayerController>(env, "VideoPlayerController")
        .Base<rook::engine::Component>()
        .Property("enabled", &VideoPlayerController::enabled, &VideoPlayerController::SetEnabled)
        .Property("videoPlayer", [](VideoPlayerController& c) { return c.videoPlayer(); })
        .Field("currentClipIndex", &VideoPlayerController::currentClipIndex)
        .Field("textureWidth", &VideoPlayerController::textureWidth)
        .Field("textureHeight", &VideoPlayerController::textureHeight)
        .Field("videoClips", &VideoPlayerController::videoClips)
        .Method("CreateTexture", &VideoPlayerController::CreateTexture)
        .Method("OnPlayOrPauseVideo", &VideoPlayerController::OnPlayOrPauseVideo)
        .Method("OnNextVideo", &VideoPlayerController::OnNextVideo)
        .Method("OnPreVideo", &VideoPlayerController::OnPreVideo);
}
