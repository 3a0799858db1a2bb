#pragma once
// Steps a video player through a list of clips: play or pause, next and previous with wrap
// around. The player is the VideoPlayer on the same object, looked up on first use; scripts
// create the render texture it plays into.

#include <memory>
#include <vector>

#include "platform/engine/scene/Behaviour.h"

namespace rook::engine {
class VideoClip;
}

namespace rook::render {
class RenderTexture;
}

namespace rook::video {
class VideoPlayer;
}

namespace rook {

class VideoPlayerController final : public engine::Behaviour {
    ROOK_COMPONENT(VideoPlayerController)

public:
    VideoPlayerController() = default;

    // The player on the same object, looked up the first time it is needed; null (and an
    // error, once) when the object has none.
    std::shared_ptr<video::VideoPlayer> videoPlayer();
    int currentClipIndex = 0;
    // 750 x 1334, the design resolution, set at start. They hold it from the beginning too,
    // so a texture made before the first frame is not an empty one.
    int textureWidth = 750;
    int textureHeight = 1334;
    std::vector<std::shared_ptr<engine::VideoClip>> videoClips;

    // A new textureWidth x textureHeight RGBA32 texture, bilinear, clamped, without mipmaps,
    // with a 24-bit depth and stencil buffer when `stencilSupport` (none otherwise).
    std::shared_ptr<render::RenderTexture> CreateTexture(bool stencilSupport) const;
    void OnPlayOrPauseVideo();
    // With no clips these do nothing: there is no clip to step to.
    void OnNextVideo();
    void OnPreVideo();

    // A template names its clips: {"videoClips": ["intro", ...]}.
    void LinkAssets(const nlohmann::json& fields, const engine::AssetLookup& lookup) override;
    void CopyTo(Component& clone) const override;

protected:
    void Start() override;
    bool TakesFixedUpdate() const override { return false; }
    bool TakesUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }

private:
    void Select(int index);

    std::weak_ptr<video::VideoPlayer> player_;
    bool reported_ = false;
};

}  // namespace rook
