/*
 * Moves a clip's time forward by game time and draws the current second into the target texture.
 * Changes of clip, target or time go on to Show, which compares clip, target and whole second with
 * what it drew last and skips the drawing when they match. playing_ and paused_ are never both
 * true; when both are false the player is idle, be it stopped, run out or disabled.
 */
#include "platform/video/VideoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/assets/VideoClip.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/engine/time/Time.h"
#include "platform/render/Canvas.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/TextPainter.h"

namespace rook::video {

ROOK_REGISTER_COMPONENT(VideoPlayer);

namespace {

// Colour bars, with the clip's name and the time ("m:ss") on a black band across the middle.
void DrawTestPattern(render::RenderTexture& target, const std::string& name, long long second) {
    static const engine::Color kBars[] = {{1, 1, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}, {0, 1, 0, 1},
                                          {1, 0, 1, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}};
    render::Canvas canvas(target);
    const auto w = static_cast<float>(target.width()), h = static_cast<float>(target.height());
    const float bar = w / static_cast<float>(std::size(kBars));
    for (std::size_t i = 0; i < std::size(kBars); ++i) {
        // One pixel wider than its share, so rounding leaves no gap; the next bar paints over the
        // excess. On a width of 70 a bar's share is 10, so the first covers 0 to 11 and the second
        // starts at 10.
        canvas.FillRect({bar * static_cast<float>(i), 0, bar + 1, h}, kBars[i]);
    }
    const float size = std::max(8.0f, h / 24.0f);
    const float band = size * 3;
    canvas.FillRect({0, (h - band) / 2, w, band}, {0, 0, 0, 1});
    auto font = render::FontLibrary::Get("");
    if (!font) return;
    char clock[32];
    // Minutes are not split into hours: 75 gives 1:15 and 3600 gives 60:00.
    std::snprintf(clock, sizeof clock, "%lld:%02lld", second / 60, second % 60);
    render::TextPainter::Draw(canvas, *font, name + "  " + clock, size,
                              {w * 0.05f, (h - band) / 2 + size * 0.8f, w * 0.9f, size * 1.5f}, {1, 1, 1, 1});
}

}  // namespace

std::shared_ptr<engine::VideoClip> VideoPlayer::clip() const {
    CheckAlive();
    return clip_;
}

void VideoPlayer::SetClip(std::shared_ptr<engine::VideoClip> clip) {
    CheckAlive();
    clip_ = std::move(clip);
    time_ = 0;
    // A clip set while paused leaves the player stopped at 0, as only playing_ carries over.
    paused_ = false;
    if (!engine::IsAlive(clip_)) playing_ = false;
    Show();
}

bool VideoPlayer::isLooping() const {
    CheckAlive();
    return loop_;
}

void VideoPlayer::SetIsLooping(bool loop) {
    CheckAlive();
    loop_ = loop;
}

std::shared_ptr<render::RenderTexture> VideoPlayer::targetTexture() const {
    CheckAlive();
    return target_;
}

void VideoPlayer::SetTargetTexture(std::shared_ptr<render::RenderTexture> target) {
    CheckAlive();
    target_ = std::move(target);
    Show();
}

void VideoPlayer::Play() {
    CheckAlive();
    if (!engine::IsAlive(clip_)) {
        engine::Console::Warning("VideoPlayer on '" + storedName() + "': no clip to play");
        return;
    }
    if (time_ >= clip_->length()) time_ = 0;
    playing_ = true;
    paused_ = false;
    Show();
}

void VideoPlayer::Pause() {
    CheckAlive();
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
}

void VideoPlayer::Stop() {
    CheckAlive();
    playing_ = false;
    paused_ = false;
    time_ = 0;
    Show();
}

bool VideoPlayer::isPlaying() const {
    CheckAlive();
    return playing_;
}

bool VideoPlayer::isPaused() const {
    CheckAlive();
    return paused_;
}

double VideoPlayer::time() const {
    CheckAlive();
    return time_;
}

void VideoPlayer::SetTime(double seconds) {
    CheckAlive();
    // clamp would let a NaN through, so it is caught first; an infinity also goes to 0, not to the
    // end. With a clip of 3 seconds, 5 becomes 3 and -1 becomes 0.
    time_ = std::isfinite(seconds) ? std::clamp(seconds, 0.0, length()) : 0.0;
    Show();
}

double VideoPlayer::length() const {
    CheckAlive();
    return engine::IsAlive(clip_) ? clip_->length() : 0.0;
}

void VideoPlayer::CopyTo(Component& clone) const {
    auto& copy = static_cast<VideoPlayer&>(clone);
    // Only the settings are copied; time, playing state and shown_ stay as the clone has them.
    copy.clip_ = clip_;
    copy.target_ = target_;
    copy.loop_ = loop_;
}

void VideoPlayer::Update() {
    if (!playing_) return;
    if (!engine::IsAlive(clip_)) {
        playing_ = false;
        return;
    }
    const double length = clip_->length();
    time_ += engine::Time::deltaTime();
    if (time_ >= length) {
        if (loop_) {
            // Keeps the overshoot, so a loop loses no time: 3.05 on a clip of 3 seconds goes on at
            // 0.05.
            time_ = std::fmod(time_, length);
        } else {
            time_ = length;
            playing_ = false;
        }
    }
    Show();
}

void VideoPlayer::OnDisable() {
    // time_ is kept, so a later Play goes on from here, unlike after Stop.
    playing_ = false;
    paused_ = false;
}

void VideoPlayer::Show() {
    if (!target_ || !engine::IsAlive(clip_)) {
        // Forgets the last drawing, so the same clip and target are drawn again once both are
        // back.
        shown_ = {};
        return;
    }
    const auto second = static_cast<long long>(std::floor(time_));
    const Shown now{clip_.get(), target_.get(), second};
    if (now == shown_) return;
    shown_ = now;
    if (const auto color = clip_->ColorAt(time_)) {
        target_->Clear(*color);
    } else {
        DrawTestPattern(*target_, clip_->name(), second);
    }
}

}  // namespace rook::video
