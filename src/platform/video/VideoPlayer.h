#pragma once
// A video player: a behaviour that plays one clip at a time into a render texture. Playback
// runs on the engine's game time (scaled, so a time scale of 0 holds it), advanced in Update;
// the target shows the frame of the current second: the clip's colour for it, or a test
// pattern of colour bars with the clip's name and the time printed. The target is drawn only
// when what it shows changes (a new second, clip or target), not every frame.

#include <memory>
#include <string>

#include "platform/engine/scene/Behaviour.h"

namespace rook::engine {
class VideoClip;
}

namespace rook::render {
class RenderTexture;
}

namespace rook::video {

class VideoPlayer final : public engine::Behaviour {
    ROOK_COMPONENT(VideoPlayer)

public:
    VideoPlayer() = default;

    std::shared_ptr<engine::VideoClip> clip() const;
    // A new clip starts at its beginning; a player that was playing goes on playing it.
    void SetClip(std::shared_ptr<engine::VideoClip> clip);
    bool isLooping() const;
    void SetIsLooping(bool loop);
    std::shared_ptr<render::RenderTexture> targetTexture() const;
    void SetTargetTexture(std::shared_ptr<render::RenderTexture> target);

    // Plays from where it stands, from the start once the clip has reached its end. Without a
    // clip nothing plays (a warning).
    void Play();
    // Holds the playback where it is.
    void Pause();
    // Back to the start, not playing.
    void Stop();
    bool isPlaying() const;
    // Held by Pause (not by Stop or the clip's end).
    bool isPaused() const;
    // Seconds into the clip; setting it is kept within [0, length].
    double time() const;
    void SetTime(double seconds);
    // The clip's length; 0 without a clip.
    double length() const;

    void CopyTo(Component& clone) const override;

protected:
    void Update() override;
    void OnDisable() override;
    bool TakesFixedUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }

private:
    void Show();

    std::shared_ptr<engine::VideoClip> clip_;
    std::shared_ptr<render::RenderTexture> target_;
    bool loop_ = false;
    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0;
    // What the target shows now, so that it is drawn again only when that changes.
    struct Shown {
        const void* clip = nullptr;
        const void* target = nullptr;
        long long second = -1;
        friend bool operator==(const Shown&, const Shown&) = default;
    } shown_;
};

}  // namespace rook::video
