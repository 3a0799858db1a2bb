/*
 * Drives the VideoPlayer on the same object from a list of clips. The stepping methods work out a
 * wrapped index and pass it to Select, which stores it and gives the clip to the player; play and
 * pause go straight to the player. All of them reach it through videoPlayer(), which caches the
 * component weakly. The clips come from a script or, by name, from a template through LinkAssets,
 * and CopyTo carries them over to clones.
 */
#include "lua/ui/VideoPlayerController.h"

#include <nlohmann/json.hpp>

#include "platform/engine/assets/AssetJson.h"
#include "platform/engine/assets/VideoClip.h"
#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/render/RenderTexture.h"
#include "platform/video/VideoPlayer.h"
#include "util/Log.h"

namespace rook {

ROOK_REGISTER_COMPONENT(VideoPlayerController);

// Overwrites index and size values that were set before the first frame.
void VideoPlayerController::Start() {
    currentClipIndex = 0;
    textureWidth = 750;
    textureHeight = 1334;
}

std::shared_ptr<video::VideoPlayer> VideoPlayerController::videoPlayer() {
    CheckAlive();
    // The weak reference does not keep the player alive; once it is destroyed, the lookup below
    // runs again.
    if (auto player = player_.lock(); engine::IsAlive(player)) return player;
    auto player = gameObject()->GetComponent<video::VideoPlayer>();
    if (!player && !reported_) {
        reported_ = true;
        Log::Error("VideoPlayerController on '{0}': the object has no VideoPlayer", storedName());
    }
    // A failed lookup stores null, so the next call searches again and finds a player added later;
    // only the error is not repeated.
    player_ = player;
    return player;
}

std::shared_ptr<render::RenderTexture> VideoPlayerController::CreateTexture(bool stencilSupport) const {
    CheckAlive();
    auto texture =
        std::make_shared<render::RenderTexture>(textureWidth, textureHeight, render::RenderTextureFormat::ARGB32);
    texture->SetDepth(stencilSupport ? 24 : 0);
    texture->SetFilterMode(render::FilterMode::Bilinear);
    texture->SetUseMipMap(false);
    texture->SetWrapMode(render::TextureWrapMode::Clamp);
    return texture;
}

void VideoPlayerController::OnPlayOrPauseVideo() {
    CheckAlive();
    auto player = videoPlayer();
    if (!player) return;
    if (player->isPlaying()) {
        player->Pause();
    } else {
        player->Play();
    }
}

// C++ remainders keep the sign, so count is added and the remainder taken again before stepping.
// With 3 clips, 7 becomes 1 and steps to 2, while -1 becomes 2 and steps to 0.
void VideoPlayerController::OnNextVideo() {
    CheckAlive();
    if (videoClips.empty()) return;
    const int count = static_cast<int>(videoClips.size());
    // An index a script set out of range still lands on a clip.
    Select(((currentClipIndex % count + count) % count + 1) % count);
}

void VideoPlayerController::OnPreVideo() {
    CheckAlive();
    if (videoClips.empty()) return;
    const int count = static_cast<int>(videoClips.size());
    // Adding count - 1 steps back without going negative: from 0 of 3 clips, (0 + 2) % 3 is 2.
    Select(((currentClipIndex % count + count) % count + count - 1) % count);
}

// The index must lie within videoClips, which both callers ensure by their remainder. It is stored
// first, so it moves even when there is no player.
void VideoPlayerController::Select(int index) {
    currentClipIndex = index;
    if (auto player = videoPlayer()) player->SetClip(videoClips[static_cast<std::size_t>(index)]);
}

void VideoPlayerController::LinkAssets(const nlohmann::json& fields, const engine::AssetLookup& lookup) {
    const std::string what = "VideoPlayerController on '" + storedName() + "'";
    // Entries that are no string or name no known clip are skipped with a warning, and the rest
    // close up in order: intro, missing, outro leaves outro at index 1. Clips are appended to
    // those already in the list.
    for (const auto& v : engine::AssetJson::List(fields, "videoClips", what)) {
        if (!v.is_string()) {
            engine::AssetJson::Warn(what, "videoClips", "a list of clip names");
            continue;
        }
        if (auto clip = engine::LookUp<engine::VideoClip>(lookup, v.get<std::string>())) {
            videoClips.push_back(std::move(clip));
        } else {
            Log::Warning("{0}: the clip '{1}' is not in the bundle", what, v.get<std::string>());
        }
    }
}

// The clone must be a VideoPlayerController, as the cast is unchecked. The cached player and the
// reported flag stay behind, so a clone looks up the player on its own object; the clips
// themselves are shared.
void VideoPlayerController::CopyTo(Component& clone) const {
    auto& copy = static_cast<VideoPlayerController&>(clone);
    copy.currentClipIndex = currentClipIndex;
    copy.textureWidth = textureWidth;
    copy.textureHeight = textureHeight;
    copy.videoClips = videoClips;
}

}  // namespace rook
